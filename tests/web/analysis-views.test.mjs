import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, render, withData, fixture } from './helpers.mjs';
import { cardsOf, byTitle, rowsOf } from './cards.mjs';

let ctx, base;
before(async () => {
  ctx = await launch();
  base = render(fixture('complete.json'), 'base');
});
after(async () => { await ctx.close(); });

// The program analyses a report again when it renders it; data it would
// rewrite (verdicts, upgrade items) goes into the page as it stands.
async function openData(r, name) {
  const o = await open(ctx, withData(base, JSON.stringify(r), name));
  assert.deepEqual(o.log.errors, [], name);
  return o.page;
}
async function openReport(r, name) {
  const o = await open(ctx, render(r, name));
  assert.deepEqual(o.log.errors, [], name);
  return o.page;
}

test('Windows 11: the checks card, or the notice for reports of older versions', async () => {
  const page = await openReport(fixture('complete.json'), 'w11');
  const R = await page.evaluate(() => JSON.parse(document.getElementById('report-data').textContent));
  const card = page.locator('#sec-windows11 .card-checks');
  assert.equal(await card.locator('h3').textContent(), 'Este PC roda o Windows 11?');
  assert.equal(await card.locator('.verdict b').textContent(), R.windows11.verdict);
  assert.equal(await card.locator('.check').count(), R.windows11.checks.length);
  assert.match(await card.locator('.check-need').first().textContent(), /^Exige: /);
  await page.close();

  const r = fixture('complete.json');
  r.windows11 = { level: '', verdict: '', summary: '', current: '', checks: [], notes: [] };
  const old = await openData(r, 'w11old');
  assert.deepEqual((await cardsOf(old, 'windows11')).map(c => c.text),
    ['análise não disponível neste relatório (gerado por uma versão anterior do quorvex)']);
  await old.close();
});

test('Upgrades: item cards with facts, one "Recomendações", safe links; slots and the analysis data', async () => {
  const r = fixture('complete.json');
  r.upgrades.items = [{ area: 'Memória RAM', verdict: 'dá para ampliar', level: 'ok', summary: 'Há 2 slots livres.',
    facts: [{ label: 'Instalada', value: '32 GiB' }, { label: 'Máximo', value: '' }],
    advice: ['Use pares iguais.', 'Prefira 3200 MT/s.', 'Confira a tensão.'],
    links: [{ label: 'Manual da placa', url: 'https://exemplo.com.br/manual' }, { label: 'Truque', url: 'javascript:alert(1)' }] },
  { area: 'Processador', verdict: 'qualquer coisa', level: 'estranho', summary: '', facts: [], advice: [], links: [] }];
  r.upgrades.nvmeControllers = -1;
  const page = await openData(r, 'upg');
  const cards = await cardsOf(page, 'upgrades');
  const mem = byTitle(cards, 'Memória RAM');
  assert.deepEqual([mem.tag, mem.tagCls], ['dá para ampliar', 'ok']);
  assert.deepEqual(mem.rows, [['Conclusão', 'Há 2 slots livres.'], ['Instalada', '32 GiB'], ['Máximo', '—'],
    ['Recomendações', 'Use pares iguais.'], ['', 'Prefira 3200 MT/s.'], ['', 'Confira a tensão.'],
    ['Consultar', 'Manual da placa'], ['Consultar', 'Truque']]);
  assert.deepEqual(mem.copies.slice(-2), ['https://exemplo.com.br/manual', 'javascript:alert(1)']);
  const links = await page.$$eval('#sec-upgrades a', as => as.map(a => [a.textContent, a.getAttribute('href'), a.target, a.rel]));
  assert.deepEqual(links, [['Manual da placa', 'https://exemplo.com.br/manual', '_blank', 'noopener noreferrer']]);
  assert.equal(byTitle(cards, 'Processador').tagCls, 'off');
  assert.equal(await page.textContent('#sec-upgrades .disclaimer'), r.upgrades.disclaimer);

  assert.deepEqual(byTitle(cards, 'Slots de expansão (informados pelo firmware)').rows,
    [['PCIEX16_1', 'PCIe x16', 'PCI Express 3.0 · elétrico x16', 'em uso'], ['PCIEX1_1', 'PCIe x1', 'PCI Express 3.0 · elétrico x1', 'livre'],
      ['M.2_1', 'M.2 (SSD)', 'M.2 Socket 3', 'em uso']]);
  const data = rowsOf(byTitle(cards, 'Dados usados na análise'));
  assert.equal(data.get('Chipset'), 'Q470 (ID PCI do controlador LPC)');
  assert.equal(data.get('Controladoras NVMe'), '—');
  await page.close();

  Object.assign(r.upgrades, { nvmeControllers: 0, slots: null, slotsStatus: '', sataControllers: [] });
  r.board.chipset = '';
  const p2 = await openData(r, 'upg2');
  const c2 = await cardsOf(p2, 'upgrades');
  assert.equal(byTitle(c2, 'Slots de expansão').text, 'o firmware não informou slots');
  const d2 = rowsOf(byTitle(c2, 'Dados usados na análise'));
  assert.deepEqual([d2.get('Controladoras NVMe'), d2.get('Chipset'), d2.get('Controladoras SATA/RAID')], ['0', 'não identificado', 'nenhuma']);
  await p2.close();
});

