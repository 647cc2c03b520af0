import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, open, render, fixture, workDir, DATA, SECTION_ORDER } from './helpers.mjs';

const BIN = process.env.QUORVEX_NATIVE_BIN;
const EXE = process.env.QUORVEX_EXE, WINE = process.env.QUORVEX_WINE_RUN;
const haveWindows = EXE && WINE && fs.existsSync(EXE) && fs.existsSync(WINE);
const winPath = p => 'Z:' + p.replaceAll('/', '\\');
const arr = v => (Array.isArray(v) ? v : []);
const DATA_OPEN = '<script id="report-data" type="application/json">';

// Every token planted in the identifier fixture's personal fields.
const TOKENS = [...new Set(fs.readFileSync(path.join(DATA, 'identifier.json'), 'utf8').match(/qx[a-z0-9]+/gi))];
const tokensIn = text => TOKENS.filter(t => text.toLowerCase().includes(t.toLowerCase()));
const dataOf = html => {
  const a = html.indexOf(DATA_OPEN) + DATA_OPEN.length;
  return JSON.parse(html.slice(a, html.indexOf('</script>', a)));
};

// A page written by the program from the report, and the program's own
// anonymous copy of the same report (page and JSON).
function pageAndCopy(report, name) {
  const html = render(report, name);
  const input = html.replace(/\.html$/, '.json');
  const anon = { html: html.replace(/\.html$/, '-anon.html'), json: html.replace(/\.html$/, '-anon.json') };
  execFileSync(BIN, ['-render', input, '-anonimo', '-o', anon.html, '-json', anon.json, '-no-open'], { stdio: 'pipe' });
  return { html, input, anon };
}

async function buttonCopy(page) {
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#btn-anon')]);
  const saved = path.join(workDir, `${Date.now()}-${dl.suggestedFilename()}`);
  await dl.saveAs(saved);
  return { name: dl.suggestedFilename(), path: saved, html: fs.readFileSync(saved, 'utf8') };
}

// Reports every violation of the page's own content policy, if it has one.
function watchPolicy() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', e => window.__violations.push(e.violatedDirective + ' ' + e.blockedURI));
}

// An anonymous page opened: the banner, every section drawn without error,
// the folder maps and the users grid with their labels.
async function checkCopyPage(file) {
  const { page, log } = await open(ctx, file, { init: watchPolicy });
  assert.equal(await page.title(), 'Inventário de hardware – cópia sem dados pessoais');
  assert.equal(await page.textContent('.brand-host'), 'cópia sem dados pessoais');
  assert.match(await page.textContent('#anon-banner'), /^Cópia sem dados pessoais\. Os nomes do computador e das contas/);
  assert.deepEqual(await page.$$eval('#content > section', ss => ss.map(s => s.id)), SECTION_ORDER.map(id => 'sec-' + id));
  assert.equal(await page.locator('text=erro ao renderizar').count(), 0);
  await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  assert.ok(await page.locator('.tm-block').count() > 3);
  const users = await page.$$eval('#sec-usuarios tbody tr', trs => trs.map(tr => tr.cells[0].textContent));
  assert.ok(users.filter(u => /^usuário-[0-9a-f]{8}$/.test(u)).length >= 3, users.join(', '));
  assert.ok(users.includes('SYSTEM'), users.join(', '));
  assert.deepEqual(await page.evaluate(() => window.__violations), []);
  assert.deepEqual(log.errors, []);
  return page;
}

let ctx;
before(async () => { ctx = await launch(); });
after(async () => { await ctx.close(); });

test('the button and -anonimo write the same copy, and no token of the identifier fixture is in it', async () => {
  const { html, input, anon } = pageAndCopy(fixture('identifier.json'), 'ident');
  assert.ok(TOKENS.length >= 30 && tokensIn(fs.readFileSync(html, 'utf8')).length === TOKENS.length, 'the fixture plants its tokens');

  const { page, log } = await open(ctx, html);
  const copy = await buttonCopy(page);
  assert.match(copy.name, /^relatorio-anonimo-\d{4}-\d\d-\d\d_\d{4}\.html$/);
  assert.deepEqual(tokensIn(copy.html), []);
  assert.deepEqual(tokensIn(fs.readFileSync(anon.html, 'utf8')), []);
  assert.deepEqual(tokensIn(fs.readFileSync(anon.json, 'utf8')), []);
  const program = JSON.parse(fs.readFileSync(anon.json, 'utf8'));
  assert.equal(program.tool.anonymous, true);
  assert.deepEqual(dataOf(copy.html), program);
  assert.deepEqual(dataOf(fs.readFileSync(anon.html, 'utf8')), program);
  // The page's button leaves the report it shows as it was.
  assert.equal(await page.evaluate(() => JSON.parse(document.getElementById('report-data').textContent).tool.anonymous), undefined);
  assert.deepEqual(log.errors, []);
  await page.close();

  // The copy is this page's own document: the same head, only the title changed.
  const heads = [html, copy.path].map(f => fs.readFileSync(f, 'utf8').match(/<head>[\s\S]*?<\/head>/)[0]
    .replace(/<title>.*<\/title>/, ''));
  assert.equal(heads[1], heads[0]);
  // ... and a notes key of its own, so the original's notes stay with the original.
  const keys = [html, copy.path].map(f => fs.readFileSync(f, 'utf8').match(/<script id="notes-key"[^>]*>"([0-9a-f]{64})"<\/script>/)?.[1]);
  assert.ok(keys[0] && keys[1] && keys[0] !== keys[1], keys.join(' / '));

  for (const file of [copy.path, anon.html]) {
    const p = await checkCopyPage(file);
    // A copy of the copy is the same copy.
    assert.deepEqual(dataOf((await buttonCopy(p)).html), program);
    await p.close();
  }

  if (haveWindows) {
    const out = path.join(workDir, 'ident-windows.html'), json = path.join(workDir, 'ident-windows.json');
    execFileSync(WINE, [EXE, '-render', winPath(input), '-anonimo', '-o', winPath(out), '-json', winPath(json), '-no-open'],
      { stdio: 'pipe', timeout: 300000 });
    assert.deepEqual(JSON.parse(fs.readFileSync(json, 'utf8')), program, 'the Windows program writes the same copy');
    assert.deepEqual(tokensIn(fs.readFileSync(out, 'utf8')), []);
  }
});

