import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, open, render, fixture, DATA, SECTION_ORDER } from './helpers.mjs';
import { cardsOf, byTitle, rowsOf } from './cards.mjs';

let ctx, complete;
before(async () => {
  ctx = await launch();
  complete = await open(ctx, render(fixture('complete.json'), 'complete'));
});
after(async () => { await ctx.close(); });

async function openReport(r, name) {
  const o = await open(ctx, render(r, name));
  assert.deepEqual(o.log.errors, [], name);
  return o.page;
}

test('every fixture report opens with every section drawn and no page error', async () => {
  const dirs = [DATA, path.resolve(DATA, '../analysis')];
  const files = dirs.flatMap(d => fs.readdirSync(d).filter(f => f.endsWith('.json')).map(f => path.join(d, f)));
  assert.ok(files.length >= 8, files.join(' '));
  for (const f of files) {
    const { page, log } = await open(ctx, render(fs.readFileSync(f, 'utf8'), path.basename(f, '.json')));
    assert.deepEqual(log.errors, [], f);
    assert.equal(await page.locator('text=erro ao renderizar').count(), 0, f);
    // Every section but the summary and the purchase section shows at least one card.
    const empty = await page.$$eval('#content > section', ss => ss.filter(s => !s.querySelector('.card')).map(s => s.dataset.sec));
    assert.deepEqual(empty.filter(id => id !== 'resumo' && id !== 'compra'), [], f);
    await page.close();
  }
  assert.equal(SECTION_ORDER.length, 16);
});

test('CPU: facts with raw MHz copies, per-core bars, and no bars card without per-core usage', async () => {
  const cards = await cardsOf(complete.page, 'cpu');
  const facts = cards[0];
  const m = rowsOf(facts);
  assert.equal(m.get('Família / Modelo / Stepping'), '6 / 165 / 3');
  assert.equal(m.get('Frequência base'), '2,9 GHz');
  assert.equal(facts.copies[facts.rows.findIndex(r => r[0] === 'Frequência base')], '2904 MHz');
  assert.equal(m.get('Cache L1'), '384 KiB no total (6 instâncias)');
  assert.equal(m.get('Cache L3'), '12 MiB');
  assert.equal(m.get('Uso atual'), '8,4 %');
  assert.equal(m.get('Instruções / flags (3)'), 'sse4_2 avx2 aes');
  const perCore = await complete.page.$$eval('#sec-cpu .bar-item', bs => bs.map(b => b.textContent));
  assert.equal(perCore.length, 12);
  assert.equal(perCore[0], 'CPU 010 % · 2,9 GHz');

  const r = fixture('complete.json');
  r.cpu.usagePerCore = [];
  r.cpu.stepping = 0;
  r.cpu.family = '';
  const page = await openReport(r, 'nocores');
  const titles = (await cardsOf(page, 'cpu')).map(c => c.title);
  assert.ok(!titles.includes('Uso por núcleo lógico'), titles.join('|'));
  // A stepping of 0 is a value; an empty family is not.
  assert.equal(rowsOf((await cardsOf(page, 'cpu'))[0]).get('Família / Modelo / Stepping'), '165 / 0');
  await page.close();
});

