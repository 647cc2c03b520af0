// Measures, does not assert: the time from navigation to the built page and
// the time of one search keystroke, on large reports.
//   QUORVEX_NATIVE_BIN=build/native/src/app/quorvex node tests/web/bench.mjs
import os from 'node:os';
import { launch, open, render, largeReport, fixture } from './helpers.mjs';

const RUNS = 5;
const median = xs => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function bench(name, report) {
  const file = render(report, 'bench');
  const ctx = await launch();
  const built = [], painted = [], script = [];
  let page;
  for (let i = 0; i < RUNS; i++) {
    if (page) await page.close();
    ({ page } = await open(ctx, file));
    const t = await page.evaluate(() => new Promise(done => requestAnimationFrame(() => {
      const [start] = performance.getEntriesByName('quorvex-start');
      const [end] = performance.getEntriesByName('quorvex-built');
      done({ built: end.startTime, script: end.startTime - start.startTime, painted: performance.now() });
    })));
    built.push(t.built);
    script.push(t.script);
    painted.push(t.painted);
  }
  const rows = await page.evaluate(() => search.entries.length);
  // One keystroke: the search itself plus the style and layout it causes.
  const keys = await page.evaluate(queries => queries.map(q => {
    const input = document.getElementById('search');
    const t0 = performance.now();
    input.value = q;
    runSearch();
    document.body.getBoundingClientRect();
    void document.body.offsetHeight;
    return [q, performance.now() - t0, document.getElementById('search-status').textContent];
  }), ['a', 'av', 'aviso', 'aviso número 1999', 'coletor 7', 'editora', 'xyzzy', '', 'memória']);
  await ctx.close();
  console.log(`\n${name}: ${rows} searchable rows, median of ${RUNS} openings`);
  console.log(`  navigation -> page built:              ${median(built).toFixed(0)} ms (of which the page's script: ${median(script).toFixed(0)} ms)`);
  console.log(`  navigation -> first frame after build: ${median(painted).toFixed(0)} ms`);
  for (const [q, ms, status] of keys) console.log(`  search "${q}": ${ms.toFixed(1)} ms (${status || 'sem busca'})`);
}

console.log(`load average: ${os.loadavg().map(x => x.toFixed(1)).join(' ')} on ${os.cpus().length} processors`);
await bench('10.000 programas instalados e 2.000 avisos', largeReport(10000, 2000));
// The same size as rows that this page already draws: 10,000 collector rows.
const diag = fixture('full.json');
diag.diagnostics = Array.from({ length: 10000 }, (_, i) => ({ collector: `coletor ${i} editora`, durationMs: i, error: i % 3 ? '' : `falha ${i}` }));
diag.notes = largeReport(0, 2000).notes;
await bench('10.000 linhas de coletores e 2.000 avisos', diag);
