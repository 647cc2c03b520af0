// Measures, does not assert: comparing two reports of 10,000 installed
// programs each, against the time the page takes to parse the two JSON texts.
//   QUORVEX_NATIVE_BIN=build/native/src/app/quorvex node tests/web/bench-compare.mjs
import os from 'node:os';
import { launch, open, render, largeReport } from './helpers.mjs';

const RUNS = 15;
const PROGRAMS = 10000;
const median = xs => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const a = largeReport(PROGRAMS, 0);
const b = largeReport(PROGRAMS, 0);
b.system.collectedAt = '2026-06-01T08:00:00-03:00';
// A tenth updated, a twentieth removed and as many new ones.
b.software.programs = b.software.programs.map((p, i) => (i % 10 === 3 ? { ...p, version: p.version + '.1' } : p))
  .filter((_, i) => i % 20 !== 7)
  .concat(Array.from({ length: PROGRAMS / 20 }, (_, i) => ({ name: `Programa novo ${i}`, version: '1.0' })));
const textB = JSON.stringify(b);

const ctx = await launch();
const { page } = await open(ctx, render(a, 'bench-cmp'));
const runs = [];
for (let i = 0; i < RUNS; i++) {
  runs.push(await page.evaluate(textB => {
    const textA = document.getElementById('report-data').textContent;
    const R = loadReport();
    closeComparison();
    document.body.getBoundingClientRect();
    const t0 = performance.now();
    JSON.parse(textA);
    JSON.parse(textB);
    const t1 = performance.now();
    compareWithText(R, textB, 'outro.json');
    // The box laid out: what the user sees.
    void document.getElementById('cmp').offsetHeight;
    const t2 = performance.now();
    return { parse: t1 - t0, compare: t2 - t1, sizeA: textA.length, sizeB: textB.length,
      count: document.querySelector('.cmp-count').textContent, rows: document.querySelectorAll('#cmp tbody tr').length };
  }, textB));
}
await ctx.close();

const last = runs[runs.length - 1];
const parse = median(runs.map(r => r.parse)), compare = median(runs.map(r => r.compare));
// The fastest runs: what the code costs when the machine's other work leaves it alone.
const parseMin = Math.min(...runs.map(r => r.parse)), compareMin = Math.min(...runs.map(r => r.compare));
console.log(`load average: ${os.loadavg().map(x => x.toFixed(1)).join(' ')} on ${os.cpus().length} processors`);
console.log(`comparison of two reports with ${PROGRAMS} installed programs each (${(last.sizeA / 1e6).toFixed(1)} MB and ${(last.sizeB / 1e6).toFixed(1)} MB of JSON), median of ${RUNS}:`);
console.log(`  parsing both JSON texts:                         ${parse.toFixed(1)} ms`);
console.log(`  comparison from the other file's text to layout: ${compare.toFixed(1)} ms (${last.rows} table rows, "${last.count}")`);
console.log(`  ratio comparison / parsing:                      ${(compare / parse).toFixed(2)} (goal: at most 2)`);
console.log(`  fastest runs: parsing ${parseMin.toFixed(1)} ms, comparison ${compareMin.toFixed(1)} ms, ratio ${(compareMin / parseMin).toFixed(2)}`);