test('program-usage cards: details, the 0,1 % floor of the average, the foot and the status notice', async () => {
  const r = fixture('complete.json');
  r.system.uptimeSeconds = 3600;
  r.cpu.logicalCores = 8;
  const page = await openReport(r, 'usage');
  const panes = await page.$$eval('#sec-cpu .card-duo .pane', ps => ps.map(p => ({
    head: p.querySelector('.pane-h').textContent,
    items: [...p.querySelectorAll('li')].map(li => [li.querySelector('.duo-name').textContent, li.querySelector('.duo-txt').textContent,
      li.querySelector('.duo-sub')?.textContent, li.title]),
  })));
  assert.equal(panes[0].head, 'Durante a auditoriaamostra de 2 s');
  assert.equal(panes[1].head, 'Desde que o sistema ligouligado desde 2026-03-09 07:12:30');
  assert.deepEqual(panes[0].items[0], ['Google Chrome', '12,4 %',
    '23 processos · joão · C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe',
    '23 processos · joão · C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe']);
  // 5400 s over 3600 s on 8 processors is 18,75 %; 3,6 s is 0,0125 %, shown as 0,1 %.
  assert.deepEqual(panes[1].items.map(i => [i[1], i[2]]), [
    ['1 h 30 min', 'média de 18,8 % da CPU · 23 processos · joão · google chrome.exe'],
    ['4 s', 'média de 0,1 % da CPU · 1 processo · joão · explorer.exe']]);
  const foot = await page.textContent('#sec-cpu .card-duo .foot');
  assert.match(foot, /^214 processos analisados · 12 sem permissão para ler o uso \(rode como Administrador ou com sudo para ver todos\) · % = parte/);
  const mem = await page.$$eval('#sec-memoria .card-duo li .duo-sub', s => s.map(x => x.textContent));
  assert.ok(mem.includes('agora 2 GiB · 23 processos · joão · google chrome.exe'), mem.join('|'));
  const gpu = await page.$$eval('#sec-gpu .card-duo .duo-txt', s => s.map(x => x.textContent));
  assert.deepEqual(gpu, ['4,5 % · 256 MiB', '0 %', '10 min']);
  await page.close();

  r.processes.status = 'sem permissão para listar os processos';
  const notOk = await openReport(r, 'nousage');
  for (const [sec, what] of [['cpu', 'o processador'], ['memoria', 'a memória'], ['gpu', 'o vídeo']]) {
    const card = byTitle(await cardsOf(notOk, sec), 'Programas que mais usam ' + what);
    assert.equal(card.kind, 'notice', sec);
    assert.equal(card.text, 'sem permissão para listar os processos', sec);
  }
  await notOk.close();
});

test('Memória RAM: overview, modules and empty slots numbered by position', async () => {
  const cards = await cardsOf(complete.page, 'memoria');
  const over = byTitle(cards, 'Visão geral');
  const m = rowsOf(over);
  assert.equal(m.get('Total instalada'), '32 GiB');
  assert.equal(over.copies[0], '34359738368 bytes');
  assert.equal(m.get('Em uso'), '7 GiB (43,8 %)');
  assert.equal(m.get('Swap / arquivo de paginação'), '100 MiB usado de 2,4 GiB');
  assert.equal(m.get('Slots de memória'), '4 em uso de 6 (2 livre)');
  const mods = cards.filter(c => /^(Módulo|Slot) /.test(c.title));
  assert.deepEqual(mods.map(c => [c.title, c.tag, c.tagCls]), [
    ['Módulo 1 — DIMM1', '8 GiB', 'ok'], ['Módulo 2 — DIMM2', '8 GiB', 'ok'], ['Módulo 3 — DIMM3', '8 GiB', 'ok'],
    ['Módulo 4 — DIMM4', '8 GiB', 'ok'], ['Slot 5 — DIMM5', 'vazio', 'off'], ['Slot 6 — DIMM6', 'vazio', 'off']]);
  assert.deepEqual(mods[4].rows, [['Slot', 'DIMM5'], ['Banco', 'BANK 4'], ['Situação', 'vazio (disponível para upgrade)']]);
  const mod = rowsOf(mods[0]);
  assert.equal(mod.get('Velocidade configurada'), '2933 MT/s');
  assert.equal(mod.get('Tensão'), '1,2 V');

  const r = fixture('complete.json');
  Object.assign(r.memory, { modules: [], modulesStatus: 'sem permissão para ler o SMBIOS', slotsTotal: 2, slotsUsed: 2, swapTotalBytes: 0 });
  const page = await openReport(r, 'nomods');
  const c2 = await cardsOf(page, 'memoria');
  assert.equal(byTitle(c2, 'Módulos / slots físicos').text, 'sem permissão para ler o SMBIOS');
  assert.equal(rowsOf(byTitle(c2, 'Visão geral')).get('Slots de memória'), '2 em uso de 2 (nenhum livre)');
  assert.equal(rowsOf(byTitle(c2, 'Visão geral')).get('Swap / arquivo de paginação'), 'nenhum');
  await page.close();
});