// The same cases the program's test checks, with labels worked out apart
// from either implementation.
test('the page makes the labels of the shared vectors', async () => {
  const lines = fs.readFileSync(path.join(path.dirname(DATA), 'anonymous', 'labels.tsv'), 'utf8').split('\n')
    .filter(l => l && !l.startsWith('#')).map(l => l.split('\t'));
  assert.ok(lines.length >= 10);
  const { page } = await open(ctx, render(fixture('full.json'), 'vectors'));
  const got = await page.evaluate(async cases => {
    const out = [];
    for (const [field, value] of cases) {
      const R = { tool: {}, system: { hostId: '4c4c4544-0042-3510-8052-b4c04f4e3532' }, users: { accounts: [] },
        folders: { hints: [] }, processes: { cpuNow: [] } };
      if (field === 'system.user') R.system.user = value;
      else if (field === 'users.accounts[].name') R.users.accounts.push({ name: value });
      else if (field === 'users.accounts[].homeDir') R.users.accounts.push({ homeDir: value });
      else if (field === 'folders.hints[].path') R.folders.hints.push({ path: value });
      else if (field === 'processes.cpuNow[].path') R.processes.cpuNow.push({ path: value });
      const A = await anonymousReport(R);
      out.push(A.system.user ?? A.users.accounts[0]?.name ?? A.users.accounts[0]?.homeDir ?? A.folders.hints[0]?.path ??
        A.processes.cpuNow[0]?.path);
    }
    return out;
  }, lines.map(([field, value]) => [field, value]));
  assert.deepEqual(got, lines.map(l => l[2]));
  await page.close();
});

test('without a machine identifier the labels are random and the copy says so', async () => {
  const r = fixture('identifier.json');
  r.system.hostId = '';
  const { page } = await open(ctx, render(r, 'nokey'));
  const [a, b] = [dataOf((await buttonCopy(page)).html), dataOf((await buttonCopy(page)).html)];
  assert.notEqual(a.users.accounts[0].name, b.users.accounts[0].name);
  assert.match(a.notes.at(-1), /^cópia sem dados pessoais: o relatório não tem o identificador da máquina/);
  assert.deepEqual(tokensIn(JSON.stringify(a)), []);
  await page.close();
});

test('"Copiar resumo" has a twin without personal data, and a copy needs none', async () => {
  const spy = () => {
    window.__copied = [];
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: t => { window.__copied.push(t); return Promise.resolve(); } } });
  };
  const { html, anon } = pageAndCopy(fixture('identifier.json'), 'resumo');
  const { page } = await open(ctx, html, { init: spy });
  await page.click('#btn-copy-summary');
  await page.click('#btn-copy-summary-anon');
  await page.waitForFunction(() => window.__copied.length === 2);
  const [plain, clean] = await page.evaluate(() => window.__copied);
  assert.match(plain, /^Inventário: PC-QXHOSTA — /);
  assert.match(plain, /PC-QXHOSTA · PC-QXHOSTA\\qxuserb/);
  assert.deepEqual(tokensIn(clean), []);
  const user = JSON.parse(fs.readFileSync(anon.json, 'utf8')).system.user;
  assert.match(user, /^usuário-[0-9a-f]{8}$/);
  assert.equal(clean.split('\n')[0], 'Inventário (cópia sem dados pessoais) — ' + plain.split(' — ')[1].split('\n')[0]);
  assert.match(clean, new RegExp('\\nSistema: [^\\n]*\\(' + user + '\\)'));
  // Everything else reads the same.
  assert.deepEqual(clean.split('\n').slice(1).filter(l => !l.startsWith('Sistema:')),
    plain.split('\n').slice(1).filter(l => !l.startsWith('Sistema:')));
  await page.close();

  const { page: copy } = await open(ctx, anon.html, { init: spy });
  assert.equal(await copy.locator('#btn-copy-summary-anon').count(), 0);
  await copy.click('#btn-copy-summary');
  await copy.waitForFunction(() => window.__copied.length === 1);
  assert.match(await copy.evaluate(() => window.__copied[0]), /^Inventário \(cópia sem dados pessoais\) — /);
  await copy.close();
});

