import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, render, fixture, withPausedClock } from './helpers.mjs';

const GB = 1e9;
const node = (n, s, f, c, k) => Object.assign({ n, s: Math.round(s), f }, c ? { c } : {}, k ? { k } : {});

function foldersReport() {
  const r = fixture('full.json');
  const windows = Array.from({ length: 60 }, (_, i) => node('pasta' + String(i).padStart(2, '0'), (60 - i) * 0.1 * GB, 10 + i));
  const users = node('Users', 60 * GB, 5000, [
    node('Public', 40 * GB, 3000, [node('Documents', 30 * GB, 2000), node('Music', 10 * GB, 1000)]),
    node('joao', 20 * GB, 2000, [node('AppData', 20 * GB, 2000)]),
  ]);
  const kinds = node('SoArquivos', 9 * GB, 900, [node('(arquivos nesta pasta)', 6 * GB, 600, null, 'files'), node('(outras pastas)', 3 * GB, 300, null, 'other')]);
  const zeros = node('Vazias', 1 * GB, 10, [node('a', 0, 0), node('b', 0, 0)]);
  const c = node('C:\\', 150 * GB, 20000, [users, node('Windows', 183 * GB / 10, 1830, windows), kinds, zeros,
    node('(arquivos nesta pasta)', 2 * GB, 12, null, 'files')]);
  const root = (path, tree, extra) => Object.assign({ path, device: path, fstype: 'NTFS', media: 'SSD', usedBytes: tree.s, totalBytes: 500 * GB,
    scannedBytes: tree.s, files: tree.f, dirs: 100, unreadable: 0, unscannedBytes: 0, tree }, extra);
  const slash = node('/', 30 * GB, 3000, [node('home', 20 * GB, 2000, [node('ana', 20 * GB, 2000, [node('fotos', 20 * GB, 2000)])]), node('usr', 10 * GB, 1000)]);
  r.folders = { status: '', partial: false, partialReason: '', durationSeconds: 3, hints: [], note: '',
    roots: [root('C:\\', c), root('/', slash, { fstype: 'ext4' })] };
  return r;
}

let ctx, file;
before(async () => {
  ctx = await launch([], { clock: true });
  file = render(foldersReport(), 'tm');
});
after(async () => { await ctx.close(); });

const crumbs = (page, i) => page.$eval(`.tm-crumbs[data-tm="${i}"]`, el => [...el.children].map(c => c.textContent));
const blocks = (page, i) => page.$$eval(`.tm-map[data-tm="${i}"] .tm-block`, bs => bs.map(b => ({
  title: b.title, enter: b.classList.contains('enter'), colour: getComputedStyle(b).backgroundColor,
  ink: getComputedStyle(b).color, text: [...b.querySelectorAll('b, span')].map(e => e.textContent).join('\n'),
  w: parseFloat(b.style.width), h: parseFloat(b.style.height),
})));
const entries = (page, i) => page.$$eval(`.tm-list[data-tm="${i}"] li`, ls => ls.map(l => l.innerText.replace(/\n+/g, ' | ')));