test('Armazenamento: disk cards, wear copy, partitions, and the three SATA-port cases', async () => {
  const cards = await cardsOf(complete.page, 'armazenamento');
  const ssd = byTitle(cards, 'KINGSTON SNV2S500G — 500,1 GB');
  assert.equal(ssd.tag, 'SSD');
  const m = rowsOf(ssd);
  assert.equal(m.get('Capacidade'), '500,1 GB (465,8 GiB)');
  assert.equal(m.get('Desgaste (SSD)'), '3 % da vida útil usada');
  assert.equal(ssd.copies[ssd.rows.findIndex(r => r[0] === 'Desgaste (SSD)')], '3 % usado');
  const hdd = rowsOf(byTitle(cards, 'ST1000DM010-2EP102 — 1 TB'));
  assert.equal(hdd.get('Desgaste (SSD)'), '—', 'no wear reading');
  assert.equal(hdd.get('Saúde (SMART)'), 'OK');
  assert.equal(hdd.get('Horas ligado'), '21.890 h');
  const parts = byTitle(cards, 'Partições / volumes montados');
  assert.deepEqual(parts.num, [3, 4, 5, 6]);
  assert.deepEqual(parts.rows[0], ['C:', 'C:', 'NTFS', '464,7 GiB', '195,6 GiB', '269,2 GiB', '42,1 %']);

  const ports = byTitle(cards, 'Portas SATA — 3 na controladora, 2 livres');
  assert.deepEqual(ports.rows[1], ['1', 'livre', '—', '—', '6 Gb/s', '—']);
  assert.equal(byTitle(cards, 'Conectores SATA na placa').text,
    'O firmware lista 2 conector(es) SATA na placa: SATA1, SATA2. Como a controladora tem 3 portas, parte delas não tem conector soldado na placa.');

  const base = fixture('complete.json');
  const cases = [
    ['one free port', { sataPorts: base.upgrades.sataPorts.slice(0, 2), sataConnectors: [] },
      c => assert.ok(byTitle(c, 'Portas SATA — 2 na controladora, 1 livre') && !byTitle(c, 'Conectores SATA na placa'))],
    ['connectors only', { sataPorts: [] }, c => assert.equal(byTitle(c, 'Conectores SATA na placa').text,
      'O firmware lista 2 conector(es) SATA: SATA1, SATA2. A controladora não informou quais estão em uso; compare com os discos SATA acima.')],
    ['controller only, RAID', { sataPorts: [], sataConnectors: [], raidMode: true }, c => assert.equal(byTitle(c, 'Portas SATA').text,
      'Há controladora SATA, mas ela não informou quantas portas tem (modo RAID/RST). Confira no manual da placa.')],
    ['no controller', { sataPorts: [], sataConnectors: null, sataController: false },
      c => assert.ok(!c.some(x => /SATA/.test(x.title)), c.map(x => x.title).join('|'))],
  ];
  for (const [name, up, check] of cases) {
    const r = fixture('complete.json');
    Object.assign(r.upgrades, up);
    const page = await openReport(r, 'sata');
    check(await cardsOf(page, 'armazenamento'));
    const board = rowsOf(byTitle(await cardsOf(page, 'placa-mae'), 'Placa-mãe')).get('Portas SATA');
    assert.equal(board, {
      'one free port': '2 na controladora (1 em uso, 1 livre) — detalhes em Armazenamento',
      'connectors only': '2 conector(es) na placa: SATA1, SATA2',
      'controller only, RAID': 'controladora presente, quantidade não informada',
      'no controller': 'nenhuma controladora SATA' }[name], name);
    await page.close();
  }

  const r = fixture('complete.json');
  r.storage = { disks: null, disksStatus: 'falha ao consultar WMI', partitions: [] };
  const page = await openReport(r, 'nodisks');
  const c2 = await cardsOf(page, 'armazenamento');
  assert.equal(byTitle(c2, 'Discos físicos').text, 'falha ao consultar WMI');
  assert.deepEqual(byTitle(c2, 'Partições / volumes montados').rows, [['—']]);
  await page.close();
});

