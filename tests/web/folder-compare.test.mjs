// The comparison of two folder scans: the card "Pastas que mais cresceram" in
// the comparison box and the folder map coloured by growth.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { launch, open, render, withData, workDir } from './helpers.mjs';
import { PAYLOADS } from './hostile.mjs';
import { GB, node, earlierReport, laterReport, earlierTree, laterTree, withFolders, EARLIER, LATER } from './growth-fixtures.mjs';

const AXE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let ctx, later, earlier;
before(async () => {
  ctx = await launch();
  later = render(laterReport(), 'later');
  earlier = render(earlierReport(), 'earlier');
});
after(async () => { await ctx.close(); });

let serial = 0;
function jsonFile(report, name = 'outro') {
  const f = path.join(workDir, `${name}-${++serial}.json`);
  fs.writeFileSync(f, typeof report === 'string' ? report : JSON.stringify(report));
  return f;
}

// Loads the other file into the comparison and waits for its box.
async function compare(page, file) {
  await page.evaluate(() => { const el = document.querySelector('#cmp > *'); if (el) el.dataset.old = '1'; });
  await page.setInputFiles('#cmp-file', file);
  await page.waitForSelector('#cmp:not([hidden]) > .cmp-head:not([data-old])');
}

// The rows of the card's table number k, as the cells' texts.
const rowsOf = (page, k) => page.evaluate(k => [...document.querySelectorAll('#cmp .fg .fg-table')[k].tBodies[0].rows]
  .map(tr => [...tr.cells].map(c => c.innerText.replace(/\s*\n\s*/g, ' | ').trim())), k);
const cardText = page => page.innerText('#cmp .fg');
const notes = page => page.$$eval('#cmp .fg .fg-note', ps => ps.map(p => p.textContent));

// Never a word saying a folder was created or deleted.
const CLAIMS = /apagad|exclu[ií]d|removid|delet|sumiu|nova pasta|pasta nova|criad/i;

test('the folder that grew by 5 GB comes first; a pruned folder is bounded, never deleted; case-different paths match', async () => {
  const { page, log } = await open(ctx, later);
  await compare(page, jsonFile(earlierReport(), 'anterior'));
  assert.equal(await page.textContent('#cmp .fg h3'), 'Pastas que mais cresceram');
  assert.match(await page.textContent('#cmp .fg-lead'), /^Do relatório de 10\/01\/2026.* \(outro\) ao de 10\/06\/2026.* \(este\)\./);
  assert.deepEqual(await page.$$eval('#cmp .fg .fg-table >> nth=0 >> thead th', ths => ths.map(t => t.innerText.replace(/\n/g, ' | '))),
    ['Pasta', 'Antes | outro relatório', 'Depois | este relatório', 'Diferença', '%']);
  // USERS\Ana in this report is Users\ana in the other: the same folders,
  // with exact figures; JogoB is only in this report, and the other listed
  // at most 2 GB of small folders where it would be.
  assert.deepEqual(await rowsOf(page, 0), [
    ['C:\\USERS\\Ana\\Videos', '60 GB', '65 GB', '+5 GB', '+8,3 %'],
    ['C:\\Jogos', '10 GB', '14 GB', '+4 GB', '+40 %'],
    ['C:\\USERS\\Ana', '100 GB', '102 GB', '+2 GB', '+2 %'],
    ['C:\\USERS', '120 GB', '122 GB', '+2 GB', '+1,7 %'],
    ['C:\\Jogos\\JogoB', 'até 2 GB | abaixo do limite do outro relatório', '3 GB', '+1 GB a +3 GB', '—'],
    ['C:\\Windows\\WinSxS', '25 GB', '26 GB', '+1 GB', '+4 %'],
    ['C:\\Jogos\\JogoA', '8 GB', '9 GB', '+1 GB', '+12,5 %'],
    ['C:\\Program Files', '30 GB', '30,5 GB', '+500 MB', '+1,7 %'],
  ]);
  // Windows\Temp went into this report's small folders: it shrank by 1 GB
  // at least, and is never said to be gone.
  assert.deepEqual(await rowsOf(page, 1), [
    ['C:\\Windows', '40 GB', '35 GB', '−5 GB', '−12,5 %'],
    ['C:\\USERS\\Ana\\AppData\\Local', '30 GB', '27 GB', '−3 GB', '−10 %'],
    ['C:\\USERS\\Ana\\AppData', '30 GB', '27 GB', '−3 GB', '−10 %'],
    ['C:\\Windows\\Temp', '10 GB', 'até 9 GB | abaixo do limite do outro relatório', '−10 GB a −1 GB', '—'],
  ]);
  assert.doesNotMatch(await cardText(page), CLAIMS);
  assert.deepEqual(await rowsOf(page, 2), [['C:\\', 'usado', '210 GB', '217 GB', '+7 GB'], ['livre', '290 GB', '283 GB', '−7 GB']]);
  // Same machine, dated: only the volumes that changed letter are said.
  assert.deepEqual(await notes(page), ['Volumes D:\\ só neste relatório; E:\\ só no outro (anterior-1.json): as pastas deles não foram ' +
    'comparadas. D:\\ e E:\\ têm exatamente o mesmo tamanho: podem ser o mesmo disco com outra letra.']);
  assert.equal(await page.locator('#cmp .fg .fg-more').count(), 0, 'fewer than 20 rows: nothing more to see');
  assert.deepEqual(log.errors, []);
  await page.close();

  // From the earlier report's page the same folders lead, growing towards the
  // other report, and named as the later one names them.
  const p2 = await open(ctx, earlier);
  await compare(p2.page, jsonFile(laterReport(), 'depois'));
  const first = (await rowsOf(p2.page, 0))[0];
  assert.deepEqual(first, ['C:\\USERS\\Ana\\Videos', '60 GB', '65 GB', '+5 GB', '+8,3 %']);
  assert.match(await p2.page.innerText('#cmp .fg .fg-table >> nth=0 >> thead'), /Antes\s+este relatório\s+Depois\s+outro relatório/);
  assert.deepEqual(p2.log.errors, []);
  await p2.page.close();
});