// A test run of the given length with the given samples, as the program writes it.
function stressReport(seconds, samples, more = {}) {
  const r = fixture('complete.json');
  Object.assign(r.stress, { status: '', seconds, threads: 12, samples, ...more });
  return r;
}
const rampSamples = (withTemp = true) => Array.from({ length: 36 }, (_, i) => {
  const t = -6 + 2 * i;
  return { t, c: withTemp ? (t > 0 ? 60 + t / 4 : 41) : 0, mhz: t > 0 ? 4000 : 900 };
});

test('temperature test: titles, result rows, and the notice when no test ran', async () => {
  const page = await openReport(stressReport(60.4, rampSamples()), 'st60');
  const cards = await cardsOf(page, 'cpu');
  assert.equal(cards[1].title, 'Teste de temperatura — 1 minuto em carga total');
  const res = byTitle(cards, 'Resultado do teste de temperatura');
  const R = await page.evaluate(() => JSON.parse(document.getElementById('report-data').textContent).stress);
  assert.equal(res.tag, R.verdict);
  const m = rowsOf(res);
  assert.equal(m.get('Temperatura parado'), '41 °C');
  assert.equal(m.get('Carga'), '60,4 s com 12 threads em uso total');
  assert.equal(m.get('Frequência máxima em carga'), '4 GHz');
  assert.match(m.get('Frequência nos últimos 15 s'), /^4 GHz \(base 2,9 GHz\)$/);
  assert.equal(m.get('Origem'), 'temperatura: MSAcpi_ThermalZoneTemperature · frequência: contador Processor Information');
  const findings = res.rows.slice(res.rows.findIndex(r => r[0] === 'O que o teste mostrou'), -1);
  assert.equal(findings.length, R.findings.length);
  assert.ok(findings.slice(1).every(r => r[0] === ''));
  await page.close();

  const p90 = await openReport(stressReport(90, rampSamples()), 'st90');
  assert.equal((await cardsOf(p90, 'cpu'))[1].title, 'Teste de temperatura — 90 s em carga total');
  await p90.close();

  const cases = [
    ['not asked', { status: 'não solicitado' }, /^Não foi feito nesta auditoria\. Para fazer, rode o quorvex de novo e escolha "Vou comprar este computador" \(ou use quorvex -temperatura\)\./],
    ['failed', { status: 'interrompido pelo usuário' }, /^interrompido pelo usuário$/],
  ];
  for (const [name, st, want] of cases) {
    const r = fixture('complete.json');
    Object.assign(r.stress, st);
    const p = await openReport(r, 'st');
    const titles = (await cardsOf(p, 'cpu')).map(c => c.title);
    assert.ok(!titles.some(t => t.startsWith('Teste de temperatura —')), name);
    // "CPU" draws the cards only after a test; the purchase section shows the notice they give otherwise.
    const notice = await p.evaluate(() => stressCards(JSON.parse(document.getElementById('report-data').textContent)));
    assert.equal(notice.length, 1, name);
    assert.deepEqual([notice[0].kind, notice[0].title], ['notice', 'Teste de temperatura'], name);
    assert.match('' + notice[0].text, want, name);
    await p.close();
  }
});