test('Placa-mãe / BIOS and GPU cards', async () => {
  const board = await cardsOf(complete.page, 'placa-mae');
  assert.deepEqual(board.map(c => c.title), ['Equipamento', 'Placa-mãe', 'BIOS / UEFI']);
  assert.equal(rowsOf(board[1]).get('Portas SATA'), '3 na controladora (1 em uso, 2 livres) — detalhes em Armazenamento');
  assert.equal(rowsOf(board[0]).get('Versão'), '—');

  const gpu = await cardsOf(complete.page, 'gpu');
  assert.deepEqual(gpu.map(c => [c.title, c.tag]), [['GPU 1 — Intel(R) UHD Graphics 630', 'integrada'],
    ['GPU 2 — NVIDIA GeForce GTX 1650', '4 GiB'], ['Programas que mais usam o vídeo', null]]);
  const [igpu, dgpu] = [rowsOf(gpu[0]), rowsOf(gpu[1])];
  assert.deepEqual([igpu.get('Tipo'), igpu.get('Memória de vídeo'), igpu.get('Saída principal (boot)')],
    ['integrada', 'memória compartilhada com o sistema', 'sim']);
  assert.deepEqual([dgpu.get('Tipo'), dgpu.get('Memória de vídeo'), dgpu.get('Saída principal (boot)')], ['dedicada', '4 GiB', '—']);

  const page = await openReport(fixture('full.json'), 'oldboard');
  assert.deepEqual((await cardsOf(page, 'placa-mae')).map(c => [c.kind, c.text]), [['notice', 'não coletado nesta versão']]);
  assert.deepEqual((await cardsOf(page, 'gpu')).map(c => c.title), ['Placa de vídeo', 'Programas que mais usam o vídeo']);
  await page.close();
});

test('Rede: link state words and colours, speed units, one address per line', async () => {
  const cards = await cardsOf(complete.page, 'rede');
  assert.deepEqual(cards.map(c => [c.title, c.tag, c.tagCls]), [
    ['Ethernet · Ethernet', 'conectada', 'ok'], ['Wi-Fi · Wi-Fi', 'sem cabo/sinal', 'off'], ['Bluetooth', 'desativada', 'off']]);
  const eth = rowsOf(cards[0]);
  assert.equal(eth.get('Velocidade'), '1 Gb/s');
  assert.equal(eth.get('IPv6'), 'fe80::1c2d:3e4f:5a6b:7c8d/64\n2804:14c:1:2::15/64');
  assert.equal(eth.get('Flags'), 'up, broadcast, multicast');
  assert.equal(rowsOf(cards[1]).get('Velocidade'), '—');
  assert.equal(rowsOf(cards[2]).get('Velocidade'), '3 Mb/s');
  // The two addresses are drawn on two lines.
  assert.equal(await complete.page.$eval('#sec-rede .card tr:nth-child(7) td.v', td => getComputedStyle(td).whiteSpace), 'pre-line');
});

test('Programas instalados: dates turned around, empty columns dropped, size right-aligned', async () => {
  const grid = byTitle(await cardsOf(complete.page, 'instalados'), 'Programas instalados (3)');
  assert.deepEqual(grid.columns, ['Programa', 'Versão', 'Editor / pacote', 'Instalado em', 'Tamanho', 'Para']);
  assert.deepEqual(grid.num, [4]);
  assert.deepEqual(grid.rows[0], ['Google Chrome', '122.0.6261.112', 'Google LLC', '01/02/2026', '412 MB', 'todos']);
  assert.deepEqual(grid.rows[2], ['LibreOffice 24.2', '24.2.1.2', 'The Document Foundation', '20/11/2025', '—', 'usuário atual']);
  assert.equal(byTitle(await cardsOf(complete.page, 'instalados'), 'Sobre a lista').text,
    'programas da Microsoft Store não aparecem nesta lista Origem: registro (Uninstall).');

  const r = fixture('complete.json');
  r.software.programs = r.software.programs.map(p => ({ ...p, installDate: '', sizeBytes: 0 }));
  r.software.note = '';
  const page = await openReport(r, 'cols');
  const g2 = byTitle(await cardsOf(page, 'instalados'), 'Programas instalados (3)');
  assert.deepEqual(g2.columns, ['Programa', 'Versão', 'Editor / pacote', 'Para']);
  assert.deepEqual(g2.num, []);
  assert.deepEqual(g2.rows[1], ['7-Zip 23.01 (x64)', '23.01', 'Igor Pavlov', 'todos']);
  await page.close();

  r.software = { status: 'não coletado nesta versão', programs: null, source: '', note: '' };
  const old = await openReport(r, 'oldsw');
  assert.deepEqual((await cardsOf(old, 'instalados')).map(c => c.text),
    ['não coletado: relatório gerado por uma versão anterior do quorvex']);
  await old.close();
});

