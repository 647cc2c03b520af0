// Measures, does not assert: the time from navigation to the built page and
// the time of one search keystroke, on large reports, each beside what
// Chromium needs for the same rows in a plain static page.
//   QUORVEX_NATIVE_BIN=build/native/src/app/quorvex node tests/web/bench.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, open, render, largeReport, fixture, workDir } from './helpers.mjs';

const RUNS = 5;
const QUERIES = ['a', 'av', 'aviso', 'aviso número 1999', 'coletor 7', 'editora', 'xyzzy', '', 'memória', 'e'];
const median = xs => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const esc = s => s.replace(/[&<>]/g, c => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);

// The searchable rows of the drawn page as plain tables, one per card, in
// page order: the same content with no script and no layout shortcuts.
function staticHTML(groups) {
  const body = groups.map(g => `<h3>${esc(g.title)}</h3>\n<table><tbody>\n${g.rows.map(r =>
    `<tr>${r.map(c => `<td>${esc(c)}</td>`).join('')}</tr>`).join('\n')}\n</tbody></table>`).join('\n');
  return `<!DOCTYPE html>\n<html lang="pt-BR"><head><meta charset="utf-8"><title>estático</title><style>
body { font: 14px/1.5 system-ui, sans-serif; margin: 0 24px; max-width: 1240px; }
table { border-collapse: collapse; width: 100%; margin-bottom: 14px; }
td { padding: 6px 12px; border-top: 1px solid #ccc; vertical-align: top; font-family: monospace; overflow-wrap: anywhere; }
</style></head><body>\n${body}\n</body></html>\n`;
}

// Navigation to the first frame after the load, as the report page is timed.
const firstFrame = page => page.evaluate(() => new Promise(done => requestAnimationFrame(() => done(performance.now()))));

async function bench(name, report) {
  const file = render(report, 'bench');
  const ctx = await launch();
  // Opening 12,000 rows on a busy machine may take longer than the default.
  ctx.setDefaultNavigationTimeout(0);
  const built = [], painted = [], script = [];
  let page;
  for (let i = 0; i < RUNS; i++) {
    if (page) await page.close();
    ({ page } = await open(ctx, file));
    // The page marks its own first frame; work it does after that frame (the
    // search index) must not count, so a frame requested later is not used.
    const t = await page.evaluate(() => new Promise(done => requestAnimationFrame(() => {
      const [start] = performance.getEntriesByName('quorvex-start');
      const [end] = performance.getEntriesByName('quorvex-built');
      const [frame] = performance.getEntriesByName('quorvex-first-frame');
      done({ built: end.startTime, script: end.startTime - start.startTime, painted: frame ? frame.startTime : performance.now() });
    })));
    built.push(t.built);
    script.push(t.script);
    painted.push(t.painted);
  }
  const groups = await page.evaluate(() => {
    ensureSearchIndex();
    const out = [];
    let last;
    for (const e of search.entries) {
      if (!last || e.card !== last.card) {
        last = { card: e.card, title: e.card ? (e.card.el.querySelector('h3')?.textContent || '') : '', rows: [] };
        out.push(last);
      }
      last.rows.push(e.cells.map(c => c.text));
    }
    return out.map(g => ({ title: g.title, rows: g.rows }));
  });
  const staticFile = path.join(workDir, 'static.html');
  fs.writeFileSync(staticFile, staticHTML(groups));

  // One keystroke: the search itself plus the style and layout it causes;
  // then how long the rows out of view take to get their highlights.
  const keys = [];
  for (const q of QUERIES) {
    keys.push(await page.evaluate(async q => {
      const input = document.getElementById('search');
      const t0 = performance.now();
      input.value = q;
      runSearch();
      document.body.getBoundingClientRect();
      void document.body.offsetHeight;
      const t1 = performance.now();
      await new Promise(done => { const wait = () => (search.pending ? setTimeout(wait, 4) : done()); wait(); });
      return { q, ms: t1 - t0, settled: performance.now() - t0, status: document.getElementById('search-status').textContent,
        shown: search.entries.flatMap((e, i) => e.row.hidden ? [] : [i]) };
    }, q));
  }
  await ctx.close();

  // The same pages in a fresh browser: the static page's first frame, and the
  // floor of a search: hiding every row and showing the matched ones again.
  const sctx = await launch();
  sctx.setDefaultNavigationTimeout(0);
  const staticFrames = [];
  let spage;
  for (let i = 0; i < RUNS; i++) {
    if (spage) await spage.close();
    ({ page: spage } = await open(sctx, staticFile));
    staticFrames.push(await firstFrame(spage));
  }
  const floors = [];
  for (const k of keys) {
    const xs = [];
    for (let i = 0; i < 3; i++) {
      xs.push(await spage.evaluate(shown => {
        const trs = document.querySelectorAll('tr');
        for (const tr of trs) tr.hidden = false;
        void document.body.offsetHeight;
        const t0 = performance.now();
        for (const tr of trs) tr.hidden = true;
        for (const i of shown) trs[i].hidden = false;
        document.body.getBoundingClientRect();
        void document.body.offsetHeight;
        return performance.now() - t0;
      }, k.shown));
    }
    floors.push(median(xs));
  }
  await sctx.close();

  const frame = median(painted), sframe = median(staticFrames);
  console.log(`\n${name}: ${keys[0].shown.length} searchable rows, median of ${RUNS} openings`);
  console.log(`  navigation -> page built:              ${median(built).toFixed(0)} ms (of which the page's script: ${median(script).toFixed(0)} ms)`);
  console.log(`  navigation -> first frame after build: ${frame.toFixed(0)} ms`);
  console.log(`  static page with the same rows, first frame: ${sframe.toFixed(0)} ms; ratio ${(frame / sframe).toFixed(2)} (aim: at most 0.5)`);
  console.log('  search keystroke vs. floor (static page: hide every row, show the matched ones, lay out); ratio aim: at most 2');
  keys.forEach((k, i) => {
    const ratio = k.ms / floors[i];
    console.log(`  search "${k.q}": ${k.ms.toFixed(1)} ms, floor ${floors[i].toFixed(1)} ms, ratio ${ratio.toFixed(2)}; ` +
      `all highlights after ${k.settled.toFixed(0)} ms (${k.status || 'sem busca'})`);
  });
}

console.log(`load average: ${os.loadavg().map(x => x.toFixed(1)).join(' ')} on ${os.cpus().length} processors`);
await bench('10.000 programas instalados e 2.000 avisos', largeReport(10000, 2000));
// The same size as rows of another grid: 10,000 collector rows.
const diag = fixture('full.json');
diag.diagnostics = Array.from({ length: 10000 }, (_, i) => ({ collector: `coletor ${i} editora`, durationMs: i, error: i % 3 ? '' : `falha ${i}` }));
diag.notes = largeReport(0, 2000).notes;
await bench('10.000 linhas de coletores e 2.000 avisos', diag);
