import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { launch, open, render, withData, fixture, largeReport, withPausedClock, SECTION_ORDER, SECTION_TITLES } from './helpers.mjs';

let ctx, full, def;
before(async () => {
  ctx = await launch([], { clock: true });
  full = render(fixture('full.json'), 'full');
  def = render({}, 'default');
});
after(async () => { await ctx.close(); });

const navIds = page => page.$$eval('#nav a', as => as.map(a => a.dataset.sec));
const navTitles = page => page.$$eval('#nav a .t', ts => ts.map(t => t.textContent));
const sectionIds = page => page.$$eval('#content > section', ss => ss.map(s => s.id));

test('the written page has its title, host line, footer and every section in order', async () => {
  const { page, log } = await open(ctx, full);
  assert.equal(await page.title(), 'Inventário de hardware – PC-SALA');
  assert.equal(await page.textContent('.brand-host'), 'PC-SALA');
  assert.match(await page.textContent('.gen'), /^Gerado em \d\d\/\d\d\/\d{4} \d\d:\d\d · quorvex 0\.5\.1$/);
  assert.deepEqual(await navIds(page), SECTION_ORDER);
  assert.deepEqual(await navTitles(page), SECTION_ORDER.map(id => SECTION_TITLES[id]));
  assert.deepEqual(await sectionIds(page), SECTION_ORDER.map(id => 'sec-' + id));
  assert.deepEqual(await page.$$eval('#nav a', as => as.map(a => a.getAttribute('href'))), SECTION_ORDER.map(id => '#sec-' + id));
  // Headings of every section but the summary, which has its own.
  const headings = await page.$$eval('#content > section > h2.sec-h', hs => hs.map(h => h.lastChild.textContent));
  assert.deepEqual(headings, SECTION_ORDER.filter(id => id !== 'resumo').map(id => SECTION_TITLES[id]));
  assert.equal(await page.textContent('#sec-resumo h2'), 'Resumo para orçamento');
  assert.equal(await page.getAttribute('html', 'lang'), 'pt-BR');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('a purchase run lists "Comprar usado" second and scrolls to it', async () => {
  const r = fixture('full.json');
  r.tool.mode = 'usado';
  const { page, log } = await open(ctx, render(r, 'usado'));
  const ids = await navIds(page);
  assert.deepEqual(ids, ['resumo', 'compra', ...SECTION_ORDER.filter(id => id !== 'resumo' && id !== 'compra')]);
  await page.waitForFunction(() => Math.abs(document.getElementById('sec-compra').getBoundingClientRect().top) < 100);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('pages open without script errors for default, empty, partial and large reports', async () => {
  const cases = [
    ['default report', def],
    ['data {}', withData(def, '{}')],
    ['data null', withData(def, 'null')],
    ['wrong shapes', withData(def, JSON.stringify({ system: null, license: 'x', summary: [], notes: null,
      diagnostics: [null, { collector: 'x' }], tool: { mode: 'usado' } }))],
    ['large report', render(largeReport(10000, 2000), 'large')],
  ];
  for (const [name, file] of cases) {
    const { page, log } = await open(ctx, file);
    assert.deepEqual(log.errors, [], name);
    assert.equal(await page.locator('#content > section').count(), 16, name);
    assert.equal(await page.locator('text=erro ao renderizar').count(), 0, name);
    await page.close();
  }
});

// The data the page received: -render analyses the report again, so the
// summary lines are this version's, not the fixture's.
const embedded = page => page.evaluate(() => JSON.parse(document.getElementById('report-data').textContent));
const withDetail = (v, d) => (v || '—') + (d ? ` (${d})` : '');

test('the summary block shows its cards in order with levels and copy texts', async () => {
  const r = fixture('full.json');
  r.peripherals.batteries = [{ name: 'BAT0', chargePercent: 80, designCapacityWh: 50, fullCapacityWh: 40, healthPercent: 80 }];
  const { page } = await open(ctx, render(r, 'summary'));
  const S = (await embedded(page)).summary;
  const cards = await page.$$eval('.scard', cs => cs.map(c => ({
    label: c.querySelector('.scard-label').textContent, value: c.querySelector('.scard-value').textContent,
    detail: c.querySelector('.scard-detail')?.textContent, cls: c.className, copy: c.querySelector('button.copy')?.dataset.copy,
  })));
  const want = [['Processador', S.cpu, S.cpuDetail], ['Memória RAM', '16 GiB', S.memoryDetail], ['Armazenamento', S.storage, S.storageDetail],
    ['Placa de vídeo', S.gpu, S.gpuDetail], ['Equipamento / placa-mãe', S.board, S.boardDetail],
    ['Sistema', S.os, [S.hostname, S.user].filter(Boolean).join(' · ')], ['Licença do Windows', S.license, S.licenseDetail],
    ['Roda o Windows 11?', S.win11, S.win11Detail], ['Bateria', S.battery, S.batteryDetail],
    ['Upgrades possíveis', S.upgrades, S.upgradesDetail], ['Teste de temperatura', S.stress, S.stressDetail],
    ['Programas mais pesados', S.programs, S.programsDetail]].filter(([label, v], i) => i < 6 || v);
  assert.ok(want.length >= 9, 'the analysis fills licence, Windows 11 and battery lines');
  assert.deepEqual(cards.map(c => [c.label, c.value, c.detail || '']), want.map(([l, v, d]) => [l, v || '—', d || '']));
  assert.deepEqual(cards.map(c => c.copy), want.map(([, v, d]) => withDetail(v, d)));
  // Licence level "ok" gets no colour; Windows 11 takes its level's colour.
  const lic = cards.find(c => c.label === 'Licença do Windows');
  assert.doesNotMatch(lic.cls, /lvl/);
  const colour = { ok: 'ok', fix: 'warn', no: 'bad', unknown: 'off' }[S.win11Level];
  assert.equal(cards.find(c => c.label === 'Roda o Windows 11?').cls, 'scard lvl ' + colour);
  await page.close();
});

test('the Sistema section shows the system card, the licence card variants and the ownership card', async () => {
  const base = fixture('full.json');
  const cases = [
    ['activated', base.license, ['Licença do Windows', 'Ativado', 'ok']],
    ['status with firmware key', { ...base.license, status: 'não disponível: sem permissão', detail: 'chave OEM na placa' },
      ['Licença do Windows', 'chave na placa', 'ok']],
    ['status without firmware key', { ...base.license, status: 'não coletado nesta versão', firmwareKey: false }, null],
    ['no status, no state', { ...base.license, status: '', state: '' }, null],
  ];
  for (const [name, license, want] of cases) {
    const { page } = await open(ctx, render({ ...base, license }, 'lic'));
    const cards = page.locator('#sec-sistema .card');
    assert.deepEqual(await cards.evaluateAll(cs => cs.map(c => c.querySelector('h3') ? c.querySelector('h3').firstChild.textContent : '')),
      want ? ['', 'Licença do Windows', 'Vínculos do dono anterior'] : ['', 'Vínculos do dono anterior'], name);
    if (want) {
      const card = cards.nth(1);
      assert.equal(await card.locator('h3').evaluate(h => h.firstChild.textContent), want[0], name);
      assert.equal(await card.locator('.tag').textContent(), want[1], name);
      assert.match(await card.locator('.tag').getAttribute('class'), new RegExp(want[2]), name);
    }
    await page.close();
  }
  const { page } = await open(ctx, full);
  const rows = await page.$$eval('#sec-sistema div.card:nth-of-type(1) tr', trs => trs.map(tr => [tr.cells[0].textContent, tr.cells[1].textContent]));
  const m = new Map(rows);
  assert.equal(rows.length, 13);
  assert.equal(m.get('Sistema operacional'), 'Microsoft Windows 11 Pro 10.0.22631 Build 22631');
  assert.equal(m.get('Virtualização'), 'nenhuma detectada');
  assert.equal(m.get('Processos em execução'), '214');
  assert.equal(await page.getAttribute('#sec-sistema tr:has(td:text-is("Data/hora da coleta")) button.copy', 'data-copy'),
    '2026-03-10T09:15:42-03:00');
  const lic = new Map(await page.$$eval('#sec-sistema div.card:nth-of-type(2) tr', trs => trs.map(tr => [tr.cells[0].textContent, tr.cells[1].textContent])));
  assert.equal(lic.get('Final da chave'), 'XXXXX-XXXXX-XXXXX-XXXXX-3V66T');
  assert.equal(lic.get('Observação'), '—');
  await page.close();
});

test('the Diagnóstico section lists notes, collectors and the tool', async () => {
  const { page } = await open(ctx, full);
  assert.deepEqual(await page.$$eval('#sec-diagnostico .list li', ls => ls.map(l => l.textContent)), fixture('full.json').notes);
  const rows = await page.$$eval('#sec-diagnostico table.grid tbody tr', trs => trs.map(tr => [...tr.cells].slice(0, 3).map(c => c.textContent)));
  assert.deepEqual(rows[3], ['rede', '5 ms', 'erro: tempo esgotado']);
  assert.deepEqual(rows[0], ['sistema', '12 ms', 'ok']);
  await page.close();
  const d = await open(ctx, def);
  assert.equal(await d.page.textContent('#sec-diagnostico .notice'), 'nenhum aviso: todos os coletores rodaram sem erro');
  assert.equal(await d.page.textContent('#sec-diagnostico table.grid tbody'), '—');
  await d.page.close();
});

test('a section whose build throws shows the error notice and the page goes on', async () => {
  const { page } = await open(ctx, full);
  const text = await page.evaluate(() => drawSection({}, { id: 'x', title: 'Teste', icon: '!', build() { throw new Error('quebrou'); } }).textContent);
  assert.equal(text, 'TesteTesteerro ao renderizar: quebrou');
  await page.close();
});

test('the theme switch is remembered under "quorvex-theme" for other report files', async () => {
  const { page } = await open(ctx, full);
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await page.textContent('#btn-theme .lbl'), 'Tema claro');
  await page.click('#btn-theme');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
  assert.equal(await page.textContent('#btn-theme .lbl'), 'Tema escuro');
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvex-theme')), 'light');
  const bg = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  assert.equal(bg, 'rgb(244, 246, 250)');
  await page.close();

  const other = await open(ctx, def);
  assert.equal(await other.page.getAttribute('html', 'data-theme'), 'light');
  assert.equal(await other.page.textContent('#btn-theme .lbl'), 'Tema escuro');
  await other.page.click('#btn-theme');
  assert.equal(await other.page.evaluate(() => localStorage.getItem('quorvex-theme')), 'dark');
  await other.page.close();
});

// Replaces the asynchronous clipboard so the test sees what was copied; mode
// "reject" refuses it, so the page falls back to the copy command.
function clipboardStub(mode) {
  window.__copied = [];
  const writeText = mode === 'reject' ? () => Promise.reject(new Error('negado'))
    : t => { window.__copied.push(['clipboard', t]); return Promise.resolve(); };
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  window.__execResult = true;
  document.execCommand = cmd => {
    const el = document.activeElement;
    window.__copied.push([cmd, el && el.value]);
    return window.__execResult;
  };
}

test('copy buttons copy their value and show "Copiado!" for 1.2 s', async () => {
  const { page } = await open(ctx, full, { init: clipboardStub });
  const btn = page.locator('#sec-sistema tr:has(td:text-is("Nome da máquina")) button.copy');
  await withPausedClock(page, async () => {
    await btn.click();
    await page.waitForSelector('.bubble');
    assert.equal(await page.textContent('.bubble'), 'Copiado!');
    // Above the button, not clipped by its card.
    const [b, r] = await Promise.all([page.locator('.bubble').boundingBox(), btn.boundingBox()]);
    assert.ok(b.y + b.height <= r.y && Math.abs(b.x + b.width / 2 - (r.x + r.width / 2)) < 1, JSON.stringify([b, r]));
    assert.deepEqual(await page.evaluate(() => window.__copied), [['clipboard', 'PC-SALA']]);
    await page.clock.runFor(1199);
    assert.equal(await page.locator('.bubble').count(), 1, 'still shown 1199 ms after the copy');
    await page.clock.runFor(1);
    assert.equal(await page.locator('.bubble').count(), 0, 'gone at 1200 ms');
  });

  await page.click('#btn-copy-summary');
  const [[, summary]] = (await page.evaluate(() => window.__copied)).slice(1);
  const lines = summary.split('\n');
  const S = (await embedded(page)).summary;
  assert.equal(lines[0], 'Inventário: PC-SALA — 10/03/2026, 09:15:42');
  assert.equal(lines[1], 'Processador: ' + withDetail(S.cpu, S.cpuDetail));
  assert.equal(lines[2], 'Memória RAM: ' + withDetail('16 GiB', S.memoryDetail));
  assert.equal(lines.length, 1 + await page.locator('.scard').count());
  assert.equal(await page.locator('.bubble').textContent(), 'Copiado!');
  await page.close();
});

test('copying falls back to the copy command, then to a prompt', async () => {
  const { page, log } = await open(ctx, full, { init: clipboardStub, initArg: 'reject' });
  const btn = page.locator('#sec-sistema tr:has(td:text-is("Host ID")) button.copy');
  await btn.click();
  await page.waitForSelector('.bubble');
  assert.deepEqual(await page.evaluate(() => window.__copied), [['copy', '4c4c4544-0042-3510-8052-b4c04f4e3532']]);
  assert.equal(await page.locator('textarea.copy-area').count(), 0);

  await page.evaluate(() => { window.__execResult = false; });
  await Promise.all([page.waitForEvent('dialog'),
    page.locator('#sec-sistema tr:has(td:text-is("Usuário atual")) button.copy').click()]);
  assert.deepEqual(log.dialogs, [{ type: 'prompt', message: 'Copie o valor:', value: 'PC-SALA\\joão' }]);
  await page.close();
});

test('the JSON download is named after the host and holds the whole report', async () => {
  for (const [file, name] of [[full, 'relatorio-PC-SALA.json'], [def, 'relatorio-maquina.json']]) {
    const { page } = await open(ctx, file);
    const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#btn-json')]);
    assert.equal(dl.suggestedFilename(), name);
    const text = fs.readFileSync(await dl.path(), 'utf8');
    const embedded = await page.evaluate(() => JSON.parse(document.getElementById('report-data').textContent));
    assert.deepEqual(JSON.parse(text), embedded);
    assert.ok(text.startsWith('{\n  "tool": {\n    "name"'), text.slice(0, 40));
    await page.close();
  }
});

test('print, suggestion link and navigation highlight', async () => {
  const { page } = await open(ctx, full, { init: () => { window.print = () => { window.__printed = (window.__printed || 0) + 1; }; } });
  await page.click('#btn-print');
  assert.equal(await page.evaluate(() => window.__printed), 1);

  const href = await page.getAttribute('#lnk-sug', 'href');
  const u = new URL(href);
  assert.equal(u.protocol, 'mailto:');
  assert.equal(u.searchParams.get('subject'), 'Sugestão para o quorvex 0.5.1');
  assert.equal(u.searchParams.get('body'), 'Versão do quorvex: 0.5.1\nSistema: Windows 11 Pro\n\nSugestão ou problema:\n\n');

  await page.waitForSelector('#nav a.active[data-sec="resumo"]');
  await page.evaluate(() => window.scrollTo({ top: document.getElementById('sec-sistema').offsetTop - 72, behavior: 'instant' }));
  await page.waitForSelector('#nav a.active[data-sec="sistema"]');
  assert.equal(await page.locator('#nav a.active').count(), 1);
  await page.close();
});