test('Usuários: normal and system grids with their remarks', async () => {
  const cards = await cardsOf(complete.page, 'usuarios');
  assert.deepEqual(cards.map(c => c.title), ['Contas de usuário (4)', 'Contas de sistema com perfil (1)']);
  assert.deepEqual(cards[0].rows.map(r => [r[0], r[6]]), [['joão', 'usuário atual'], ['maria', 'conta removida (só a pasta restou)'],
    ['visita', 'pasta home não existe'], ['admin', 'sem permissão para ler a home']]);
  assert.equal(cards[1].rows[0][6], '—');

  const r = fixture('complete.json');
  r.users = { accounts: [r.users.accounts[4]], status: 'lista parcial: sem permissão' };
  const page = await openReport(r, 'users');
  assert.deepEqual((await cardsOf(page, 'usuarios')).map(c => [c.title, c.rows ? c.rows.length : c.text]),
    [['Contas', 'lista parcial: sem permissão'], ['Contas de usuário (0)', 1], ['Contas de sistema com perfil (1)', 1]]);
  await page.close();
});

test('Periféricos: monitor and battery cards, wear meter, and the notices', async () => {
  const cards = await cardsOf(complete.page, 'perifericos');
  assert.deepEqual(cards.map(c => [c.title, c.tag]), [['Monitor 1 — DELL P2419H', 'externo'], ['Bateria 1 — DELL 7FHHV', '76,9 % de saúde']]);
  const mon = rowsOf(cards[0]);
  assert.equal(mon.get('Tamanho'), '23,8" (53 x 30 cm)');
  assert.equal(mon.get('Taxa de atualização'), '60 Hz');
  const bat = rowsOf(cards[1]);
  assert.equal(bat.get('Capacidade atual (carga cheia)'), '41,5 Wh');
  assert.equal(bat.get('Saúde'), '76,9 %');
  // 23,1 % of wear: below the amber threshold, the plain accent colour.
  const fill = await complete.page.$eval('#sec-perifericos .card:nth-of-type(2) .meter-fill', f => [f.style.width, f.className]);
  assert.equal(fill[1], 'meter-fill');
  assert.ok(Math.abs(parseFloat(fill[0]) - 23.1) < 0.01, fill[0]);

  const r = fixture('complete.json');
  r.peripherals = { monitors: null, monitorsStatus: '', batteries: [{ ...r.peripherals.batteries[0], healthPercent: 8 }], batteriesStatus: 'uma bateria não respondeu' };
  const page = await openReport(r, 'per');
  const c2 = await cardsOf(page, 'perifericos');
  assert.deepEqual(c2.map(c => c.title), ['Monitores', 'Bateria 1 — DELL 7FHHV', 'Bateria']);
  assert.equal(c2[0].text, 'nenhum monitor detectado');
  assert.equal(c2[2].text, 'uma bateria não respondeu');
  assert.equal(await page.$eval('#sec-perifericos .meter-fill', f => f.className), 'meter-fill bad');
  await page.close();
  const none = await openReport(fixture('full.json'), 'noper');
  assert.deepEqual((await cardsOf(none, 'perifericos')).map(c => c.text), ['não coletado nesta versão', 'não coletado nesta versão']);
  await none.close();
});
