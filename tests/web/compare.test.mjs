import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, open, render, withData, fixture, workDir } from './helpers.mjs';
import { PAYLOADS, poison } from './hostile.mjs';

const BIN = process.env.QUORVEX_NATIVE_BIN;

function machineA() {
  const r = fixture('full.json');
  Object.assign(r.board, { status: '', systemVendor: 'Dell Inc.', systemProduct: 'OptiPlex 5080', systemSerial: 'SER-A',
    systemUUID: '4C4C4544-0042-3510-8052-B4C04F4E3532', manufacturer: 'Dell Inc.', product: '0X8DXD', biosVersion: '1.14.0', biosDate: '2023-05-01' });
  r.software.programs = [{ name: 'Editor', version: '2.0' }, { name: 'Só aqui', version: '1' }, { name: 'Igual', version: '3' },
    { name: 'Sem versão', version: '' }];
  return r;
}

function machineB() {
  const r = machineA();
  r.system.hostname = 'PC-OUTRO';
  r.system.collectedAt = '2026-05-01T10:00:00-03:00';
  Object.assign(r.board, { systemSerial: 'SER-B', systemUUID: '' });
  r.cpu.model = 'AMD Ryzen 5 5600G';
  r.storage.partitions = [{ ...r.storage.partitions[0], usedBytes: 300e9 }, { device: 'D:', mountpoint: 'D:', totalBytes: 1e12, usedBytes: 1e11 }];
  r.software.programs = [{ name: 'Editor', version: '1.0' }, { name: 'Só lá', version: '9' }, { name: 'Igual', version: '3' },
    { name: 'Sem versão', version: '4' }];
  return r;
}

// A page and, beside it, the program's own -json file of the same report.
function renderWithJSON(report, name) {
  const html = render(report, name);
  const json = html.replace(/\.html$/, '-out.json');
  execFileSync(BIN, ['-render', html.replace(/\.html$/, '.json'), '-o', html, '-json', json, '-no-open'], { stdio: 'pipe' });
  return { html, json };
}

function copyAs(file, name) {
  const out = path.join(workDir, name);
  fs.copyFileSync(file, out);
  return out;
}

let ctx, A, B;
before(async () => {
  ctx = await launch();
  A = renderWithJSON(machineA(), 'cmp-a');
  B = renderWithJSON(machineB(), 'cmp-b');
});
after(async () => { await ctx.close(); });

// Chooses the file through the sidebar button; unless told it will fail,
// waits for the comparison box drawn from it (the file is read asynchronously).
async function choose(page, file, { fails = false } = {}) {
  await page.evaluate(() => { const el = document.querySelector('#cmp > *'); if (el) el.dataset.old = '1'; });
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#btn-cmp')]);
  assert.deepEqual([chooser.isMultiple(), await page.getAttribute('#cmp-file', 'accept')], [false, '.html,.htm,.json']);
  await chooser.setFiles(file);
  if (!fails) await page.waitForSelector('#cmp:not([hidden]) > .cmp-head:not([data-old])');
}

const table = page => page.$$eval('#cmp tbody tr', trs => trs.map(tr => ({
  cells: [...tr.cells].map(c => c.innerText), diff: tr.classList.contains('diff'), group: tr.classList.contains('cmp-group'),
})));

