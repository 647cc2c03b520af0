import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, render, withData, fixture } from './helpers.mjs';

// What the page shows of a text at most (the page's SHOWN_TEXT_MAX).
const SHOWN = 2000;
const TAIL = 'caudafinal';
const LONG = 'x'.repeat(1_000_000 - TAIL.length) + TAIL;

let ctx;
before(async () => { ctx = await launch(); });
after(async () => { await ctx.close(); });

// A hand-made report with a million characters without a break in fields
// that reach every kind of view: a summary card, a table row, a grid, the
// folder map and its list. (The program cuts the title and the sidebar's
// name itself; its own test says so.)
test('a field of a million characters is shown cut, found whole by the search and copied whole', async () => {
  const r = fixture('complete.json');
  r.cpu.model = LONG;
  r.software.programs[0].name = LONG;
  r.folders.roots[0].tree.c[0].n = LONG;
  r.system.user = LONG;
  const spy = () => {
    window.__copied = [];
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: t => { window.__copied.push(t); return Promise.resolve(); } } });
  };
  const file = withData(render(fixture('complete.json'), 'longo'), JSON.stringify(r), 'longo');
  const { page, log } = await open(ctx, file, { init: spy });
  const cut = 'x'.repeat(SHOWN - 1) + '\u2026';
  const model = page.locator('#sec-cpu tr:has(td.k:text-is("Modelo")) td.v');
  const shown = await model.textContent();
  assert.equal([shown.length, shown.slice(-3)].join(' '), [cut.length, cut.slice(-3)].join(' '));
  assert.equal(shown, cut);
  assert.equal(await page.locator('#sec-instalados tbody tr:first-child td:first-child').textContent(), cut);
  await page.locator('#sec-pastas .tm').first().scrollIntoViewIfNeeded();
  const tips = await page.$$eval('#sec-pastas .tm-block', bs => bs.map(b => b.getAttribute('title').length));
  assert.ok(tips.length && Math.max(...tips) <= SHOWN, tips.join(' '));
  assert.ok(await page.$$eval('#sec-pastas .tm-name', ns => ns.some(n => n.textContent.length === 2000)));

  // The tail, which no cell shows, still finds its rows.
  await page.fill('#search', TAIL);
  await page.waitForFunction(() => search.lastQ === 'caudafinal');
  assert.ok(!(await model.isHidden()));
  assert.ok((await model.textContent()).length <= SHOWN);
  const found = Number((await page.textContent('#search-status')).split(' ')[0]);
  assert.ok(found >= 4, await page.textContent('#search-status'));
  await page.keyboard.press('Escape');
  assert.equal(await model.textContent(), cut);

  await page.locator('#sec-cpu tr:has(td.k:text-is("Modelo")) button.copy').click();
  await page.waitForFunction(() => window.__copied.length === 1);
  assert.equal(await page.evaluate(() => window.__copied[0].length), LONG.length);
  assert.deepEqual(log.errors, []);
  await page.close();
});