test('the notes say what the figures cannot: other machines, no dates, partial scans, anonymous copies', async () => {
  const anon = (r, who) => {
    r.tool.anonymous = true;
    const users = r.folders.roots[0].tree.c[0];
    users.c[0].n = who;
    return r;
  };
  const CASES = [
    ['another machine', laterReport(), r => { r.board.systemUUID = 'outro'; r.board.systemSerial = 'OUTRO'; },
      /^Os relatórios parecem ser de computadores diferentes: as diferenças abaixo comparam pastas de mesmo caminho em máquinas distintas/],
    ['no dates', laterReport(), r => { delete r.system.collectedAt; }, /^Sem datas para ordenar os relatórios: o outro relatório foi tomado como o anterior\.$/],
    ['a partial scan', laterReport(), r => { r.folders.partial = true; r.folders.partialReason = 'o tempo limite acabou'; },
      /^A análise das pastas do outro relatório ficou incompleta \(o tempo limite acabou\): parte das diferenças/],
    // Only the other file is an anonymous copy: nothing under the profiles matches.
    ['one anonymous copy', laterReport(), r => anon(r, 'usuário 1'),
      /^O outro relatório é uma cópia sem dados pessoais: não dá para confirmar que os dois são do mesmo computador, e os nomes das pastas dentro dos perfis de usuário foram trocados por rótulos que não podem ser casados com os do outro relatório; dessas pastas só entra o total de C:\\USERS\.$/],
  ];
  const { page, log } = await open(ctx, earlier);
  for (const [name, r, change, want] of CASES) {
    change(r);
    await compare(page, jsonFile(r, 'caso'));
    assert.ok((await notes(page)).some(n => want.test(n)), `${name}: ${JSON.stringify(await notes(page))}`);
  }
  // The anonymous copy: the profiles folder itself compares, nothing in it is listed.
  const rows = [...await rowsOf(page, 0), ...await rowsOf(page, 1)].map(r => r[0]);
  assert.ok(rows.includes('C:\\USERS'), rows.join());
  assert.deepEqual(rows.filter(p => p.startsWith('C:\\USERS\\')), []);
  // No volume in both: said, and no empty lists.
  const elsewhere = laterReport();
  elsewhere.folders.roots = elsewhere.folders.roots.slice(1);
  await compare(page, jsonFile(elsewhere, 'outro-disco'));
  assert.match(await cardText(page), /Nenhum volume tem pastas analisadas nos dois relatórios: não há pastas para comparar\./);
  assert.equal(await page.locator('#cmp .fg .fg-table').count(), 0);
  assert.deepEqual(log.errors, []);
  await page.close();

  // Two anonymous copies of one machine: labels match, the machine cannot be confirmed.
  const a = anon(laterReport(), 'usuário 1'), b = anon(earlierReport(), 'usuário 1');
  const both = await open(ctx, withData(later, JSON.stringify(a)));
  await compare(both.page, jsonFile(b, 'anonimo'));
  assert.ok((await notes(both.page)).includes('Os dois relatórios são cópias sem dados pessoais: não dá para confirmar que são do mesmo ' +
    'computador. Os rótulos que substituem os nomes das pastas dos perfis só coincidem entre cópias do mesmo computador.'));
  assert.equal((await rowsOf(both.page, 0))[0][0], 'C:\\USERS\\usuário 1\\Videos');
  assert.deepEqual(both.log.errors, []);
  await both.page.close();
});