test('temperature chart: scales, labels, lines and legend', async () => {
  // Two load samples at the corners of the scales, one sample before the load.
  const samples = [{ t: -10, c: 20, mhz: 0 }, { t: 0, c: 62.5, mhz: 1000 }, { t: 30, c: 105, mhz: 2000 }];
  const page = await openReport(stressReport(30, samples), 'chart');
  const chart = await page.$eval('#sec-cpu svg.chart', s => ({
    viewBox: s.getAttribute('viewBox'), role: s.getAttribute('role'), label: s.getAttribute('aria-label'),
    texts: [...s.querySelectorAll('text')].map(t => t.textContent),
    lines: [...s.querySelectorAll('polyline')].map(p => [p.getAttribute('class'), p.getAttribute('points')]),
    start: s.querySelector('.ch-start')?.getAttribute('x1'),
  }));
  assert.equal(chart.viewBox, '0 0 600 210');
  assert.deepEqual([chart.role, chart.label], ['img', 'Temperatura e frequência durante o teste']);
  // x: 40 + (t + 10) / 40 × 514; temperature y: 12 + (1 − (c − 20) / 85) × 172; frequency y over 2200 MHz.
  assert.deepEqual(chart.lines, [['ch-temp', '40,184 168.5,98 554,12'], ['ch-freq', '168.5,105.8 554,27.6']]);
  assert.equal(chart.start, '168.5');
  assert.deepEqual(chart.texts, ['40 °C', '60 °C', '80 °C', '100 °C', '0,5 GHz', '1 GHz', '1,5 GHz', '2 GHz', 'início da carga',
    '0 s', '15 s', '30 s']);
  assert.equal(await page.textContent('#sec-cpu .ch-legend'), 'temperatura do processadorfrequência média');
  await page.close();

  const noTemp = await openReport(stressReport(90, rampSamples(false)), 'chartnotemp');
  const c2 = await noTemp.$eval('#sec-cpu svg.chart', s => ({
    lines: [...s.querySelectorAll('polyline')].map(p => p.getAttribute('class')),
    celsius: [...s.querySelectorAll('text')].filter(t => t.textContent.includes('°C')).length,
  }));
  assert.deepEqual(c2, { lines: ['ch-freq'], celsius: 0 });
  assert.equal(await noTemp.textContent('#sec-cpu .ch-legend'), 'frequência média');
  const R = await noTemp.evaluate(() => JSON.parse(document.getElementById('report-data').textContent).stress);
  assert.ok(R.tempStatus);
  assert.equal(rowsOf(byTitle(await cardsOf(noTemp, 'cpu'), 'Resultado do teste de temperatura')).get('Temperatura máxima em carga'), R.tempStatus);
  await noTemp.close();

  const one = await openReport(stressReport(60, [{ t: 2, c: 50, mhz: 3000 }]), 'chartone');
  assert.equal(await one.locator('#sec-cpu .card-html').count(), 1);
  assert.equal(await one.locator('#sec-cpu .card-html svg').count(), 0);
  await one.close();
});

