import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, open, render, withData, fixture, workDir, withPausedClock } from './helpers.mjs';
import { PAYLOADS } from './hostile.mjs';

// A report whose purchase verdict and checks the page gets as they stand
// (withData bypasses the analysis that -render runs again).
function buyerReport() {
  const r = fixture('full.json');
  r.tool.mode = 'usado';
  r.board.status = '';
  r.summary.battery = '55% de saúde';
  r.summary.batteryDetail = '410 ciclos';
  r.purchase = {
    level: 'no', verdict: '1 problema(s) encontrado(s)',
    checks: [
      { item: 'Configuração', need: 'igual ao anúncio', found: 'Intel Core i5-10400 · 16 GiB de memória', level: 'ok',
        advice: 'Compare com o anúncio: modelo do processador, memória, tamanho do disco e placa de vídeo.' },
      { item: 'Disco Kingston NV2', need: 'saúde boa, pouco desgaste', found: 'saúde OK · 45% da vida útil usada', level: 'warn',
        advice: 'SSD bem usado. Ainda funciona, mas tem menos vida pela frente; leve isso em conta no preço.' },
      { item: 'Bateria', need: '80% ou mais da capacidade original', found: '55% da capacidade original', level: 'no',
        advice: 'Bateria gasta: dura bem menos que nova. Conte com a troca no preço.' },
      { item: 'Temperatura em carga', need: '', found: 'teste não feito', level: 'unknown', advice: 'Rode de novo.' },
    ],
  };
  r.stress = { ...r.stress, status: '', verdict: 'Normal: não esquentou', level: 'ok', maxTempC: 71 };
  return r;
}

let ctx, base, page0;
before(async () => {
  ctx = await launch([], { clock: true });
  base = render(fixture('full.json'), 'compra');
});
after(async () => { await ctx.close(); });