test('a report without a folder scan: the card says which one, and the maps get no switch', async () => {
  const noScan = r => { r.folders = { status: 'não solicitada', partial: false, partialReason: '', durationSeconds: 0, roots: [], hints: [], note: '' }; return r; };
  const older = laterReport();
  delete older.folders;
  const { page, log } = await open(ctx, later);
  await compare(page, jsonFile(noScan(earlierReport()), 'sem-pastas'));
  assert.match(await page.innerText('#cmp .fg'), /^Pastas que mais cresceram\n+O outro relatório \(sem-pastas-\d+\.json\) não tem análise de pastas \(não solicitada\): não há pastas para comparar\./);
  assert.equal(await page.locator('.tmg-toggle').count(), 0);
  await compare(page, jsonFile(older, 'antigo'));
  assert.match(await page.innerText('#cmp .fg'), /O outro relatório \(antigo-\d+\.json\) não tem análise de pastas \(o relatório não traz essa parte\)/);
  assert.deepEqual(log.errors, []);
  await page.close();

  // This page is the older report; and when neither has a scan there is no card at all.
  const p2 = await open(ctx, withData(later, JSON.stringify(older)));
  await compare(p2.page, jsonFile(earlierReport(), 'com-pastas'));
  assert.match(await p2.page.innerText('#cmp .fg'), /Este relatório não tem análise de pastas \(o relatório não traz essa parte\)/);
  await compare(p2.page, jsonFile(noScan(earlierReport()), 'nenhum'));
  assert.equal(await p2.page.locator('#cmp .fg').count(), 0);
  assert.deepEqual(p2.log.errors, []);
  await p2.page.close();
});

// A map's blocks: name, computed colour, tooltip, classes.
const blocks = (page, i) => page.$$eval(`.tm-map[data-tm="${i}"] .tm-block`, bs => bs.map(b => ({
  name: b.title.split(' — ')[0], colour: getComputedStyle(b).backgroundColor, title: b.title, bound: b.classList.contains('tmg-bound'),
})));
const cssVar = (page, name) => page.evaluate(n => {
  const probe = document.body.appendChild(document.createElement('i'));
  probe.style.background = 'var(' + n + ')';
  const c = getComputedStyle(probe).backgroundColor;
  probe.remove();
  return c;
}, name);

