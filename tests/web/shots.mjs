// Screenshots of every section of a full report, for looking at the page as
// a person would: both themes, a phone width and the print rules.
//   QUORVEX_NATIVE_BIN=build/native/src/app/quorvex node tests/web/shots.mjs OUTDIR
import fs from 'node:fs';
import path from 'node:path';
import { launch, render, fixture, workDir, SECTION_ORDER } from './helpers.mjs';
import { earlierReport, laterReport } from './growth-fixtures.mjs';

const out = path.resolve(process.argv[2] || 'shots');
fs.mkdirSync(out, { recursive: true });
// The fixture with a temperature test, so that its chart is drawn too.
const r = fixture('complete.json');
r.stress.samples = Array.from({ length: 34 }, (_, i) => {
  const t = -6 + 2 * i;
  return { t, c: t > 0 ? Math.min(91, 58 + t * 0.7) : 41, mhz: t > 0 ? (t < 20 ? 4300 : 3900) : 800 };
});
const file = render(r, 'shots');

const ctx = await launch();
const looks = [
  { name: 'dark', theme: 'dark', width: 1280 },
  { name: 'light', theme: 'light', width: 1280 },
  { name: 'phone', theme: 'dark', width: 390 },
  { name: 'phone-light', theme: 'light', width: 390 },
  { name: 'print', theme: 'light', width: 900, media: 'print' },
];
// Everything drawn at once, and the sticky bar out of the pictures; through
// the style sheet the page has, as its policy allows no other.
const drawAll = page => page.evaluate(() => {
  const sheet = document.styleSheets[0];
  for (const rule of ['.card { content-visibility: visible !important; }', '#topbar { position: static !important; }']) {
    sheet.insertRule(rule, sheet.cssRules.length);
  }
});

for (const look of looks) {
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.setViewportSize({ width: look.width, height: 900 });
  await page.addInitScript(t => localStorage.setItem('quorvex-theme', t), look.theme);
  await page.emulateMedia({ media: look.media || 'screen' });
  await page.goto('file://' + file);
  await drawAll(page);
  for (const id of SECTION_ORDER) {
    const shot = path.join(out, `${look.name}-${id}.png`);
    await page.locator('#sec-' + id).screenshot({ path: shot });
  }
  // The keyboard test window, which has the widest content of all.
  if (!look.media) {
    await page.click('button[data-gt="teclado"][data-gt-act="start"]');
    await page.screenshot({ path: path.join(out, `${look.name}-test-teclado.png`) });
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
  }
  console.log(`${look.name}: ${SECTION_ORDER.length} sections${errors.length ? ', errors: ' + errors.join('; ') : ''}`);
  await page.close();
}

// The comparison of two folder scans: the card, and the map coloured by growth.
const later = render(laterReport(), 'shots-later');
const earlierFile = path.join(workDir, 'anterior.json');
fs.writeFileSync(earlierFile, JSON.stringify(earlierReport()));
for (const look of looks.filter(l => !l.media)) {
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.setViewportSize({ width: look.width, height: 900 });
  await page.addInitScript(t => localStorage.setItem('quorvex-theme', t), look.theme);
  await page.goto('file://' + later);
  await drawAll(page);
  await page.setInputFiles('#cmp-file', earlierFile);
  await page.waitForSelector('#cmp .fg');
  await page.locator('#cmp .fg').screenshot({ path: path.join(out, `${look.name}-cmp-pastas.png`) });
  await page.click('.tm-growth[data-tm="0"] .tmg-toggle');
  await page.mouse.move(0, 0);
  await page.locator('#sec-pastas .card-treemap').first().screenshot({ path: path.join(out, `${look.name}-mapa-crescimento.png`) });
  console.log(`${look.name}: folder comparison${errors.length ? ', errors: ' + errors.join('; ') : ''}`);
  await page.close();
}
await ctx.close();
console.log('screenshots in ' + out);
