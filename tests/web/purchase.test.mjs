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
  assert.deepEqual(await sec.locator('.laudo button').allTextContents(),
    [' Copiar laudo', 'Baixar laudo (HTML)', 'Imprimir / PDF', 'Apagar anotações deste computador']);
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

// Everything the browser keeps for file pages, as any other page would list it.
const stored = page => page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
const notesOf = all => Object.entries(all).filter(([k]) => k.startsWith('quorvex-compra-'));
// The saved state is read after the page is drawn; the saves run in order after each change.
const loaded = page => page.waitForSelector('.gt-list:not([aria-busy])');
const saved = page => page.evaluate(() => notes.queue);
const onButtons = page => page.$$eval('.gt-res.on', bs => bs.map(b => b.dataset.gt + ':' + b.dataset.gtAct));

test('guided results and notes are sealed per page, restored on reopening, and cleared by a second press', async () => {
  const r = buyerReport();
  const file = pageOf(r, 'state');
  const { page, log } = await open(ctx, file, { init: clipboardSpy });
  const btn = (id, act) => page.locator(`.gt-res[data-gt="${id}"][data-gt-act="${act}"]`);
  await btn('tela', 'ok').click();
  await btn('tela', 'ok').click();
  await btn('teclado', 'ok').click();
  await btn('teclado', 'no').click();
  await btn('usb', 'ok').click();
  await page.fill('.test-note[data-gt="teclado"]', 'tecla Ç falha às vezes');
  await page.fill('#laudo-obs', 'Carcaça com riscos.\nDobradiça firme.');
  await saved(page);
  // One value, under a name that says nothing of the computer, holding nothing readable.
  const entries = notesOf(await stored(page));
  assert.equal(entries.length, 1);
  assert.match(entries[0][0], /^quorvex-compra-[0-9a-f]{32}$/);
  const box = JSON.parse(entries[0][1]);
  assert.deepEqual(Object.keys(box), ['v', 'iv', 'data']);
  for (const clue of ['PC-SALA', 'Dell', 'tecla', 'Carcaça', 'teclado', 'usb', 'obs']) assert.ok(!entries[0].join().includes(clue), clue);
  const lines = (await copiedLaudo(page)).split('\n');
  assert.deepEqual(lines.slice(lines.indexOf('Testes guiados')), ['Testes guiados', '- [Não testado] Tela',
    '- [Com defeito] Teclado: tecla Ç falha às vezes', '- [Não testado] Câmera', '- [Não testado] Microfone',
    '- [Não testado] Alto-falantes', '- [Funcionou] Portas USB', '', 'Observações', 'Carcaça com riscos.', 'Dobradiça firme.']);

  await page.reload();
  await loaded(page);
  assert.deepEqual(await onButtons(page), ['teclado:no', 'usb:ok']);
  assert.equal(await page.inputValue('.test-note[data-gt="teclado"]'), 'tecla Ç falha às vezes');
  assert.equal(await page.inputValue('#laudo-obs'), 'Carcaça com riscos.\nDobradiça firme.');
  assert.deepEqual(await page.$$eval('.gt-res[aria-pressed="true"]', bs => bs.length), 2);
  // A new page of the same machine and moment (the program run again on the
  // same data) has notes of its own.
  const again = await open(ctx, pageOf(r, 'again'));
  await loaded(again.page);
  assert.deepEqual(await onButtons(again.page), []);
  await again.page.close();
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('another page finds no readable note; a changed or moved value is refused; plain notes of older pages are sealed', async () => {
  const r = buyerReport();
  const mine = pageOf(r, 'mine'), theirs = pageOf(r, 'theirs');
  const fill = async (file, note) => {
    const { page } = await open(ctx, file);
    await page.click('.gt-res[data-gt="camera"][data-gt-act="ok"]');
    await page.fill('#laudo-obs', note);
    await saved(page);
    const name = await page.evaluate(() => notes.name);
    await page.close();
    return name;
  };
  const myName = await fill(mine, 'vendedor: Zé, tel 99999-0000, preço R$ 1.500');
  const theirName = await fill(theirs, 'outro');

  // Any other file of this browser lists the values and can rewrite them.
  const other = path.join(workDir, 'outra-pagina.html');
  fs.writeFileSync(other, '<!DOCTYPE html><title>x</title><p>x</p>');
  const spy = await ctx.newPage();
  await spy.goto('file://' + other);
  const seen = JSON.stringify(await stored(spy));
  for (const clue of ['PC-SALA', 'vendedor', '99999', '1.500', 'camera', '"ok"']) assert.ok(!seen.includes(clue), clue);

  const reopen = async file => {
    const p = await open(ctx, file);
    await loaded(p.page);
    const state = { on: await onButtons(p.page), obs: await p.page.inputValue('#laudo-obs'),
      warn: await p.page.locator('.gt-warn').allTextContents() };
    assert.deepEqual(p.log.errors, []);
    await p.page.close();
    return state;
  };
  const damaged = ['As anotações guardadas para este relatório foram alteradas fora dele e não puderam ser lidas. ' +
    'Os testes guiados começam de novo.'];
  assert.deepEqual(await reopen(mine), { on: ['camera:ok'], obs: 'vendedor: Zé, tel 99999-0000, preço R$ 1.500', warn: [] });
  const original = await spy.evaluate(n => localStorage.getItem(n), myName);
  const tamper = [
    ['a byte changed', n => { const b = JSON.parse(localStorage.getItem(n)); b.data = (b.data[0] === 'A' ? 'B' : 'A') + b.data.slice(1); localStorage.setItem(n, JSON.stringify(b)); }],
    ['another page\'s value moved in', ([n, from]) => localStorage.setItem(n, localStorage.getItem(from))],
    ['plain notes written in', n => localStorage.setItem(n, '{"tests":{"tela":{"r":"ok","note":""}},"obs":"falso"}')],
  ];
  for (const [name, how] of tamper) {
    await spy.evaluate(([n, v]) => localStorage.setItem(n, v), [myName, original]);
    await spy.evaluate(how, name.startsWith('another') ? [myName, theirName] : myName);
    assert.deepEqual(await reopen(mine), { on: [], obs: '', warn: damaged }, name);
  }

  // Notes an older page kept in plain text under the computer's name and
  // moment: this report's are read and sealed, and the plain copy goes; a
  // damaged or odd one gives what can be read of it.
  const legacy = 'quorvex-compra-PC-SALA-2026-03-10T09:15:42-03:00';
  const cases = [
    ['plain notes', '{"tests":{"teclado":{"r":"no","note":"tecla A"}},"obs":"antigo"}', { on: ['teclado:no'], obs: 'antigo', warn: [] }],
    ['damaged plain notes', '{"tests":[1,2', { on: [], obs: '', warn: [] }],
    ['odd shapes', '{"tests":{"tela":{"r":"<b>","note":7},"__proto__":{"r":"ok"},"usb":{"r":"ok"}},"obs":["x"]}',
      { on: ['usb:ok'], obs: '', warn: [] }],
  ];
  for (const [name, text, want] of cases) {
    const file = pageOf(r, 'legacy');
    await spy.evaluate(([n, v]) => localStorage.setItem(n, v), [legacy, text]);
    const p = await open(ctx, file);
    await loaded(p.page);
    await saved(p.page);
    await p.page.close();
    assert.equal(await spy.evaluate(n => localStorage.getItem(n), legacy), null, name);
    assert.deepEqual(await reopen(file), want, name);
  }
  await spy.close();
});

test('"Apagar anotações deste computador" erases the notes of every report in this browser, once confirmed', async () => {
  const r = buyerReport();
  const first = pageOf(r, 'erase-a'), second = pageOf(r, 'erase-b');
  const { page, log } = await open(ctx, first);
  const old = 'quorvex-compra-PC-VELHO-2025-01-01T10:00:00-03:00';
  await page.evaluate(n => localStorage.setItem(n, '{"obs":"antigo"}'), old);
  const other = await open(ctx, second);
  await other.page.click('.gt-res[data-gt="usb"][data-gt-act="no"]');
  await saved(other.page);
  const names = [old, await other.page.evaluate(() => notes.name)];
  await other.page.close();
  await loaded(page);
  await page.click('.gt-res[data-gt="tela"][data-gt-act="ok"]');
  await page.fill('.test-note[data-gt="tela"]', 'pixel morto');
  await page.click('#btn-theme');
  await saved(page);
  names.push(await page.evaluate(() => notes.name));
  const present = async () => { const all = await stored(page); return names.filter(n => n in all); };
  assert.deepEqual(await present(), names);

  // Refused: nothing goes.
  await page.click('#notes-clear');
  assert.deepEqual(log.dialogs.map(d => [d.type, d.message]), [['confirm', 'Apagar deste computador os resultados dos testes guiados e ' +
    'as observações que o quorvex guardou neste navegador, de todos os relatórios?']]);
  assert.deepEqual(await present(), names);
  assert.deepEqual(await onButtons(page), ['tela:ok']);

  await page.evaluate(() => { window.confirm = () => true; });
  await page.click('#notes-clear');
  await saved(page);
  const left = await stored(page);
  assert.deepEqual(notesOf(left), []);
  assert.ok('quorvex-theme' in left, 'the theme stays');
  assert.deepEqual(await onButtons(page), []);
  assert.equal(await page.inputValue('.test-note[data-gt="tela"]'), '');
  assert.equal(await page.textContent('#live'), 'Anotações apagadas.');
  // Marking again after erasing is kept as usual.
  await page.click('.gt-res[data-gt="som"][data-gt-act="ok"]');
  await page.reload();
  await loaded(page);
  assert.deepEqual(await onButtons(page), ['som:ok']);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('without storage, without a key in the page or without Web Crypto, the page works and remembers nothing', async () => {
  const block = () => {
    const deny = () => { throw new DOMException('negado', 'SecurityError'); };
    Object.defineProperty(window, 'localStorage', { get: deny, configurable: true });
  };
  const noCrypto = () => { Object.defineProperty(Crypto.prototype, 'subtle', { get: () => undefined, configurable: true }); };
  const cases = [
    ['storage refused', pageOf(buyerReport(), 'nostore'), block],
    ['page without a key', withData(base, JSON.stringify(buyerReport()).replace(/[<>&]/g, c => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0')),
      'nokey', { key: null }), null],
    ['no Web Crypto', pageOf(buyerReport(), 'nocrypto'), noCrypto],
  ];
  for (const [name, file, init] of cases) {
    const { page, log } = await open(ctx, file, { init });
    await page.click('.gt-res[data-gt="tela"][data-gt-act="ok"]');
    await page.fill('#laudo-obs', 'x');
    assert.equal(await page.locator('.gt-res.on').count(), 1, name);
    await saved(page);
    await page.reload();
    await loaded(page);
    assert.equal(await page.locator('.gt-res.on').count(), 0, name);
    assert.deepEqual(log.errors, [], name);
    await page.close();
  }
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
