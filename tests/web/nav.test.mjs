// Jumps in a long report, whose cards out of sight stand at estimated heights
// until they are drawn: every target lands just under the bar the first time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, render, fixture, largeReport } from './helpers.mjs';

let ctx, file;
before(async () => {
  ctx = await launch();
  const r = largeReport(2000, 200);
  r.tool.mode = 'usado';
  r.folders = fixture('complete.json').folders;
  file = render(r, 'nav');
});
after(async () => { await ctx.close(); });

// Where the section stands, once the jump let go of it: its top against the
// place a jump puts it, its title against the bar, and the marked entries.
const landing = (page, id) => page.evaluate(async id => {
  while (nav.holding) await new Promise(r => requestAnimationFrame(r));
  const sec = document.getElementById('sec-' + id);
  const top = Math.round(sec.getBoundingClientRect().top - jumpOffset()) + 0;
  return {
    // The first section starts right under the bar, at the top of the page.
    top: window.scrollY === 0 && top < 0 ? 0 : top,
    titleUnderBar: sec.querySelector('h2').getBoundingClientRect().top >= document.getElementById('topbar').getBoundingClientRect().bottom,
    marked: [...document.querySelectorAll('#nav a.active')].map(a => a.dataset.sec),
  };
}, id);
const landed = id => ({ top: 0, titleUnderBar: true, marked: [id] });

// Far jumps both ways: last, first, second to last, second...
function zigzag(ids) {
  const out = [];
  for (let i = 0, j = ids.length - 1; i <= j; i++, j--) out.push(...(i === j ? [ids[i]] : [ids[j], ids[i]]));
  return out;
}

test('a purchase run opens on its section; an address opens on the section it names', async () => {
  const first = await open(ctx, file);
  await first.page.setViewportSize({ width: 1280, height: 800 });
  assert.deepEqual(await landing(first.page, 'compra'), landed('compra'));
  await first.page.close();
  const named = await open(ctx, file, { hash: '#sec-usuarios' });
  assert.deepEqual(await landing(named.page, 'usuarios'), landed('usuarios'));
  assert.deepEqual([...first.log.errors, ...named.log.errors], []);
  await named.page.close();
});

test('every sidebar entry puts its section\'s title under the bar at once, on a drawn screen, with only its entry marked', async () => {
  const { page, log } = await open(ctx, file);
  await page.setViewportSize({ width: 1280, height: 800 });
  const ids = await page.$$eval('#nav a', as => as.map(a => a.dataset.sec));
  for (const id of zigzag(ids)) {
    // The first frame after the click already shows the section's own cards.
    const firstFrame = await page.evaluate(id => new Promise(resolve => {
      document.querySelector(`#nav a[data-sec="${id}"]`).click();
      requestAnimationFrame(() => {
        const card = document.querySelector(`#sec-${id} .card`);
        resolve(!card || card.checkVisibility({ contentVisibilityAuto: true }));
      });
    }), id);
    assert.ok(firstFrame, id + ': its cards were not drawn on the first frame');
    assert.deepEqual(await landing(page, id), landed(id), id);
  }
  // Back returns to the section left.
  await page.goBack();
  assert.deepEqual(await landing(page, ids.at(-1 - Math.floor((ids.length - 1) / 2))), landed(ids.at(-1 - Math.floor((ids.length - 1) / 2))));

  // While a search hides sections and rows, the shown ones land the same.
  await page.fill('#search', 'intel');
  await page.waitForFunction(() => search.lastQ === 'intel');
  const shown = await page.$$eval('#content > section:not([hidden])', ss => ss.map(s => s.dataset.sec));
  assert.ok(shown.length >= 3, shown.join());
  for (const id of zigzag(shown)) {
    await page.click(`#nav a[data-sec="${id}"]`);
    assert.deepEqual(await landing(page, id), landed(id), 'searching: ' + id);
  }
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('on a phone, a folder opened from the map\'s list brings the map\'s top into view', async () => {
  const { page, log } = await open(ctx, file);
  await page.setViewportSize({ width: 390, height: 700 });
  // The maps are drawn again for the new width.
  await page.waitForFunction(() => [...document.querySelectorAll('.tm-map')].every(m =>
    [...m.querySelectorAll('.tm-block')].every(b => parseFloat(b.style.left) + parseFloat(b.style.width) <= m.clientWidth + 1)));
  const entry = page.locator('.tm-list[data-tm="0"] li.enter .tm-item').last();
  await entry.scrollIntoViewIfNeeded();
  const card = page.locator('.card-treemap').first();
  assert.ok((await card.boundingBox()).y < 0, 'the map card starts above the window');
  await entry.click();
  const top = await card.evaluate(async el => {
    while (nav.holding) await new Promise(r => requestAnimationFrame(r));
    return Math.round(el.getBoundingClientRect().top - jumpOffset()) + 0;
  });
  assert.equal(top, 0);
  // Sections with grids wider than the phone: drawn ahead of the jump, they
  // still keep the page to the phone's width.
  for (const id of ['armazenamento', 'instalados', 'usuarios']) {
    const width = await page.evaluate(id => new Promise(resolve => {
      document.querySelector(`#nav a[data-sec="${id}"]`).click();
      requestAnimationFrame(() => resolve(document.documentElement.scrollWidth));
    }), id);
    assert.equal(width, 390, id);
  }
  assert.deepEqual(log.errors, []);
  await page.close();
});
