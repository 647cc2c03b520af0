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
    closeComparison();
    // This report, parsed once when the page opened.
    const A = window.__A || (window.__A = loadReport());
    const map = document.querySelector('.tm-map[data-tm="0"]');
    void document.body.offsetHeight;
    // The map of the volume's top folder, laid out: what every opening,
    // resize and return to the top draws.
    const t0 = performance.now();
    tmRender(0);
    void map.offsetHeight;
    const t1 = performance.now();
    // The other file's text parsed, as the comparison receives it.
    const B = JSON.parse(textB);
    const t2 = performance.now();
    const d = fdCompare(A, B, FG_TOP);
    const t3 = performance.now();
    const all = fdAllRows(A, B, 'grown');
    const t4 = performance.now();
    showComparison(A, B, 'outro.json');
    void document.getElementById('cmp').offsetHeight;
    const t5 = performance.now();
    return { map: t1 - t0, parse: t2 - t1, diff: t3 - t2, all: t4 - t3, shown: t5 - t4, visited: d.visited, grown: all.length,
      blocks: map.querySelectorAll('.tm-block').length };
  }, textB));
}
await ctx.close();

const pick = k => median(runs.map(r => r[k])), least = k => Math.min(...runs.map(r => r[k]));
const last = runs[runs.length - 1];
const [map, diff, all, shown, parse] = ['map', 'diff', 'all', 'shown', 'parse'].map(pick);
console.log(`load average: ${os.loadavg().map(x => x.toFixed(1)).join(' ')} on ${os.cpus().length} processors`);
console.log(`two folder scans of ${countFolders(after)} and ${countFolders(before)} kept folders (${(textB.length / 1e6).toFixed(1)} MB of JSON each), median of ${RUNS}:`);
console.log(`  drawing the folder map once (${last.blocks} blocks, laid out):           ${map.toFixed(1)} ms`);
console.log(`  comparing the two scans for the card (${last.visited} folders looked at): ${diff.toFixed(1)} ms`);
console.log(`  ratio comparison / map:                                          ${(diff / map).toFixed(2)} (goal: under 0.5)`);
console.log(`  every folder of both trees ("ver todas", ${last.grown} grew):          ${all.toFixed(1)} ms, ratio ${(all / map).toFixed(2)}`);
console.log(`  the comparison box with the folder card, laid out:              ${shown.toFixed(1)} ms`);
console.log(`  parsing the other file's JSON, for scale:                       ${parse.toFixed(1)} ms`);
console.log(`  fastest runs: map ${least('map').toFixed(1)} ms, comparison ${least('diff').toFixed(1)} ms, ratio ${(least('diff') / least('map')).toFixed(2)}`);
