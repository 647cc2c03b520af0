// The page under its Content-Security-Policy: every feature is used once, and
// a single breach anywhere (the page, the laudo's print window, the laudo's
// file) fails the walk. Breaches reach each page's console (helpers.watchPolicy).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, open, render, fixture, largeReport, watchPolicy, workDir } from './helpers.mjs';

let ctx, file, other;
before(async () => {
  ctx = await launch(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', '--autoplay-policy=no-user-gesture-required']);
  const r = fixture('complete.json');
  r.tool.mode = 'usado';
  // Enough programs for the grid drawn in blocks, whose columns get their widths from the script.
  r.software.programs = largeReport(400, 0).software.programs;
  file = render(r, 'csp');
  other = file.replace(/\.html$/, '.json');
});
after(async () => { await ctx.close(); });

// Console errors of a page that the test did not open itself (a popup).
function errorsOf(page) {
  const errors = [];
  page.on('pageerror', e => errors.push(String(e.message || e)));
  page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
  return errors;
}

const closeTest = page => page.keyboard.press('Escape').then(() => page.waitForSelector('.test-overlay', { state: 'detached' }));
const start = (page, id) => page.click(`button[data-gt="${id}"][data-gt-act="start"]`).then(() => page.waitForSelector('.test-overlay'));

test('every feature runs under the page\'s policy without a single breach', async () => {
  // Print dialogs would wait for someone; the popup gets the same watch.
  await ctx.addInitScript(() => { window.print = () => { window.__printed = (window.__printed || 0) + 1; }; });
  await ctx.addInitScript(watchPolicy);
  const { page, log } = await open(ctx, file);
  const policy = await page.getAttribute('head > meta:first-child', 'content');
  assert.match(policy, /^default-src 'none'; script-src 'sha256-[^']+'; style-src 'sha256-[^']+' 'sha256-[^']+'; img-src data:; media-src blob:; connect-src 'none'; form-action 'none'; base-uri 'none'$/);
  await page.waitForSelector('.gt-list:not([aria-busy])');
  const pressed = new Set();

  // Theme, search, every section of the navigation.
  for (let i = 0; i < 2; i++) await page.click('#btn-theme');
  pressed.add('btn-theme');
  await page.fill('#search', 'intel');
  await page.waitForFunction(() => search.lastQ === 'intel');
  await page.keyboard.press('Escape');
  for (const a of await page.locator('#nav a').all()) await a.click();

  // Copies: a table value, a grid row, the summary.
  await page.click('#sec-sistema button.copy >> nth=0');
  await page.click('#sec-instalados tbody button.copy >> nth=0');
  await page.click('#btn-copy-summary');

  // The folder map: into a folder and back, and drawn again for a phone.
  await page.click('.tm-map[data-tm="0"] .tm-block.enter >> nth=0');
  await page.click('.tm-crumbs[data-tm="0"] button[data-tm-depth="0"]');
  await page.setViewportSize({ width: 390, height: 800 });
  await page.waitForTimeout(300);
  await page.setViewportSize({ width: 1280, height: 900 });

  // The guided tests, with the fake camera and microphone, and their results.
  await start(page, 'tela');
  await page.mouse.click(400, 400);
  await page.keyboard.press('Space');
  await closeTest(page);
  await start(page, 'teclado');
  for (const k of ['q', 'Digit1', 'Shift', 'Escape', 'Escape']) await page.keyboard.press(k);
  await page.waitForSelector('.test-overlay', { state: 'detached' });
  await start(page, 'camera');
  await page.waitForFunction(() => document.querySelector('video.cam').videoWidth > 0);
  await closeTest(page);
  await start(page, 'microfone');
  await page.waitForFunction(() => parseFloat(document.querySelector('.mic-fill').style.width) > 5);
  await page.click('.test-overlay button:not(.test-close)');
  await page.waitForFunction(() => document.querySelector('.test-overlay audio').src.startsWith('blob:'), null, { timeout: 10000 });
  await closeTest(page);
  await start(page, 'som');
  for (const b of await page.locator('.snd-btns button').all()) await b.click();
  await closeTest(page);
  for (const id of ['tela', 'teclado', 'camera', 'microfone', 'som', 'usb']) await page.click(`.gt-res[data-gt="${id}"][data-gt-act="ok"]`);
  await page.fill('.test-note[data-gt="tela"]', 'sem pixels mortos');
  await page.fill('#laudo-obs', 'Carcaça com riscos.');

  // The laudo: copied, downloaded (and opened), printed in its own window.
  await page.click('#laudo-copy');
  const [laudo] = await Promise.all([page.waitForEvent('download'), page.click('#laudo-download')]);
  const laudoFile = path.join(workDir, 'laudo-csp.html');
  await laudo.saveAs(laudoFile);
  const [popup] = await Promise.all([ctx.waitForEvent('page'), page.click('#laudo-print')]);
  const popupErrors = errorsOf(popup);
  await popup.waitForFunction(() => window.__printed === 1);
  assert.equal(await popup.evaluate(() => getComputedStyle(document.body).maxWidth), '820px', 'the laudo window has its style');
  await popup.close();
  const shown = await open(ctx, laudoFile);
  assert.equal(await shown.page.evaluate(() => getComputedStyle(document.body).maxWidth), '820px', 'the laudo file has its style');
  assert.match(fs.readFileSync(laudoFile, 'utf8'), /<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'sha256-[^']+'">/);
  await shown.page.close();

  // The comparison, from the report's own -json file.
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#btn-cmp')]);
  pressed.add('btn-cmp');
  await chooser.setFiles(other);
  await page.waitForSelector('#cmp:not([hidden]) table');
  // The folder map coloured by growth, and back.
  for (let i = 0; i < 2; i++) await page.click('.tm-growth[data-tm="0"] .tmg-toggle');
  await page.click('#cmp-close');

  // Notes erased; printing the page.
  await page.evaluate(() => { window.confirm = () => true; });
  await page.click('#notes-clear');
  await page.click('#btn-print');
  pressed.add('btn-print');
  assert.equal(await page.evaluate(() => window.__printed), 1);
  await page.emulateMedia({ media: 'print' });
  await page.waitForTimeout(100);
  await page.emulateMedia({ media: 'screen' });

  // Every other button of the tool area, those added later too, each with
  // whatever it starts (a download, a file chooser).
  for (const b of await page.locator('#sidebar .side-foot button').all()) {
    const id = await b.getAttribute('id');
    if (pressed.has(id)) continue;
    const started = Promise.race([page.waitForEvent('download'), page.waitForEvent('filechooser'), page.waitForTimeout(1500)]);
    await b.click();
    const what = await started;
    if (what && what.setFiles) await what.setFiles([]);
  }

  await page.waitForTimeout(200);
  assert.deepEqual(log.errors, []);
  assert.deepEqual(popupErrors, []);
  assert.deepEqual(shown.log.errors, []);
  await page.close();
});
