// The treemap layout is a pure function of the page's script: it runs here in
// Node, straight from its source file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import vm from 'node:vm';

const src = fs.readFileSync(new URL('../../src/report/web/js/squarify.js', import.meta.url), 'utf8');
const sandbox = {};
vm.runInNewContext(src + '\nthis.squarify = squarify; this.worstRatio = worstRatio;', sandbox);
const { worstRatio } = sandbox;
// Plain objects of this realm, so that deepEqual compares them by value.
const squarify = (...args) => JSON.parse(JSON.stringify(sandbox.squarify(...args)));

const items = vs => vs.map((value, i) => ({ id: i, value }));
const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-9 * Math.max(1, Math.abs(b)), `${what}: ${a} != ${b}`);

// Splits the rectangles back into the rows that laid them out: walking the
// remaining box, a row is a column of the box's full height when the box is
// at least as wide as high, else a row of its full width.
function rowsOf(rects, W, H) {
  const rows = [];
  let box = { x: 0, y: 0, w: W, h: H }, k = 0;
  while (k < rects.length) {
    const column = box.w >= box.h, side = column ? box.h : box.w;
    const row = [];
    let len = 0;
    while (k < rects.length && len < side - 1e-6 * side) { row.push(rects[k]); len += column ? rects[k].h : rects[k].w; k++; }
    near(len, side, 'row length');
    const thick = column ? row[0].w : row[0].h;
    if (column) box = { x: box.x + thick, y: box.y, w: box.w - thick, h: box.h };
    else box = { x: box.x, y: box.y + thick, w: box.w, h: box.h - thick };
    rows.push({ side, rects: row });
  }
  return rows;
}

const CASES = [
  ['paper example', [6, 6, 4, 3, 2, 2, 1], 6, 4],
  ['one item', [5], 300, 120],
  ['tall box', [50, 30, 10, 5, 3, 1, 1], 80, 400],
  ['many equal', Array(60).fill(7), 900, 420],
  ['steep tail', [1e12, 5e9, 3e8, 2e8, 1e6, 12, 1], 1000, 420],
  ['zeros inside', [40, 0, 20, 0, 0, 10], 200, 100],
];

test('squarify covers the box exactly, in item order, without overlap, dropping zero values', () => {
  for (const [name, values, W, H] of CASES) {
    const rects = squarify(items(values), 10, 20, W, H);
    assert.deepEqual(rects.map(r => r.item.id), values.map((v, i) => (v > 0 ? i : -1)).filter(i => i >= 0), name);
    const total = values.reduce((a, b) => a + b, 0);
    let sum = 0;
    for (const r of rects) {
      near(r.w * r.h, r.item.value * W * H / total, `${name}: area of ${r.item.id}`);
      assert.ok(r.x >= 10 - 1e-9 && r.y >= 20 - 1e-9 && r.x + r.w <= 10 + W + 1e-6 && r.y + r.h <= 20 + H + 1e-6, `${name}: ${JSON.stringify(r)} outside`);
      sum += r.w * r.h;
    }
    near(sum, W * H, `${name}: areas`);
    for (let a = 0; a < rects.length; a++) {
      for (let b = a + 1; b < rects.length; b++) {
        const p = rects[a], q = rects[b];
        const ox = Math.min(p.x + p.w, q.x + q.w) - Math.max(p.x, q.x);
        const oy = Math.min(p.y + p.h, q.y + q.h) - Math.max(p.y, q.y);
        assert.ok(ox <= 1e-6 || oy <= 1e-6, `${name}: ${a} overlaps ${b}`);
      }
    }
  }
});

test('squarify closes a row exactly when the next item would worsen its worst aspect ratio', () => {
  for (const [name, values, W, H] of CASES) {
    const rects = squarify(items(values), 0, 0, W, H);
    const rows = rowsOf(rects, W, H);
    const areas = rects.map(r => r.w * r.h);
    let k = 0;
    for (const row of rows) {
      const n = row.rects.length;
      const ratio = as => worstRatio(as.reduce((a, b) => a + b, 0), Math.max(...as), Math.min(...as), row.side);
      const mine = areas.slice(k, k + n);
      // Each item joined because it did not make the row worse...
      for (let j = 1; j < n; j++) assert.ok(ratio(mine.slice(0, j + 1)) <= ratio(mine.slice(0, j)) + 1e-9, `${name}: row at ${k}, item ${j}`);
      // ...and the row stopped because the next one would have.
      if (k + n < areas.length) assert.ok(ratio(areas.slice(k, k + n + 1)) > ratio(mine), `${name}: row at ${k} stopped early`);
      k += n;
    }
    assert.equal(k, rects.length, name);
  }
  // The first column of the classic example: 6 and 6 stacked, 3 wide.
  const first = squarify(items([6, 6, 4, 3, 2, 2, 1]), 0, 0, 6, 4).slice(0, 4).map(r => [r.x, r.y, r.w, r.h].map(v => +v.toFixed(4)));
  assert.deepEqual(first, [[0, 0, 3, 2], [0, 2, 3, 2], [3, 0, 1.7143, 2.3333], [4.7143, 0, 1.2857, 2.3333]]);
});

test('squarify gives nothing for a zero total or an empty box', () => {
  for (const [vs, w, h] of [[[0, 0], 100, 100], [[], 100, 100], [[5, 3], 0, 100], [[5, 3], 100, 0], [[5], NaN, 10], [[null, 'x'], 10, 10]]) {
    assert.deepEqual(squarify(items(vs), 0, 0, w, h), [], JSON.stringify([vs, w, h]));
  }
});