test('Espaço em disco: notices, hints, volume cards and the biggest folders', async () => {
  const page = await openReport(fixture('complete.json'), 'folders');
  // The folder maps have tests of their own; here only where they stand.
  const all = await cardsOf(page, 'pastas');
  assert.deepEqual(all.map(c => c.title).slice(2, 5), ['Volume C:\\ — SSD', 'Mapa das pastas de C:\\ (clique para entrar numa pasta)', 'Maiores pastas de C:\\']);
  const cards = all.filter(c => !c.title.startsWith('Mapa das pastas'));
  assert.deepEqual(cards.map(c => c.title), ['Análise incompleta',
    'Dá para liberar — 5 GB em pastas que costumam acumular sobras', 'Volume C:\\ — SSD', 'Maiores pastas de C:\\', 'Volume D:\\ — HD']);
  assert.deepEqual(cards[1].num, [2]);
  const c = rowsOf(cards[2]);
  assert.equal(c.get('Usado (segundo o sistema)'), '210 GB');
  assert.equal(c.get('Encontrado nas pastas'), '204 GB em 412.000 arquivos e 98.000 pastas');
  assert.equal(c.get('Não encontrado'), '6 GB — pastas sem permissão de leitura, arquivos do sistema ou espaço reservado (37 pastas não puderam ser abertas; rode como Administrador ou com sudo para incluí-las)');
  assert.equal(c.get('Observação'), '—');
  // 0,9 GB not found on D: is not worth a line.
  assert.equal(rowsOf(cards[4]).get('Não encontrado'), '—');
  // Three levels in pre-order, never the loose-files or smaller-folders nodes.
  assert.deepEqual(cards[3].rows.map(r => r[0]), ['C:\\Users', 'C:\\Users\\joão', 'C:\\Users\\joão\\AppData', 'C:\\Users\\joão\\Videos',
    'C:\\Windows', 'C:\\Windows\\WinSxS', 'C:\\Program Files']);
  assert.deepEqual(cards[3].rows[0], ['C:\\Users', '120 GB', '200.000']);
  assert.deepEqual(cards[3].num, [1, 2]);
  await page.close();

  // Two roots on one device, written with slashes, and a wide tree.
  const r = fixture('complete.json');
  const wide = { n: '/', s: 1e12, f: 100, c: Array.from({ length: 50 }, (_, i) => ({ n: 'd' + i, s: 1e9, f: 1 })) };
  r.folders = { status: '', partial: false, partialReason: '', durationSeconds: 1, hints: [], note: '',
    roots: [{ path: '/', device: '/dev/sda2', fstype: 'ext4', media: '', usedBytes: 5e11, totalBytes: 0, scannedBytes: 1, files: 1, dirs: 1, unreadable: 0, unscannedBytes: 0, tree: wide },
      { path: '/home', device: '/dev/sda2', fstype: 'ext4', media: 'SSD', usedBytes: 5e11, totalBytes: 1e12, scannedBytes: 1, files: 1, dirs: 1, unreadable: 0, unscannedBytes: 0,
        tree: { n: '/home', s: 1, f: 1, c: [{ n: 'ana', s: 1, f: 1 }] } }] };
  const p2 = await openReport(r, 'folders2');
  const c2 = (await cardsOf(p2, 'pastas')).filter(c => !c.title.startsWith('Mapa das pastas'));
  assert.deepEqual(c2.map(c => [c.title, c.tag]), [['Volume /', null], ['Maiores pastas de /', null], ['Volume /home — SSD', 'SSD'], ['Maiores pastas de /home', null]]);
  assert.equal(rowsOf(c2[0]).get('Observação'), 'divide o mesmo volume com /home: o espaço usado acima é do conjunto');
  assert.equal(rowsOf(c2[2]).get('Observação'), 'divide o mesmo volume com /: o espaço usado acima é do conjunto');
  assert.equal(await p2.locator('#sec-pastas .card').first().locator('.meter').count(), 0, 'no meter without a total');
  assert.equal(c2[1].rows.length, 40);
  assert.equal(c2[1].rows[0][0], '/d0');
  assert.deepEqual(c2[3].rows.map(r => r[0]), ['/home/ana']);
  await p2.close();

  for (const [status, want] of [['não solicitada', /^Não foi pedida nesta auditoria\. Para incluir, rode o quorvex de novo e escolha "Inventário \+ pastas" \(ou use quorvex -pastas\)\. Ela mostra só pastas, nunca nomes de arquivos\.$/],
    ['sem discos locais', /^sem discos locais$/]]) {
    const x = fixture('complete.json');
    x.folders.status = status;
    const p = await openReport(x, 'nofolders');
    const c3 = await cardsOf(p, 'pastas');
    assert.deepEqual(c3.map(c => c.title), ['Análise das pastas'], status);
    assert.match(c3[0].text, want);
    await p.close();
  }
});
