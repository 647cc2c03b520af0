// The page for everyone: axe-core's WCAG 2.1 A/AA and best-practice rules,
// phones, the keyboard alone, screen readers and reduced motion.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { launch, open, render, fixture, workDir } from './helpers.mjs';

const AXE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const EXE = process.env.QUORVEX_EXE, WINE = process.env.QUORVEX_WINE_RUN;
const haveWindows = EXE && WINE && fs.existsSync(EXE) && fs.existsSync(WINE);

let ctx, complete, buyer, full;
before(async () => {
  ctx = await launch();
  complete = render(fixture('complete.json'), 'complete');
  const r = fixture('complete.json');
  r.tool.mode = 'usado';
  buyer = render(r, 'buyer');
  full = render(fixture('full.json'), 'full');
});
after(async () => { await ctx.close(); });

// Every rule of these tags runs; none is turned off.
const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];

async function violations(page) {
  // Evaluated by the test, not as a script element, which the page's policy refuses.
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(AXE);
  return page.evaluate(async tags => {
    const r = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    return r.violations.map(v => v.id + ': ' + v.nodes.slice(0, 5).map(n => n.target.join(' ')).join(', '));
  }, AXE_TAGS);
}

const setTheme = (page, t) => page.evaluate(t => setTheme(t), t);
const pageWidth = page => page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);

// The folder maps are redrawn for a new width 150 ms after the resize: wait
// until every block lies inside its map again.
const mapsFit = page => page.waitForFunction(() => [...document.querySelectorAll('.tm-map')].every(m =>
  [...m.querySelectorAll('.tm-block')].every(b => parseFloat(b.style.left) + parseFloat(b.style.width) <= m.clientWidth + 1)));

// One page per report, checked in both themes at a desktop and a phone width;
// at the phone width nothing may widen the page.
async function audit(page, what) {
  for (const theme of ['dark', 'light']) {
    await setTheme(page, theme);
    for (const width of [1280, 390]) {
      await page.setViewportSize({ width, height: 900 });
      await mapsFit(page);
      assert.deepEqual(await violations(page), [], `${what}, ${theme}, ${width} px`);
      if (width === 390) {
        const [scroll, inner] = await pageWidth(page);
        assert.equal(scroll, inner, `${what}, ${theme}: the page is wider than the phone`);
      }
    }
  }
}