test('a report compared with itself, as its page or its -json file, is the same computer with nothing different', async () => {
  const { page, log } = await open(ctx, A.html);
  for (const [file, name] of [[copyAs(A.html, 'este.html'), 'este.html'], [copyAs(A.json, 'este.json'), 'este.json']]) {
    await choose(page, file);
    await page.waitForSelector('#cmp:not([hidden]) table');
    assert.equal(await page.textContent('#cmp h2'), 'Comparação de relatórios');
    assert.equal(await page.textContent('.cmp-lead'),
      `Mesmo computador, em datas diferentes. As linhas destacadas mudaram. "Outro relatório": ${name}.`);
    assert.equal(await page.textContent('.cmp-count'), '0 item(ns) diferente(s).');
    const rows = await table(page);
    assert.deepEqual(rows.filter(r => r.diff), [], name);
    assert.deepEqual(rows.filter(r => r.group).map(r => r.cells[0]),
      ['Relatório', 'Equipamento', 'Hardware', 'Espaço em disco', 'Programas instalados'], name);
    const byLabel = new Map(rows.map(r => [r.cells[0], r.cells.slice(1)]));
    assert.deepEqual(byLabel.get('Versão do quorvex'), ['0.5.1', '0.5.1']);
    assert.deepEqual(byLabel.get('BIOS'), ['1.14.0 · 2023-05-01', '1.14.0 · 2023-05-01']);
    assert.deepEqual(byLabel.get('Só em um dos relatórios'), ['—', '—']);
    assert.deepEqual(byLabel.get('Versão mudou'), ['—']);
    // Empty on both sides: left out (the fixture's machine has no battery).
    assert.equal(byLabel.has('Bateria'), false);
  }
  // The first heading is there only for screen readers.
  assert.deepEqual(await page.$$eval('#cmp thead th', ths => ths.map(t =>
    [...t.childNodes].filter(n => !n.classList || !n.classList.contains('vh')).map(n => n.textContent).join(''))), ['', 'Este relatório', 'Outro relatório']);
  assert.equal(await page.textContent('#cmp thead th .vh'), 'Campo');
  assert.deepEqual(log.dialogs, []);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('a report of another machine marks what differs and lists the program changes', async () => {
  const { page, log } = await open(ctx, A.html);
  await choose(page, B.html);
  await page.waitForSelector('#cmp:not([hidden]) table');
  assert.match(await page.textContent('.cmp-lead'), /^Computadores diferentes \(ou sem número de série para confirmar\)\. As linhas/);
  const rows = await table(page);
  assert.deepEqual(rows.filter(r => r.diff).map(r => r.cells[0]),
    ['Nome da máquina', 'Número de série', 'Processador', 'C:', 'D:', 'Só em um dos relatórios', 'Versão mudou']);
  const byLabel = new Map(rows.map(r => [r.cells[0], r.cells.slice(1)]));
  assert.equal(byLabel.get('Coletado em')[0] !== byLabel.get('Coletado em')[1], true, 'dates differ but are not marked');
  assert.deepEqual(byLabel.get('D:'), ['—', '93,1 GiB usados de 931,3 GiB']);
  assert.deepEqual(byLabel.get('Só em um dos relatórios'), ['Só aqui', 'Só lá']);
  assert.deepEqual(byLabel.get('Versão mudou'), ['Editor: 1.0 → 2.0\nSem versão: 4 → ?']);
  assert.equal(await page.textContent('.cmp-count'), '5 item(ns) diferente(s).');
  const tint = await page.$eval('#cmp tr.diff', tr => getComputedStyle(tr).backgroundColor);
  assert.notEqual(tint, 'rgba(0, 0, 0, 0)');

  // A new comparison replaces the previous one; closing hides and empties the box.
  await choose(page, A.json);
  assert.equal(await page.textContent('.cmp-count'), '0 item(ns) diferente(s).');
  assert.equal(await page.locator('#cmp table').count(), 1);
  await page.click('#cmp-close');
  assert.equal(await page.$eval('#cmp', el => [el.hidden, el.childElementCount].join()), 'true,0');
  // The chooser was reset: the same file again compares again.
  await choose(page, A.json);
  await page.waitForSelector('#cmp:not([hidden]) table');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('long program lists stop at 40 entries; disks keep one line each; a missing part gives empty cells', async () => {
  const b = machineB();
  b.software.programs = Array.from({ length: 45 }, (_, i) => ({ name: `Programa ${String(i).padStart(2, '0')}`, version: '1' }));
  b.storage.disks = [{ name: 'd0', model: 'Disco Um', sizeBytes: 5e11, health: 'OK', wearPercent: 3, powerOnHours: 1234 },
    { name: 'd1', model: '', sizeBytes: 1e12, wearPercent: null, powerOnHours: 0 },
    { name: 'usb', model: 'Pendrive', removable: true, sizeBytes: 3.2e10 }];
  delete b.cpu;
  b.windows11 = 'não é registro';
  const other = path.join(workDir, 'longo.json');
  fs.writeFileSync(other, JSON.stringify(b));
  const { page, log } = await open(ctx, A.html);
  await choose(page, other);
  await page.waitForSelector('#cmp:not([hidden]) table');
  const only = page.locator('#cmp tr:has(th:text-is("Só em um dos relatórios")) td').nth(1);
  assert.equal(await only.locator('li').count(), 41);
  assert.equal(await only.locator('li').last().textContent(), 'e mais 5');
  assert.equal(await only.locator('li').first().textContent(), 'Programa 00');
  const byLabel = new Map((await table(page)).map(r => [r.cells[0], r.cells.slice(1)]));
  assert.equal(byLabel.get('Discos')[1], 'Disco Um 500 GB\nd1 1 TB');
  assert.equal(byLabel.get('Saúde dos discos')[1], 'Disco Um: OK, 3% de desgaste, 1.234 h ligado\nd1: sem dados');
  assert.equal(byLabel.get('Processador')[1], '—');
  assert.equal(byLabel.get('Roda o Windows 11?')[1], '—');
  assert.deepEqual(log.errors, []);
  await page.close();
});

const BROKEN = [
  ['plain text', 'texto.txt', 'olá, isto não é relatório', /^Não deu para comparar: o arquivo não é um relatório do quorvex$/],
  ['empty file', 'vazio.json', '', /^Não deu para comparar: o arquivo não é um relatório do quorvex$/],
  ['page without data element', 'pagina.html', '<!DOCTYPE html><html><body><script>window.__pwned=1</script></body></html>',
    /^Não deu para comparar: o arquivo não é um relatório do quorvex$/],
  ['broken JSON', 'quebrado.json', '{"tool": {"name": "quorvex"', /^Não deu para comparar: .*JSON/],
  ['JSON without tool and system', 'outro.json', '{"name": "x", "system": {}}', /^Não deu para comparar: o arquivo não é um relatório do quorvex$/],
  ['JSON list', 'lista.json', '[{"tool": {}, "system": {}}]', /^Não deu para comparar: o arquivo não é um relatório do quorvex$/],
  ['tool not a record', 'tool.json', '{"tool": "x", "system": {}}', /^Não deu para comparar: o arquivo não é um relatório do quorvex$/],
  ['data element with broken JSON', 'dados.html', '<script id="report-data" type="application/json">{oops}</script>', /^Não deu para comparar: .*JSON/],
  // Breaking out of the data element only truncates the JSON it holds.
  ['data element broken out of', 'fuga.html', '<html><script id="report-data" type="application/json">{"tool":{},"system":{"hostname":"' +
    '</script><script>window.__pwned=1</script>"}}</script></html>', /^Não deu para comparar: .*JSON/],
];

test('every file that is not a report ends in the alert and an empty box; the page is otherwise as it was', async () => {
  const { page, log } = await open(ctx, A.html);
  const files = BROKEN.map(([, name, text]) => { const f = path.join(workDir, name); fs.writeFileSync(f, text); return f; });
  // First with no comparison shown, then each over one that is: none may
  // leave an earlier comparison under its file name.
  await Promise.all([page.waitForEvent('dialog'), page.setInputFiles('#cmp-file', files[0])]);
  assert.equal(log.dialogs.length, 1);
  assert.equal(await page.$eval('#cmp', el => [el.hidden, el.childElementCount].join()), 'true,0');
  log.dialogs.length = 0;
  const content = await page.innerHTML('#content');
  for (let k = 0; k < BROKEN.length; k++) {
    const [name, , , want] = BROKEN[k];
    await choose(page, B.json);
    await Promise.all([page.waitForEvent('dialog'), choose(page, files[k], { fails: true })]);
    assert.equal(log.dialogs.length, 1, name);
    assert.equal(log.dialogs[0].type, 'alert', name);
    assert.match(log.dialogs[0].message, want, name);
    log.dialogs.length = 0;
    assert.equal(await page.$eval('#cmp', el => [el.hidden, el.childElementCount].join()), 'true,0', name);
  }
  assert.equal(await page.innerHTML('#content'), content);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('a file above 32 MB is refused before it is read, and clears the box', async () => {
  // Counts the reads; the file is sparse, so it costs no disk.
  const spy = () => {
    window.__reads = 0;
    const text = Blob.prototype.text;
    Blob.prototype.text = function () { window.__reads++; return text.call(this); };
  };
  const big = path.join(workDir, 'enorme.json');
  fs.writeFileSync(big, '');
  fs.truncateSync(big, 32e6 + 1);
  const { page, log } = await open(ctx, A.html, { init: spy });
  await choose(page, B.json);
  await Promise.all([page.waitForEvent('dialog'), choose(page, big, { fails: true })]);
  assert.deepEqual(log.dialogs.map(d => d.message),
    ['Não deu para comparar: o arquivo tem 32 MB, mais do que um relatório do quorvex chega a ter (o limite é 32 MB)']);
  assert.equal(await page.evaluate(() => window.__reads), 1, 'only the report of the first choice was read');
  assert.equal(await page.$eval('#cmp', el => [el.hidden, el.childElementCount].join()), 'true,0');
  // The limit itself still passes the size check.
  fs.truncateSync(big, 32e6);
  await Promise.all([page.waitForEvent('dialog'), choose(page, big, { fails: true })]);
  assert.match(log.dialogs[1].message, /^Não deu para comparar: (?!o arquivo tem)/);
  assert.equal(await page.evaluate(() => window.__reads), 2);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('values that cannot become text, in either report, leave their cells empty and break nothing', async () => {
  const odd = { toString: 1 };
  const b = machineB();
  b.software.programs.push({ name: odd, version: '1' }, { name: 'Lista', version: [[1]] }, { name: [odd], version: odd });
  b.storage.partitions.push({ mountpoint: odd, usedBytes: odd, totalBytes: 1 });
  Object.assign(b.board, { systemUUID: odd, systemSerial: { toString: 'x', valueOf: 'y' } });
  b.cpu.model = { constructor: 1, toString: 1 };
  b.system.collectedAt = odd;
  b.summary = { hasOwnProperty: 1, board: odd, os: '__proto__' };
  const other = path.join(workDir, 'estranho.json');
  // Keys JSON.parse keeps as the report's own, which a careless copy would
  // take for the prototype.
  // And a nesting no JSON reader of the program would take (it stops at 512
  // levels), cut where the program would stop.
  const deep = n => '['.repeat(n) + ']'.repeat(n);
  fs.writeFileSync(other, '{"__proto__":{"polluted":1},"constructor":{"prototype":{"polluted":1}},"fundo":' + deep(200000) + ',' +
    JSON.stringify(b).slice(1));
  // This page's own report holds such values too: it travels in the same kind of file.
  const a = machineA();
  a.software.programs.push({ name: odd, version: odd });
  a.storage.partitions.push({ mountpoint: odd, usedBytes: 1, totalBytes: 1 });
  const { page, log } = await open(ctx, withData(A.html, JSON.stringify(a), 'cmp-odd'));
  await choose(page, other);
  const rows = await table(page);
  const byLabel = new Map(rows.map(r => [r.cells[0], r.cells.slice(1)]));
  assert.equal(byLabel.get('Processador')[1], '—');
  assert.equal(byLabel.get('Número de série')[1], '—');
  assert.equal(byLabel.get('Coletado em')[1], '—');
  assert.equal(byLabel.get('Sistema')[1], '__proto__');
  assert.deepEqual(byLabel.get('Só em um dos relatórios'), ['Só aqui', 'Lista\nSó lá']);
  assert.deepEqual(rows.flatMap(r => r.cells).filter(c => /object|function|undefined|NaN/.test(c)), []);
  assert.match(await page.textContent('.cmp-lead'), /^Computadores diferentes/);
  assert.equal(await page.evaluate(() => ({}).polluted), undefined);
  assert.deepEqual(log.dialogs, []);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('a hostile report, as page or JSON, is shown as text and runs nothing', async () => {
  const bad = poison(machineB());
  bad.system.hostname = PAYLOADS[0];
  bad.cpu.model = PAYLOADS[1];
  const asJSON = path.join(workDir, 'hostil.json');
  fs.writeFileSync(asJSON, JSON.stringify(bad));
  const asPage = renderWithJSON(bad, 'hostil').html;
  // A page written by hand: the raw characters inside the data element,
  // which the program itself would have escaped.
  const byHand = path.join(workDir, 'hostil-manual.html');
  fs.writeFileSync(byHand, '<!DOCTYPE html><html><body><script id="report-data" type="application/json">' +
    JSON.stringify({ tool: { version: PAYLOADS[2] }, system: { hostname: PAYLOADS[0], collectedAt: PAYLOADS[3] },
      cpu: { model: PAYLOADS[2] }, software: { programs: [{ name: PAYLOADS[0], version: PAYLOADS[3] }] } }) +
    '</script><img src=x onerror="window.__pwned=1"></body></html>');
  const { page, log, url } = await open(ctx, A.html);
  for (const [file, host] of [[asJSON, PAYLOADS[0]], [asPage, PAYLOADS[0]], [byHand, PAYLOADS[0]]]) {
    await choose(page, file);
    await page.waitForSelector('#cmp:not([hidden]) table');
    const byLabel = new Map((await table(page)).map(r => [r.cells[0], r.cells.slice(1)]));
    assert.equal(byLabel.get('Nome da máquina')[1], host, file);
    const cmpText = await page.innerText('#cmp');
    assert.ok(PAYLOADS.some(p => cmpText.includes(p)), file);
    const dom = await page.evaluate(() => ({
      pwned: window.__pwned,
      elements: document.querySelectorAll('#cmp img, #cmp script, #cmp table svg, #cmp p svg, #cmp iframe, #cmp a, #cmp [onerror], #cmp [onload]').length,
    }));
    assert.deepEqual(dom, { pwned: undefined, elements: 0 }, file);
  }
  assert.deepEqual(log.errors, []);
  assert.deepEqual(log.dialogs, []);
  assert.deepEqual(log.requests, [url]);
  await page.close();
});