test('a comparison with an anonymous copy says it cannot tell whether it is the same computer', async () => {
  const { html, anon } = pageAndCopy(fixture('identifier.json'), 'cmp');
  for (const [mine, other] of [[anon.html, anon.json], [html, anon.html]]) {
    const { page, log } = await open(ctx, mine);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#btn-cmp')]);
    await chooser.setFiles(other);
    await page.waitForSelector('#cmp .cmp-lead');
    assert.match(await page.textContent('#cmp .cmp-lead'),
      /^Cópia sem dados pessoais: sem os números de série, não dá para saber se é o mesmo computador\. As linhas destacadas mudaram\./);
    assert.deepEqual(log.errors, []);
    await page.close();
  }
});

// Reports written by the programs themselves on this machine: its own names
// and addresses must not reach the copy.
test('copies of reports collected here, by the native program and under Wine, hold none of this machine\'s names', async () => {
  const runs = [['native', [BIN], p => p]];
  if (haveWindows) runs.push(['windows', [WINE, EXE], winPath]);
  for (const [name, cmd, arg] of runs) {
    const base = path.join(workDir, 'here-' + name);
    execFileSync(cmd[0], [...cmd.slice(1), '-sem-pastas', '-no-open', '-timeout', '30s', '-o', arg(base + '.html'), '-json', arg(base + '.json')],
      { stdio: 'pipe', timeout: 300000 });
    const R = JSON.parse(fs.readFileSync(base + '.json', 'utf8'));
    execFileSync(cmd[0], [...cmd.slice(1), '-render', arg(base + '.json'), '-anonimo', '-no-open', '-o', arg(base + '-anon.html'),
      '-json', arg(base + '-anon.json')], { stdio: 'pipe', timeout: 300000 });
    // Account names are left to the fixture: on a build machine they are
    // words such as "root" or "node" that the report holds as program names too.
    const secrets = [os.hostname(), R.system.hostname, R.system.hostId, R.board.serial, R.board.systemSerial, R.board.systemUUID,
      ...arr(R.storage.disks).map(d => d.serial), ...arr(R.memory.modules).map(m => m.serial),
      ...arr(R.network.interfaces).flatMap(i => [i.mac, ...arr(i.ipv4), ...arr(i.ipv6)])]
      .filter(s => s && s.length >= 4 && !/^[0:]+$/.test(s));
    assert.ok(secrets.length >= 3, secrets.join(' '));
    const program = fs.readFileSync(base + '-anon.json', 'utf8');
    for (const s of secrets) assert.ok(!program.toLowerCase().includes(s.toLowerCase()), `${name}: ${s} in the copy`);
    const { page } = await open(ctx, base + '.html');
    const copy = await buttonCopy(page);
    assert.deepEqual(dataOf(copy.html), JSON.parse(program), name);
    await page.close();
  }
});

// The folder comparison matches folders by name: two copies of one machine,
// weeks apart, must name its profile folders alike.
test('two anonymous copies of one machine compare their folder scans folder by folder', async () => {
  const earlier = fixture('identifier.json');
  const later = fixture('identifier.json');
  later.system.collectedAt = '2026-04-10T09:15:42-03:00';
  const docs = later.folders.roots[0].tree.c[0].c[0].c[1];
  for (const n of [later.folders.roots[0].tree, later.folders.roots[0].tree.c[0], later.folders.roots[0].tree.c[0].c[0], docs, docs.c[0]]) {
    n.s += 5e9;
  }
  const a = pageAndCopy(earlier, 'antes'), b = pageAndCopy(later, 'depois');
  const copy = JSON.parse(fs.readFileSync(b.anon.json, 'utf8'));
  const profile = copy.folders.roots[0].tree.c[0].c[0], grown = profile.c[1].c[0];
  assert.match(grown.n, /^pasta-[0-9a-f]{8}$/);
  const { page, log } = await open(ctx, b.anon.html);
  await page.setInputFiles('#cmp-file', a.anon.json);
  await page.waitForSelector('#cmp .fg .fg-table');
  const first = await page.evaluate(() => [...document.querySelector('#cmp .fg .fg-table').tBodies[0].rows[0].cells]
    .map(c => c.innerText.replace(/\s*\n\s*/g, ' | ').trim()));
  assert.deepEqual(first.slice(0, 4), [`C:\\Users\\${profile.n}\\Documents\\${grown.n}`, '15 GB', '20 GB', '+5 GB']);
  assert.deepEqual(log.errors, []);
  await page.close();
});