test('each volume map draws its folders by size, coloured by rank, with a matching list and breadcrumbs', async () => {
  const { page, log } = await open(ctx, file);
  assert.equal(await page.locator('#sec-pastas .card-treemap').count(), 2);
  assert.deepEqual(await page.$$eval('#sec-pastas .card-treemap .card-h', hs => hs.map(h => h.textContent)),
    ['Mapa das pastas de C:\\ (clique para entrar numa pasta)', 'Mapa das pastas de / (clique para entrar numa pasta)']);
  assert.deepEqual(await crumbs(page, 0), ['C:\\', '150 GB']);
  const b = await blocks(page, 0);
  // Largest first; a zero-size folder would be dropped, these all weigh.
  assert.deepEqual(b.map(x => x.title), ['Users — 60 GB · 5.000 arquivos', 'Windows — 18,3 GB · 1.830 arquivos',
    'SoArquivos — 9 GB · 900 arquivos', '(arquivos nesta pasta) — 2 GB · 12 arquivos', 'Vazias — 1 GB · 10 arquivos']);
  assert.deepEqual(b.map(x => x.colour), ['rgb(30, 111, 245)', 'rgb(134, 85, 246)', 'rgb(20, 184, 166)', 'rgb(107, 114, 128)', 'rgb(235, 21, 21)']);
  // Labels dark on the light colours, white on the others.
  assert.deepEqual(b.map(x => x.ink), ['rgb(255, 255, 255)', 'rgb(255, 255, 255)', 'rgb(17, 17, 17)', 'rgb(255, 255, 255)', 'rgb(255, 255, 255)']);
  assert.deepEqual(b.map(x => x.enter), [true, true, true, false, true]);
  // Name and size only inside blocks larger than 70 × 34 px.
  for (const x of b) assert.equal(x.text !== '', x.w > 70 && x.h > 34, JSON.stringify(x));
  assert.equal(b[0].text, 'Users\n60 GB');
  assert.deepEqual(await entries(page, 0), [
    'Users | 60 GB | 40 % · 5.000 arquivos · clique para abrir', 'Windows | 18,3 GB | 12,2 % · 1.830 arquivos · clique para abrir',
    'SoArquivos | 9 GB | 6 % · 900 arquivos · clique para abrir', '(arquivos nesta pasta) | 2 GB | 1,3 % · 12 arquivos',
    'Vazias | 1 GB | 0,7 % · 10 arquivos · clique para abrir']);
  const bars = await page.$$eval('.tm-list[data-tm="0"] .tm-fill', fs => fs.map(f => +parseFloat(f.style.width).toFixed(2)));
  assert.deepEqual(bars, [40, 12.2, 6, 1.33, 1]);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('entering folders and going back through the breadcrumbs', async () => {
  const { page, log } = await open(ctx, file);
  await page.click('.tm-map[data-tm="0"] .tm-block >> text=Users');
  assert.deepEqual(await crumbs(page, 0), ['C:\\', 'Users', '60 GB']);
  await page.click('.tm-list[data-tm="0"] li:has-text("Public")');
  // C:\ already ends with the separator: none between it and Users.
  assert.deepEqual(await crumbs(page, 0), ['C:\\', 'Users', '\\', 'Public', '40 GB']);
  assert.deepEqual((await blocks(page, 0)).map(x => [x.title.split(' — ')[0], x.enter]), [['Documents', false], ['Music', false]]);
  // Leaves are not entered.
  await page.click('.tm-map[data-tm="0"] .tm-block >> nth=0');
  assert.deepEqual(await crumbs(page, 0), ['C:\\', 'Users', '\\', 'Public', '40 GB']);
  await page.click('.tm-crumbs[data-tm="0"] button:text-is("Users")');
  assert.deepEqual(await crumbs(page, 0), ['C:\\', 'Users', '60 GB']);
  await page.click('.tm-crumbs[data-tm="0"] button:text-is("C:\\\\")');
  assert.deepEqual(await crumbs(page, 0), ['C:\\', '150 GB']);

  // 60 children: all in the map and all in the list.
  await page.click('.tm-list[data-tm="0"] li:has-text("Windows")');
  assert.equal((await blocks(page, 0)).length, 60);
  assert.equal((await entries(page, 0)).length, 60);
  assert.equal(await page.$eval('.tm-list[data-tm="0"]', el => el.scrollHeight > el.clientHeight && el.clientHeight <= 444), true);
  await page.click('.tm-crumbs[data-tm="0"] button >> nth=0');

  // Children that all have a kind are drawn grey and none is entered.
  await page.click('.tm-list[data-tm="0"] li:has-text("SoArquivos")');
  const kinds = await blocks(page, 0);
  assert.deepEqual(kinds.map(x => [x.colour, x.enter]), [['rgb(107, 114, 128)', false], ['rgb(107, 114, 128)', false]]);
  assert.deepEqual(await page.$$eval('.tm-list[data-tm="0"] li.enter', ls => ls.length), 0);
  await page.click('.tm-crumbs[data-tm="0"] button >> nth=0');
  await page.click('.tm-list[data-tm="0"] li:has-text("Vazias")');
  assert.equal(await page.textContent('.tm-map[data-tm="0"]'), 'Pasta sem subpastas que pesem.');

  // A volume path with slashes; the other map kept its own path.
  await page.click('.tm-map[data-tm="1"] .tm-block >> text=home');
  await page.click('.tm-map[data-tm="1"] .tm-block >> text=ana');
  assert.deepEqual(await crumbs(page, 1), ['/', 'home', '/', 'ana', '20 GB']);
  assert.deepEqual(await crumbs(page, 0), ['C:\\', 'Vazias', '1 GB']);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('a map hidden by a search during a resize is drawn again when the search is cleared', async () => {
  const { page, log } = await open(ctx, file);
  assert.ok((await blocks(page, 0)).length > 0);
  await page.fill('#search', 'NTFS');
  await page.waitForFunction(() => document.querySelector('.tm-map[data-tm="0"]').clientWidth === 0);
  await withPausedClock(page, async () => {
    await page.evaluate(() => { window.__resized = false; addEventListener('resize', () => { window.__resized = true; }); });
    await page.setViewportSize({ width: 700, height: 900 });
    // The page's own handler ran first and set its timer; the redraw comes
    // while the search still hides the map.
    await page.waitForFunction(() => window.__resized);
    await page.clock.runFor(150);
    await page.fill('#search', '');
    await page.clock.runFor(60);
  });
  // Blocks that fill the box the map has now, at the new width.
  await page.waitForFunction(() => {
    const m = document.querySelector('.tm-map[data-tm="0"]');
    const area = [...m.querySelectorAll('.tm-block')].reduce((a, b) => a + parseFloat(b.style.width) * parseFloat(b.style.height), 0);
    return m.clientWidth > 0 && Math.abs(area - m.clientWidth * m.clientHeight) < m.clientWidth * m.clientHeight * 0.01;
  });
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('resizing redraws every map once, 150 ms after the last resize', async () => {
  const { page, log } = await open(ctx, file);
  await page.evaluate(() => {
    window.__draws = 0;
    const mo = new MutationObserver(ms => { window.__draws += ms.filter(m => m.target.classList.contains('tm-map')).length; });
    for (const m of document.querySelectorAll('.tm-map')) mo.observe(m, { childList: true });
  });
  const widthBefore = (await blocks(page, 0))[0].w;
  const draws = () => page.evaluate(() => window.__draws);
  await withPausedClock(page, async () => {
    // Five resize events 40 ms apart: each one restarts the wait.
    for (let i = 0; i < 5; i++) {
      if (i) await page.clock.runFor(40);
      await page.evaluate(() => window.dispatchEvent(new Event('resize')));
    }
    await page.clock.runFor(149);
    assert.equal(await draws(), 0, 'no redraw 149 ms after the last event');
    await page.clock.runFor(1);
    assert.equal(await draws(), 2, 'once per map, 150 ms after the last event');
    await page.clock.runFor(1000);
    assert.equal(await draws(), 2, 'and only once');
  });
  await page.setViewportSize({ width: 700, height: 900 });
  await page.waitForFunction(() => window.__draws >= 4);
  // Narrow windows: a 320 px high map, as wide as the column.
  const box = await page.$eval('.tm-map[data-tm="0"]', el => [el.clientWidth, el.clientHeight]);
  assert.equal(box[1], 320);
  const b = await blocks(page, 0);
  assert.notEqual(b[0].w, widthBefore);
  const area = b.reduce((a, x) => a + x.w * x.h, 0);
  assert.ok(Math.abs(area - box[0] * box[1]) < box[0] * box[1] * 0.01, `${area} vs ${box}`);
  assert.deepEqual(log.errors, []);
  await page.close();
});