test('the full report passes axe in both themes, on a phone and in print', async () => {
  const { page, log } = await open(ctx, complete);
  await audit(page, 'complete.json');
  await page.setViewportSize({ width: 900, height: 900 });
  await page.emulateMedia({ media: 'print' });
  assert.deepEqual(await violations(page), [], 'print');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('an anonymous copy, with its banner and labels, passes axe', async () => {
  const out = path.join(workDir, 'anonimo.html');
  execFileSync(process.env.QUORVEX_NATIVE_BIN, ['-render', complete.replace(/\.html$/, '.json'), '-anonimo', '-no-open', '-o', out],
    { stdio: 'pipe' });
  const { page, log } = await open(ctx, out);
  assert.ok(await page.locator('#anon-banner').isVisible());
  await audit(page, 'anonymous copy');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('the purchase section with a guided test open passes axe', async () => {
  const { page, log } = await open(ctx, buyer);
  // The keyboard test: the window with the most to show.
  await page.click('button[data-gt="teclado"][data-gt-act="start"]');
  await page.waitForSelector('.test-overlay[data-test="teclado"]');
  await audit(page, 'keyboard test');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('a report written by the Windows program under Wine passes axe', { skip: !haveWindows && 'no Windows build' }, async () => {
  const out = path.join(workDir, 'wine-run.html');
  execFileSync(WINE, [EXE, '-sem-pastas', '-no-open', '-o', 'Z:' + out.replaceAll('/', '\\')], { stdio: 'pipe', timeout: 300000 });
  const { page, log } = await open(ctx, out);
  await audit(page, 'Wine report');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('no fixture widens the page on a phone, and wide grids scroll inside their card', async () => {
  const page = await ctx.newPage();
  await page.setViewportSize({ width: 390, height: 800 });
  for (const file of [full, complete, buyer, render({}, 'empty')]) {
    await page.goto('file://' + file);
    assert.deepEqual(await pageWidth(page), [390, 390], file);
  }
  // The partitions grid: its last column is reached by scrolling the grid.
  const grid = page.locator('#sec-armazenamento .card-grid:last-child .grid-wrap');
  await grid.scrollIntoViewIfNeeded();
  const [sw, cw] = await grid.evaluate(el => [el.scrollWidth, el.clientWidth]);
  assert.ok(sw > cw, 'the grid is wider than its card and scrolls');
  const total = grid.locator('thead th:text-is("Total")');
  await total.scrollIntoViewIfNeeded();
  assert.ok(await total.isVisible());
  await page.close();
});

// A report whose storage grids are wider than a phone: many partitions with
// long names, many SATA ports.
function manyDisks() {
  const r = fixture('complete.json');
  r.storage.partitions = Array.from({ length: 12 }, (_, i) => ({
    device: `\\\\?\\Volume{0000000${i}-aaaa-bbbb-cccc-dddddddddddd}`, mountpoint: String.fromCharCode(67 + i) + ':',
    fstype: i % 3 ? 'NTFS' : 'exFAT', totalBytes: 1e12 + i * 1e9, usedBytes: 4e11, freeBytes: 6e11, usedPercent: 40 + i,
  }));
  r.upgrades.sataPorts = Array.from({ length: 8 }, (_, i) => ({ port: String(i), id: `PCI\\VEN_8086&DEV_A352&SUBSYS_86941043 porta ${i}`,
    used: i < 3, device: i < 3 ? 'Samsung SSD 870 EVO 1TB ' + i : '', speed: i < 3 ? '6 Gb/s' : '', maxSpeed: '6 Gb/s' }));
  r.upgrades.sataConnectors = ['SATA6G_1', 'SATA6G_2', 'SATA6G_3', 'SATA6G_4'];
  return r;
}

test('a report with many partitions and SATA ports passes axe; every box that scrolls is reached and scrolled by keyboard', async () => {
  const { page, log } = await open(ctx, render(manyDisks(), 'many-disks'));
  // Every card drawn, as if each were in sight: their boxes are measured. The
  // wide window is audited with the other fixtures.
  await page.evaluate(() => { for (const c of document.querySelectorAll('.card')) c.classList.add('drawn'); });
  await page.setViewportSize({ width: 390, height: 800 });
  await mapsFit(page);
  for (const theme of ['dark', 'light']) {
    await setTheme(page, theme);
    assert.deepEqual(await violations(page), [], `many disks, ${theme}, 390 px`);
    assert.deepEqual(await pageWidth(page), [390, 390], `many disks, ${theme}: the page is wider than the phone`);
  }
  const boxes = page.locator('.grid-wrap[tabindex="0"]');
  await page.waitForFunction(() => document.querySelectorAll('.grid-wrap[tabindex="0"]').length > 0);
  const state = () => page.$$eval('.grid-wrap', ws => ws.map(w => [w.scrollWidth > w.clientWidth + 1, w.getAttribute('tabindex')]));
  // Focusable exactly while it scrolls, named after its card.
  assert.deepEqual((await state()).filter(([scrolls, tab]) => scrolls !== (tab === '0')), []);
  const storage = page.locator('#sec-armazenamento .grid-wrap[tabindex="0"]');
  assert.equal(await storage.count(), 2, 'SATA ports and partitions');
  assert.deepEqual(await storage.evaluateAll(ws => ws.map(w => [w.getAttribute('role'), w.getAttribute('aria-label')])),
    [['group', 'Portas SATA — 8 na controladora, 5 livres'], ['group', 'Partições / volumes montados']]);
  const first = await boxes.count();
  await page.focus('#search');
  await tabTo(page, '#sec-armazenamento .grid-wrap[tabindex="0"]', 300);
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => document.activeElement.scrollLeft > 0);
  // On a wide window the same boxes fit and are no stops.
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.waitForFunction(n => document.querySelectorAll('.grid-wrap[tabindex="0"]').length < n, first);
  assert.deepEqual((await state()).filter(([scrolls, tab]) => scrolls !== (tab === '0')), []);
  assert.deepEqual(log.errors, []);
  await page.close();
});

// Presses Tab (or Shift+Tab) until the focused element matches; fails after
// `limit` presses.
async function tabTo(page, selector, limit = 80, back = false) {
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
    if (await page.evaluate(s => document.activeElement && document.activeElement.matches(s), selector)) return;
  }
  assert.fail('Tab never reached ' + selector);
}
const focused = page => page.evaluate(() => {
  const el = document.activeElement;
  const cs = getComputedStyle(el);
  return { el: el.outerHTML.slice(0, 80), ring: cs.outlineStyle !== 'none' || cs.boxShadow !== 'none' };
});

test('keyboard alone: navigation, a guided test opened and closed with Esc, results, and the folder map', async () => {
  const { page, log } = await open(ctx, complete);
  // From the top of the page to the purchase section through the navigation.
  await tabTo(page, '#nav a[data-sec="compra"]');
  assert.ok((await focused(page)).ring, 'focus ring on the link');
  await page.keyboard.press('Enter');
  await tabTo(page, 'button[data-gt="tela"][data-gt-act="start"]', 40);
  await page.keyboard.press('Enter');
  await page.waitForSelector('.test-overlay[data-test="tela"]');
  // Tab stays inside the test window.
  await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => document.querySelector('.test-overlay').contains(document.activeElement)));
  await page.keyboard.press('Escape');
  await page.waitForSelector('.test-overlay', { state: 'detached' });
  assert.equal(await page.evaluate(() => document.activeElement.dataset.gt + ' ' + document.activeElement.dataset.gtAct), 'tela start');

  // Marking a result is told to screen readers.
  await tabTo(page, 'button[data-gt="tela"][data-gt-act="ok"]', 3);
  await page.keyboard.press('Enter');
  assert.equal(await page.getAttribute('button[data-gt="tela"][data-gt-act="ok"]', 'aria-pressed'), 'true');
  assert.equal(await page.textContent('#live'), 'Tela: Funcionou.');
  await page.keyboard.press('Space');
  assert.equal(await page.textContent('#live'), 'Tela: Não testado.');

  // The folder map: into the biggest folder with Enter, back with its breadcrumb.
  await page.focus('#nav a[data-sec="pastas"]');
  await page.keyboard.press('Enter');
  await tabTo(page, '.tm-map .tm-block.enter', 120);
  assert.ok((await focused(page)).ring, 'focus ring on the block');
  const name = await page.evaluate(() => document.activeElement.querySelector('b').textContent);
  await page.keyboard.press('Enter');
  const crumbs = () => page.$$eval('.tm-crumbs[data-tm="0"] button', bs => bs.map(b => b.textContent));
  assert.equal((await crumbs()).at(-1), name);
  // Focus went into the folder, not back to the top of the page.
  assert.ok(await page.evaluate(() => !!document.activeElement.closest('.tm')));
  await tabTo(page, '.tm-crumbs[data-tm="0"] button[data-tm-depth="0"]', 10, true);
  await page.keyboard.press('Enter');
  assert.equal((await crumbs()).length, 1);
  assert.equal(await page.evaluate(() => document.activeElement.querySelector('b')?.textContent), name, 'back on the folder left');
  // List entries take focus too, and Enter opens them the same way.
  await tabTo(page, '.tm-list .tm-item.enter', 80);
  await page.keyboard.press('Enter');
  assert.equal((await crumbs()).length, 2);

  // The theme switch from the keyboard, both ways; the ring shows in each theme.
  await page.focus('#btn-theme');
  const first = await page.getAttribute('html', 'data-theme');
  for (const want of first === 'dark' ? ['light', 'dark'] : ['dark', 'light']) {
    await page.keyboard.press('Enter');
    assert.equal(await page.getAttribute('html', 'data-theme'), want);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    assert.ok((await focused(page)).ring, 'focus ring in the theme ' + want);
  }
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('the comparison: chosen from the keyboard, focus on its result and back on closing', async () => {
  const { page, log } = await open(ctx, complete);
  await page.focus('#btn-cmp');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press('Enter')]);
  await chooser.setFiles(full);
  await page.waitForSelector('#cmp:not([hidden]) table');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Comparação de relatórios');
  await tabTo(page, '#cmp-close', 3);
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'btn-cmp');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('screen readers: the chart in words, copies and search counts announced, no font-drawn symbols', async () => {
  const { page, log } = await open(ctx, complete);
  const desc = await page.$eval('#sec-cpu svg.chart', s => document.getElementById(s.getAttribute('aria-describedby')).textContent);
  const R = await page.evaluate(() => JSON.parse(document.getElementById('report-data').textContent).stress);
  const deg = c => String(Math.round(c * 10) / 10).replace('.', ',') + ' °C';
  assert.match(desc, /^Temperatura do processador: .+ parado, .+ no pico, .+ no fim\. Frequência média: .+ GHz parado, .+ GHz no pico, .+ GHz nos últimos 15 s\.$/);
  if (R.maxTempC) assert.ok(desc.includes(deg(R.maxTempC) + ' no pico'), desc);

  await page.click('#sec-sistema button.copy >> nth=0');
  await page.waitForFunction(() => document.getElementById('live').textContent === 'Copiado!');
  assert.equal(await page.getAttribute('#search-status', 'aria-live'), 'polite');
  assert.equal(await page.getAttribute('#live', 'aria-live'), 'polite');

  // Text the page writes itself (not the report's own texts) holds no
  // symbol that only some installed fonts can draw.
  const symbols = await page.evaluate(() => {
    const out = [];
    const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walk.nextNode(); n; n = walk.nextNode()) {
      const el = n.parentElement;
      if (el.closest('script, [data-sc], .vh')) continue;
      const hit = n.data.match(/[\u2190-\u2bff\u24b6-\u24ff\u{1f000}-\u{1faff}]/u);
      if (hit) out.push(hit[0] + ' in ' + el.outerHTML.slice(0, 60));
    }
    return out;
  });
  assert.deepEqual(symbols, []);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('reduced motion: no smooth scrolling and no fading', async () => {
  const page = await ctx.newPage();
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto('file://' + buyer);
  await page.click('button[data-gt="tela"][data-gt-act="start"]');
  const motion = await page.evaluate(() => [getComputedStyle(document.documentElement).scrollBehavior,
    getComputedStyle(document.querySelector('.screen-hint')).transitionDuration]);
  assert.deepEqual(motion, ['auto', '0s']);
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  assert.notDeepEqual(await page.evaluate(() => [getComputedStyle(document.documentElement).scrollBehavior,
    getComputedStyle(document.querySelector('.screen-hint')).transitionDuration]), ['auto', '0s']);
  await page.close();
});