// Escaped as the program escapes the data element's JSON.
const pageOf = (r, name) => withData(base, JSON.stringify(r).replace(/[<>&]/g, c => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0')), name);

// Records what the page copies; the clipboard itself is out of reach headless.
function clipboardSpy() {
  window.__copied = [];
  Object.defineProperty(navigator, 'clipboard', {
    value: { writeText: t => { window.__copied.push(t); return Promise.resolve(); } }, configurable: true,
  });
}

async function copiedLaudo(page) {
  const before = await page.evaluate(() => window.__copied.length);
  await page.click('#laudo-copy');
  await page.waitForFunction(n => window.__copied.length > n, before);
  return page.evaluate(() => window.__copied[window.__copied.length - 1]);
}

async function downloadedLaudo(page) {
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#laudo-download')]);
  // Kept under its own name, so that the browser opens it as a page.
  const saved = path.join(workDir, `${Date.now()}-${dl.suggestedFilename()}`);
  await dl.saveAs(saved);
  return { name: dl.suggestedFilename(), path: saved, html: fs.readFileSync(saved, 'utf8') };
}

test('the purchase section shows the checks, the temperature state, the guided tests and the laudo card', async () => {
  const { page, log } = await open(ctx, pageOf(buyerReport(), 'sec'));
  const sec = page.locator('#sec-compra');
  assert.deepEqual(await sec.locator('.card-h').evaluateAll(hs => hs.map(h => h.firstChild.textContent)),
    ['Verificações automáticas', 'Vínculos do dono anterior', 'Teste de temperatura', 'Testes guiados', 'Laudo para compartilhar']);
  assert.equal(await sec.locator('.verdict').innerText(), '1 problema(s) encontrado(s)');
  assert.match(await sec.locator('.verdict').getAttribute('class'), /bad/);
  assert.deepEqual(await sec.locator('.check .badge').allTextContents(), ['Bom', 'Atenção', 'Problema', 'Confira']);
  assert.deepEqual(await sec.locator('.check-need').allTextContents(),
    ['Esperado: igual ao anúncio', 'Esperado: saúde boa, pouco desgaste', 'Esperado: 80% ou mais da capacidade original']);
  assert.equal(await sec.locator('.card-checks .foot').textContent(),
    'Complete com os testes guiados abaixo, feitos neste computador. O resultado fica salvo neste navegador.');
  assert.equal(await sec.locator('.card-notice').textContent(),
    'Teste de temperaturaFeito: Normal: não esquentou. O gráfico e os detalhes estão na seção CPU.');
  assert.deepEqual(await sec.locator('.gt b').allTextContents(), ['Tela', 'Teclado', 'Câmera', 'Microfone', 'Alto-falantes', 'Portas USB']);
  assert.deepEqual(await sec.locator('.gt').evaluateAll(gs => gs.map(g => [...g.querySelectorAll('button')].map(b => b.textContent).join('|'))),
    [...Array(5).fill('Começar|Funcionou|Com defeito'), 'Funcionou|Com defeito']);
  assert.equal(await sec.locator('.test-note').first().getAttribute('placeholder'), 'Observação (opcional)');
  assert.deepEqual(await sec.locator('.laudo button').allTextContents(), [' Copiar laudo', 'Baixar laudo (HTML)', 'Imprimir / PDF']);
  assert.match(await sec.locator('.laudo-note').textContent(), /Ele não inclui números de série nem nomes de usuário\.$/);
  // Printing leaves out the note fields and the laudo block.
  await page.emulateMedia({ media: 'print' });
  assert.equal(await sec.locator('.test-note').first().isVisible(), false);
  assert.equal(await sec.locator('.card:has(.laudo)').isVisible(), false);
  assert.equal(await sec.locator('.card-checks').isVisible(), true);
  assert.deepEqual(log.errors, []);
  await page.close();

  const older = buyerReport();
  older.purchase = { level: '', verdict: '', checks: null };
  const o = await open(ctx, pageOf(older, 'older'));
  assert.deepEqual(await o.page.locator('#sec-compra .card').allTextContents(),
    ['Comprar usadoavaliação não disponível neste relatório (gerado por uma versão anterior do quorvex)']);
  assert.deepEqual(o.log.errors, []);
  await o.page.close();
});

test('guided results and notes are saved per report, restored on reopening, and cleared by a second press', async () => {
  const r = buyerReport();
  const file = pageOf(r, 'state');
  const key = 'quorvex-compra-PC-SALA-2026-03-10T09:15:42-03:00';
  const { page, log } = await open(ctx, file, { init: clipboardSpy });
  const btn = (id, act) => page.locator(`.gt-res[data-gt="${id}"][data-gt-act="${act}"]`);
  await btn('tela', 'ok').click();
  await btn('tela', 'ok').click();
  await btn('teclado', 'ok').click();
  await btn('teclado', 'no').click();
  await btn('usb', 'ok').click();
  await page.fill('.test-note[data-gt="teclado"]', 'tecla Ç falha às vezes');
  await page.fill('#laudo-obs', 'Carcaça com riscos.\nDobradiça firme.');
  assert.deepEqual(JSON.parse(await page.evaluate(k => localStorage.getItem(k), key)), {
    tests: { tela: { r: '', note: '' }, teclado: { r: 'no', note: 'tecla Ç falha às vezes' }, usb: { r: 'ok', note: '' } },
    obs: 'Carcaça com riscos.\nDobradiça firme.',
  });
  const lines = (await copiedLaudo(page)).split('\n');
  assert.deepEqual(lines.slice(lines.indexOf('Testes guiados')), ['Testes guiados', '- [Não testado] Tela',
    '- [Com defeito] Teclado: tecla Ç falha às vezes', '- [Não testado] Câmera', '- [Não testado] Microfone',
    '- [Não testado] Alto-falantes', '- [Funcionou] Portas USB', '', 'Observações', 'Carcaça com riscos.', 'Dobradiça firme.']);

  await page.reload();
  const on = () => page.$$eval('.gt-res.on', bs => bs.map(b => b.dataset.gt + ':' + b.dataset.gtAct));
  assert.deepEqual(await on(), ['teclado:no', 'usb:ok']);
  assert.equal(await page.inputValue('.test-note[data-gt="teclado"]'), 'tecla Ç falha às vezes');
  assert.equal(await page.inputValue('#laudo-obs'), 'Carcaça com riscos.\nDobradiça firme.');
  assert.deepEqual(await page.$$eval('.gt-res[aria-pressed="true"]', bs => bs.length), 2);

  // The same machine at another time has a state of its own; a damaged value starts clean.
  const later = structuredClone(r);
  later.system.collectedAt = '2026-04-02T18:00:00-03:00';
  for (const [name, f, init] of [['later report', pageOf(later, 'later'), null],
    ['damaged value', file, () => localStorage.setItem('quorvex-compra-PC-SALA-2026-03-10T09:15:42-03:00', '{"tests":[1,2')],
    ['odd shapes', file, () => localStorage.setItem('quorvex-compra-PC-SALA-2026-03-10T09:15:42-03:00',
      '{"tests":{"tela":{"r":"<b>","note":7},"__proto__":{"r":"ok"}},"obs":["x"]}')]]) {
    const p = await open(ctx, f, { init });
    assert.deepEqual(await p.page.$$eval('.gt-res.on', bs => bs.length), 0, name);
    assert.equal(await p.page.inputValue('#laudo-obs'), '', name);
    assert.deepEqual(p.log.errors, [], name);
    await p.page.close();
  }
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('the page works when local storage is refused, remembering nothing', async () => {
  const block = () => {
    const deny = () => { throw new DOMException('negado', 'SecurityError'); };
    Object.defineProperty(window, 'localStorage', { get: deny, configurable: true });
  };
  const { page, log } = await open(ctx, pageOf(buyerReport(), 'nostore'), { init: block });
  await page.click('.gt-res[data-gt="tela"][data-gt-act="ok"]');
  await page.fill('#laudo-obs', 'x');
  assert.equal(await page.locator('.gt-res.on').count(), 1);
  await page.reload();
  assert.equal(await page.locator('.gt-res.on').count(), 0);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('the laudo text and file hold the configuration, the checks, the tests and only real observations', async () => {
  const r = buyerReport();
  const { page, log } = await open(ctx, pageOf(r, 'laudo'), { init: clipboardSpy });
  const S = r.summary;
  const text = await copiedLaudo(page);
  assert.equal(text, [
    'Laudo de avaliação — Dell OptiPlex 5080',
    'Gerado pelo quorvex 0.5.1 em 10/03/2026, 09:15:42',
    '',
    'Configuração',
    `- Processador: ${S.cpu} (${S.cpuDetail})`,
    `- Memória: 16 GiB (${S.memoryDetail})`,
    `- Armazenamento: ${S.storageDetail}`,
    `- Placa de vídeo: ${S.gpu}`,
    `- Sistema: ${S.os}`,
    '- Bateria: 55% de saúde (410 ciclos)',
    '',
    'Verificações automáticas: 1 problema(s) encontrado(s)',
    '- [Bom] Configuração: Intel Core i5-10400 · 16 GiB de memória',
    '- [Atenção] Disco Kingston NV2: saúde OK · 45% da vida útil usada — SSD bem usado. Ainda funciona, mas tem menos vida pela frente; leve isso em conta no preço.',
    '- [Problema] Bateria: 55% da capacidade original — Bateria gasta: dura bem menos que nova. Conte com a troca no preço.',
    '- [Confira] Temperatura em carga: teste não feito — Rode de novo.',
    '',
    'Testes guiados',
    ...['Tela', 'Teclado', 'Câmera', 'Microfone', 'Alto-falantes', 'Portas USB'].map(n => '- [Não testado] ' + n),
  ].join('\n'));

  let file = await downloadedLaudo(page);
  assert.equal(file.name, 'laudo-2026-03-10_0915.html');
  assert.doesNotMatch(file.html, /Observações/);
  assert.match(file.html, /^<!DOCTYPE html>\n<html lang="pt-BR">\n<head>\n<meta charset="utf-8">/);
  assert.match(file.html, /<title>Laudo de avaliação — Dell OptiPlex 5080<\/title>/);
  assert.match(file.html, /<span class="badge g">Bom<\/span><\/td><td class="k">Configuração<\/td><td>Intel Core i5-10400 · 16 GiB de memória<\/td>/);
  assert.match(file.html, /Laudo gerado pelo quorvex \(https:\/\/quorvex\.com\.br\), um programa gratuito/);

  await page.fill('#laudo-obs', 'Tela com um risco.\nBateria "segura" 2 h & pouco <sério>');
  assert.match(await copiedLaudo(page), /\n\nObservações\nTela com um risco\.\nBateria "segura" 2 h & pouco <sério>$/);
  file = await downloadedLaudo(page);
  assert.match(file.html, /<h2>Observações<\/h2>\n<p class="obs">Tela com um risco\.<br>Bateria &quot;segura&quot; 2 h &amp; pouco &lt;sério&gt;<\/p>/);

  // Shown as a page: badges coloured by their words, the observations on two lines.
  const view = await ctx.newPage();
  await view.goto('file://' + file.path);
  assert.deepEqual(await view.$$eval('.badge', bs => bs.map(b => b.className)).then(c => c.slice(0, 4)), ['badge g', 'badge a', 'badge r', 'badge']);
  assert.equal(await view.locator('.obs').innerText(), 'Tela com um risco.\nBateria "segura" 2 h & pouco <sério>');
  await view.close();
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('the laudo is titled by the equipment, its maker and model, or "computador"', async () => {
  const cases = [
    ['summary line', { board: 'Dell OptiPlex 5080' }, { status: '' }, 'Dell OptiPlex 5080'],
    ['maker and model', { board: '' }, { status: '', systemVendor: 'Dell Inc.', systemProduct: 'OptiPlex 5080' }, 'Dell Inc. OptiPlex 5080'],
    ['model only', { board: '' }, { status: '', systemVendor: '', systemProduct: 'OptiPlex 5080' }, 'OptiPlex 5080'],
    ['board not read', { board: 'não disponível: falha ao consultar WMI (x)' }, { status: 'não disponível: falha ao consultar WMI (x)' }, 'computador'],
  ];
  for (const [name, summary, board, want] of cases) {
    const r = buyerReport();
    Object.assign(r.summary, summary);
    Object.assign(r.board, board);
    const { page } = await open(ctx, pageOf(r, 'title'), { init: clipboardSpy });
    assert.equal((await copiedLaudo(page)).split('\n')[0], 'Laudo de avaliação — ' + want, name);
    await page.close();
  }
});

test('printing the laudo writes it into a new window, or downloads it when the window is refused', async () => {
  const fakeWindow = mode => {
    window.__calls = [];
    window.open = () => {
      if (mode === 'blocked') return null;
      const calls = window.__calls;
      return {
        document: { write: t => calls.push(['write', t.slice(0, 15)]), close: () => calls.push(['close']) },
        focus: () => calls.push(['focus']), print: () => calls.push(['print']),
      };
    };
  };
  const file = pageOf(buyerReport(), 'print');
  const a = await open(ctx, file, { init: fakeWindow, initArg: 'open' });
  const calls = () => a.page.evaluate(() => window.__calls);
  const filled = [['write', '<!DOCTYPE html>'], ['close'], ['focus']];
  await withPausedClock(a.page, async () => {
    await a.page.click('#laudo-print');
    assert.deepEqual(await calls(), filled);
    // The print dialog comes 300 ms after the window got its content.
    await a.page.clock.runFor(299);
    assert.deepEqual(await calls(), filled, 'no print dialog at 299 ms');
    await a.page.clock.runFor(1);
    assert.deepEqual(await calls(), [...filled, ['print']]);
  });
  await a.page.close();

  const b = await open(ctx, file, { init: fakeWindow, initArg: 'blocked' });
  const [dl] = await Promise.all([b.page.waitForEvent('download'), b.page.click('#laudo-print')]);
  assert.equal(dl.suggestedFilename(), 'laudo-2026-03-10_0915.html');
  assert.deepEqual(b.log.errors, []);
  await b.page.close();
});

test('a laudo of hostile report fields shows them as text and its file stays inert', async () => {
  const r = buyerReport();
  let i = 0;
  for (const k of Object.keys(r.summary)) if (typeof r.summary[k] === 'string') r.summary[k] = PAYLOADS[i++ % PAYLOADS.length];
  r.summary.user = 'ana';
  r.tool.version = PAYLOADS[1];
  r.system.hostname = 'PC<b>"x"</b>';
  r.purchase.verdict = PAYLOADS[2];
  r.purchase.checks = PAYLOADS.map((p, j) => ({ item: p, found: p, need: p, level: ['warn', 'no', 'constructor', p][j], advice: p }));
  const { page, log, url } = await open(ctx, pageOf(r, 'xss'), { init: clipboardSpy });
  await page.fill('.test-note[data-gt="tela"]', PAYLOADS[0]);
  await page.fill('#laudo-obs', PAYLOADS[3]);
  const text = await copiedLaudo(page);
  assert.ok(text.startsWith('Laudo de avaliação — ' + r.summary.board + '\nGerado pelo quorvex ' + PAYLOADS[1] + ' em '), text.slice(0, 200));
  for (const p of PAYLOADS) assert.ok(text.includes(p), p);
  assert.match(text, /- \[constructor\] /);

  const file = await downloadedLaudo(page);
  for (const p of PAYLOADS) assert.ok(!file.html.includes(p), 'raw payload in the file: ' + p);
  const view = await ctx.newPage();
  const errors = [];
  view.on('pageerror', e => errors.push(String(e)));
  await view.goto('file://' + file.path);
  await view.waitForTimeout(200);
  const seen = await view.evaluate(() => ({
    pwned: window.__pwned, title: document.title,
    bad: document.querySelectorAll('body img, body script, body svg, body iframe, body style').length,
    text: document.body.innerText,
  }));
  assert.equal(seen.pwned, undefined);
  assert.equal(seen.bad, 0);
  assert.equal(seen.title, 'Laudo de avaliação — ' + r.summary.board);
  for (const p of PAYLOADS) assert.ok(seen.text.includes(p), 'shown as text: ' + p);
  await view.close();

  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.equal(await page.locator('#sec-compra img, #sec-compra svg:not(.icon), #sec-compra iframe, #sec-compra script').count(), 0);
  assert.deepEqual(log.errors, []);
  assert.deepEqual(log.requests.filter(u => u !== url && !u.startsWith('blob:')), []);
  await page.close();
});

// Owner-chosen short serial numbers once took the buyer's figures out of the
// laudo text; the laudo now reads no personal field, so every figure stays.
test('the laudo keeps every figure whatever the serial numbers and names are, and holds none of them', async () => {
  const r = buyerReport();
  Object.assign(r.board, { status: '', serial: 'QXBOARD', systemSerial: '5', systemUUID: 'QXUUID' });
  r.peripherals.batteries = [{ name: 'BAT', serial: '77', healthPercent: 77 }];
  r.memory.modules = [{ slot: 'A1', capacityBytes: 34359738368, serial: '32' }, { slot: 'A2', capacityBytes: 0, serial: 'GiB' }];
  r.storage.disks = [{ name: 'disk0', model: 'SSD 512', serial: '512', sizeBytes: 512e9, type: 'SSD' }];
  r.summary.memoryTotalBytes = 34359738368;
  r.summary.memoryDetail = '1 × 32 GiB DDR4 2666 MT/s';
  r.summary.storageDetail = 'SSD 512 GB';
  r.summary.battery = '77% de saúde';
  r.summary.batteryDetail = '5 ciclos';
  r.system.hostname = 'QXHOST';
  r.system.user = 'QXHOST\\de';
  r.summary.user = r.system.user;
  r.summary.hostname = 'QXHOST';
  r.network = { interfaces: [{ name: 'Ethernet', mac: 'QX:MAC', ipv4: ['10.9.8.7'] }] };
  r.license.partialKey = 'QXKEY';
  const { page } = await open(ctx, pageOf(r, 'serial'), { init: clipboardSpy });
  const text = await copiedLaudo(page);
  const file = await downloadedLaudo(page);
  for (const t of [text, file.html]) {
    assert.match(t, /32 GiB \(1 × 32 GiB DDR4 2666 MT\/s\)/);
    assert.match(t, /SSD 512 GB/);
    assert.match(t, /77% de saúde \(5 ciclos\)/);
    assert.doesNotMatch(t, /omitido|QX|10\.9\.8\.7/);
  }
  assert.equal(file.name, 'laudo-2026-03-10_0915.html');
  await page.close();
});
