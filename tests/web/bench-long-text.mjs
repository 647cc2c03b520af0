// Measures, does not assert: opening and searching a hand-made report whose
// one field holds a million characters without a break, field by field.
//   QUORVEX_NATIVE_BIN=build/native/src/app/quorvex node tests/web/bench-long-text.mjs [runs]
import os from 'node:os';
import { launch, open, render, fixture } from './helpers.mjs';

const RUNS = Number(process.argv[2] || 3);
const TAIL = 'caudafinal';
const LONG = 'x'.repeat(1_000_000 - TAIL.length) + TAIL;
const median = xs => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const CASES = {
  'nenhum campo longo': () => {},
  'modelo do processador': r => { r.cpu.model = LONG; r.summary.cpu = LONG; },
  'nome da máquina': r => { r.system.hostname = LONG; r.summary.hostname = LONG; },
  'usuário': r => { r.system.user = LONG; r.summary.user = LONG; },
  'pasta no mapa': r => { r.folders.roots[0].tree.c[0].n = LONG; },
  'programa instalado': r => { r.software.programs[0].name = LONG; },
  'aviso da coleta': r => { r.notes = [LONG]; },
};

// One keystroke: the search and the style and layout it causes.
const keystroke = (page, q) => page.evaluate(async q => {
  const input = document.getElementById('search');
  const t0 = performance.now();
  input.value = q;
  runSearch();
  void document.body.offsetHeight;
  const ms = performance.now() - t0;
  await new Promise(done => { const wait = () => (search.pending ? setTimeout(wait, 4) : done()); wait(); });
  return { ms, status: document.getElementById('search-status').textContent };
}, q);

console.log(`load average: ${os.loadavg().map(x => x.toFixed(1)).join(' ')} on ${os.cpus().length} processors; ` +
  `program ${process.env.QUORVEX_NATIVE_BIN}`);
const ctx = await launch();
ctx.setDefaultNavigationTimeout(0);
ctx.setDefaultTimeout(0);
for (const [name, plant] of Object.entries(CASES)) {
  const r = fixture('complete.json');
  plant(r);
  const file = render(r, 'long');
  const opened = [], searched = [], found = [], cleared = [];
  let status = '';
  for (let i = 0; i < RUNS; i++) {
    const { page } = await open(ctx, file);
    opened.push(await page.evaluate(() => new Promise(done => requestAnimationFrame(() => done(performance.now())))));
    // The whole page laid out, as a reader scrolling to the end would have it.
    await page.evaluate(() => { window.scrollTo(0, document.body.scrollHeight); void document.body.offsetHeight; });
    searched.push((await keystroke(page, 'zzzz')).ms);
    const hit = await keystroke(page, TAIL);
    found.push(hit.ms);
    status = hit.status;
    cleared.push((await keystroke(page, '')).ms);
    await page.close();
  }
  console.log(`${name}: first frame ${median(opened).toFixed(0)} ms; keystroke with no match ${median(searched).toFixed(0)} ms, ` +
    `"${TAIL}" ${median(found).toFixed(0)} ms (${status || 'nada encontrado'}), clearing ${median(cleared).toFixed(0)} ms`);
}
await ctx.close();