test('the map coloured by growth: a switch per compared volume, a legend, growth in every tooltip, gone with the comparison', async () => {
  const { page, log } = await open(ctx, later);
  assert.equal(await page.locator('.tmg-toggle').count(), 0, 'no switch without a comparison');
  const plain = await blocks(page, 0);
  await compare(page, jsonFile(earlierReport(), 'anterior'));
  // C:\ is in both reports; D:\ only here.
  assert.equal(await page.getAttribute('.tm-growth[data-tm="0"] .tmg-toggle', 'aria-pressed'), 'false');
  assert.equal(await page.textContent('.tm-growth[data-tm="1"]'), 'D:\\ não está na análise de pastas do outro relatório: sem crescimento para mostrar.');
  assert.equal(await page.isVisible('.tmg-legend[data-tm="0"]'), false);
  assert.deepEqual(await blocks(page, 0), plain, 'switch off: the map as before');

  await page.click('.tm-growth[data-tm="0"] .tmg-toggle');
  assert.equal(await page.getAttribute('.tm-growth[data-tm="0"] .tmg-toggle', 'aria-pressed'), 'true');
  assert.deepEqual(await page.$$eval('.tmg-legend[data-tm="0"] li', ls => ls.map(l => l.textContent)), [
    'encolheu 10,1 GB ou mais', 'encolheu de 2 GB a 10,1 GB', 'encolheu de 201,5 MB a 2 GB', 'quase igual (menos de 201,5 MB)',
    'cresceu de 201,5 MB a 2 GB', 'cresceu de 2 GB a 10,1 GB', 'cresceu 10,1 GB ou mais',
    'borda tracejada: abaixo do limite do outro relatório (a cor mostra só a parte certa da diferença)', 'cinza: não comparável']);
  const dark = { p1: await cssVar(page, '--tmg-p1'), p2: await cssVar(page, '--tmg-p2'), n2: await cssVar(page, '--tmg-n2') };
  // USERS grew 2 GB of 201,5 GB, Windows shrank 5 GB, Jogos grew 4 GB.
  assert.deepEqual((await blocks(page, 0)).map(b => [b.name, b.colour, b.title.split(' · ').pop()]), [
    ['USERS', dark.p1, 'crescimento: +2 GB (+1,7 %)'], ['Windows', dark.n2, 'crescimento: −5 GB (−12,5 %)'],
    ['Program Files', dark.p1, 'crescimento: +500 MB (+1,7 %)'], ['Jogos', dark.p2, 'crescimento: +4 GB (+40 %)']]);
  assert.match(await page.innerText('.tm-list[data-tm="0"] li >> nth=0'), /crescimento: \+2 GB \(\+1,7 %\)/);
  // Inside Jogos: JogoB is bounded; the small folders are other folders on each side.
  await page.click('.tm-list[data-tm="0"] li:has-text("Jogos")');
  const jogos = await blocks(page, 0);
  assert.deepEqual(jogos.map(b => [b.name, b.bound, b.title.split(' · ').pop()]), [
    ['JogoA', false, 'crescimento: +1 GB (+12,5 %)'], ['JogoB', true, 'crescimento: +1 GB a +3 GB (abaixo do limite do outro relatório)'],
    ['(2 pastas menores)', false, 'não comparável: reúne pastas diferentes em cada relatório']]);
  assert.equal(jogos[2].colour, 'rgb(107, 114, 128)');
  // The theme changes the scale with it.
  await page.evaluate(() => setTheme('light'));
  assert.notEqual((await blocks(page, 0))[0].colour, jogos[0].colour);
  // JogoA grew 1 GB, 7 % of Jogos: the strongest step.
  assert.equal((await blocks(page, 0))[0].colour, await cssVar(page, '--tmg-p3'));

  await page.click('#cmp-close');
  assert.equal(await page.locator('.tm-growth').count(), 0);
  await page.click('.tm-crumbs[data-tm="0"] button >> nth=0');
  await page.evaluate(() => setTheme('dark'));
  assert.deepEqual(await blocks(page, 0), plain, 'closed: the map as before');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('the card and the switch work by keyboard alone', async () => {
  // More than 20 grown folders: a list to open.
  const many = (tree, extra) => {
    tree.c.push(node('Dados', 30 * GB + extra * 465, Array.from({ length: 30 }, (_, i) => node('d' + String(i).padStart(2, '0'), GB + extra * i))));
    tree.s += 30 * GB + extra * 465;
    return tree;
  };
  const a = withFolders(LATER, [{ path: 'C:\\', usedBytes: 1e12, totalBytes: 2e12, tree: many(laterTree(), 1e6) }]);
  const b = withFolders(EARLIER, [{ path: 'C:\\', usedBytes: 1e12, totalBytes: 2e12, tree: many(earlierTree(), 0) }]);
  const { page, log } = await open(ctx, render(a, 'muitas'));
  await compare(page, jsonFile(b, 'muitas'));
  // From the comparison's heading, which takes focus when it opens.
  assert.equal(await page.evaluate(() => document.activeElement.closest('#cmp h2') !== null), true);
  const tabTo = async (selector, most = 12) => {
    for (let k = 0; k < most; k++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(s => document.activeElement.matches(s), selector)) return k + 1;
    }
    assert.fail('Tab never reached ' + selector);
  };
  await tabTo('#cmp .fg .fg-more');
  assert.equal(await page.locator('#cmp .fg .fg-table >> nth=0 >> tbody tr').count(), 20);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#cmp .fg .fg-table').tBodies[0].rows.length === 38);
  assert.equal(await page.getAttribute('#cmp .fg .fg-more >> nth=0', 'aria-expanded'), 'true');
  assert.equal(await page.textContent('#cmp .fg .fg-count >> nth=0'), '38 pasta(s) cresceram.');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#cmp .fg .fg-table >> nth=0 >> tbody tr').count(), 20);

  // The switch sits right after the breadcrumbs, and the blocks after it say their growth.
  await page.focus('.tm-crumbs[data-tm="0"] [aria-current]');
  await tabTo('.tm-growth[data-tm="0"] .tmg-toggle', 1);
  await page.keyboard.press('Space');
  assert.equal(await page.getAttribute('.tmg-toggle', 'aria-pressed'), 'true');
  await tabTo('.tm-map[data-tm="0"] .tm-block', 1);
  assert.match(await page.evaluate(() => document.activeElement.textContent), /crescimento: \+2 GB/);
  await page.keyboard.press('Space');
  assert.equal(await page.getAttribute('.tmg-toggle', 'aria-pressed'), 'true');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('the card and the coloured map pass axe in both themes, on a desktop and a phone', async () => {
  const { page, log } = await open(ctx, later);
  await compare(page, jsonFile(earlierReport(), 'anterior'));
  await page.click('.tm-growth[data-tm="0"] .tmg-toggle');
  // Evaluated by the test, not as a script element, which the page's policy refuses.
  await page.evaluate(AXE);
  for (const theme of ['dark', 'light']) {
    await page.evaluate(t => setTheme(t), theme);
    for (const width of [1280, 390]) {
      await page.setViewportSize({ width, height: 900 });
      await page.waitForFunction(() => [...document.querySelectorAll('.tm-map')].every(m =>
        [...m.querySelectorAll('.tm-block')].every(b => parseFloat(b.style.left) + parseFloat(b.style.width) <= m.clientWidth + 1)));
      const found = await page.evaluate(async () => {
        const r = await window.axe.run(['#cmp', '#sec-pastas'], { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] } });
        return r.violations.map(v => v.id + ': ' + v.nodes.slice(0, 5).map(n => n.target.join(' ')).join(', '));
      });
      assert.deepEqual(found, [], `${theme}, ${width} px`);
      if (width === 390) assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390, `${theme}: wider than the phone`);
    }
  }
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('a hostile other tree: names shown as text, odd values ignored, nothing runs', async () => {
  const r = earlierReport();
  const t = r.folders.roots[0].tree;
  t.c[0].n = 'users';
  t.c[0].c[0].n = PAYLOADS[0];
  t.c.push({ n: { toString: 1 }, s: 'muito', c: 'x' }, null, 7, [1, 2], { n: PAYLOADS[2], s: 1e400, f: -1, k: 5 });
  // Nested far deeper than any real tree.
  let deep = node('fundo', GB);
  for (let k = 0; k < 500; k++) deep = node('n' + k, GB, [deep]);
  t.c.push(deep);
  const { page, log } = await open(ctx, later);
  await compare(page, jsonFile(r, 'hostil'));
  await page.click('.tm-growth[data-tm="0"] .tmg-toggle');
  await page.click('.tm-list[data-tm="0"] li:has-text("USERS")');
  // The card drew its lists (no fault notice), the hostile name among them as text.
  const text = await cardText(page);
  assert.ok(text.startsWith('Pastas que mais cresceram') && !text.includes('Não deu para comparar'), text.slice(0, 300));
  assert.ok(text.includes(PAYLOADS[0]), text);
  const dom = await page.evaluate(() => ({ pwned: window.__pwned, bad: document.querySelectorAll('#cmp img, #cmp svg:not(.icon), #cmp iframe, .tm img').length }));
  assert.deepEqual(dom, { pwned: undefined, bad: 0 });
  assert.deepEqual(log.errors, []);
  assert.deepEqual(log.dialogs, []);
  await page.close();
});
