// Measures, does not assert: comparing two folder scans of 100,000 kept
// folders each, against the time the page takes to draw the folder map once.
//   QUORVEX_NATIVE_BIN=build/native/src/app/quorvex node tests/web/bench-folders.mjs
import os from 'node:os';
import { launch, open, render, fixture } from './helpers.mjs';
import { scanPair, countFolders, foldersSection } from './folder-trees.mjs';

const RUNS = 15;
const FOLDERS = 100000;
const median = xs => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const { before, after } = scanPair(FOLDERS);
const a = fixture('full.json');
a.system.collectedAt = '2026-06-01T08:00:00-03:00';
a.folders = foldersSection(after);
const b = fixture('full.json');
b.folders = foldersSection(before);
const textB = JSON.stringify(b);

const ctx = await launch();
ctx.setDefaultNavigationTimeout(0);
const { page } = await open(ctx, render(a, 'bench-folders'));
await page.waitForSelector('.tm-map[data-tm="0"] .tm-block');
const runs = [];
for (let i = 0; i < RUNS; i++) {
  runs.push(await page.evaluate(textB => {
    const A = loadReport(), B = JSON.parse(textB);
    closeComparison();
    const map = document.querySelector('.tm-map[data-tm="0"]');
    void document.body.offsetHeight;
    // The map of the volume's top folder, laid out: what every opening,
    // resize and return to the top draws.
    const t0 = performance.now();
    tmRender(0);
    void map.offsetHeight;
    const t1 = performance.now();
    const d = fdCompare(A, B, 20);
    const t2 = performance.now();
    try { showComparison(A, B, 'outro.json'); } catch (e) { /* card not built yet */ }
    void document.getElementById('cmp').offsetHeight;
    const t3 = performance.now();
    return { map: t1 - t0, diff: t2 - t1, shown: t3 - t2, visited: d.visited, blocks: map.querySelectorAll('.tm-block').length };
  }, textB));
}
await ctx.close();

const last = runs[runs.length - 1];
const map = median(runs.map(r => r.map)), diff = median(runs.map(r => r.diff)), shown = median(runs.map(r => r.shown));
const mapMin = Math.min(...runs.map(r => r.map)), diffMin = Math.min(...runs.map(r => r.diff));
console.log(`load average: ${os.loadavg().map(x => x.toFixed(1)).join(' ')} on ${os.cpus().length} processors`);
console.log(`two folder scans of ${countFolders(after)} and ${countFolders(before)} kept folders (${(textB.length / 1e6).toFixed(1)} MB of JSON each), median of ${RUNS}:`);
console.log(`  drawing the folder map once (${last.blocks} blocks, laid out):  ${map.toFixed(1)} ms`);
console.log(`  comparing the two scans:                                ${diff.toFixed(1)} ms ` +
  `(${last.visited} folders looked at)`);
console.log(`  ratio comparison / map:                                 ${(diff / map).toFixed(2)} (goal: under 0.5)`);
console.log(`  the whole comparison box with the folder card, laid out: ${shown.toFixed(1)} ms`);
console.log(`  fastest runs: map ${mapMin.toFixed(1)} ms, comparison ${diffMin.toFixed(1)} ms, ratio ${(diffMin / mapMin).toFixed(2)}`);
