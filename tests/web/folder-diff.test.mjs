// Matching and bounding of two folder scans: pure functions of the page's
// script, run here in Node straight from their source files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import vm from 'node:vm';
import { scanPair, foldersSection } from './folder-trees.mjs';

const read = f => fs.readFileSync(new URL('../../src/report/web/js/' + f, import.meta.url), 'utf8');
const sandbox = {};
vm.runInNewContext(read('format.js') + read('folder-diff.js') +
  '\nObject.assign(this, { fdFold, fdCompare, fdAllRows, fdChildGrowth, fdScan, fdRootKey, fdCaseless });', sandbox);
// Plain objects of this realm, so that deepEqual compares them by value.
const plain = v => JSON.parse(JSON.stringify(v));
const { fdFold, fdRootKey, fdCaseless } = sandbox;

const GB = 1e9, MB = 1e6;
const dir = (n, s, ...c) => (c.length ? { n, s, f: 1, c } : { n, s, f: 1 });
const files = s => ({ n: '(arquivos nesta pasta)', s, f: 1, k: 'files' });
const others = (count, s) => ({ n: `(${count} pastas menores)`, s, f: 1, k: 'other' });

function report(when, trees, extra = {}) {
  const roots = Object.entries(trees).map(([path, tree]) => ({ path, device: path.slice(0, 2), usedBytes: tree.s, totalBytes: 1000 * GB, tree }));
  return { tool: { version: '0.5.1', ...extra.tool }, system: { collectedAt: when },
    folders: { status: '', partial: false, partialReason: '', roots } };
}
const OLD = '2026-01-10T10:00:00-03:00', NEW = '2026-03-10T10:00:00-03:00';

// Each row as path, before, after and growth interval, in the GB of the
// fixtures; a path ending in * is missing from one of the trees.
const gb = v => Math.round(v / MB) / 1000;
const rowsOf = list => plain(list).map(r => [r.names.join('/') + (r.missing ? '*' : ''), r.before.map(gb), r.after.map(gb), [gb(r.lo), gb(r.hi)]]);
const compare = (a, b, limit = Infinity) => {
  const d = sandbox.fdCompare(a, b, limit);
  if (d) for (const cls of ['grown', 'shrunk', 'unknown']) d.rows[cls].sort((x, y) => x.seq - y.seq);
  return d;
};

test('case folding follows Windows: one character at a time, simple folding only', () => {
  const CASES = [
    ['Users', 'users'], ['ÁRVORE', 'árvore'], ['JOÃO', 'joão'], ['ΟΔΟΣ', 'οδοσ'], ['οδος', 'οδοσ'],
    // Full folding would turn these into two letters; Windows keeps them.
    ['Straße', 'straße'], ['İstanbul', 'İstanbul'], ['ẞ', 'ß'],
  ];
  for (const [name, folded] of CASES) assert.equal(fdFold(name), folded, name);
  assert.deepEqual([fdCaseless('C:\\'), fdCaseless('\\\\srv\\share'), fdCaseless('/'), fdCaseless('/home')], [true, true, false, false]);
  assert.deepEqual([fdRootKey('C:\\', true), fdRootKey('c:', true), fdRootKey('/', false), fdRootKey('/Data/', false)],
    ['c:', 'c:', '/', '/Data']);
});

// One table: the earlier and the later tree of C:\ (or of another volume), and
// what every folder's row must be, grouped by class in walk order.
const MATCHING = [
  {
    name: 'a folder in both trees: exact growth and shrinkage',
    before: dir('C:\\', 100 * GB, dir('Users', 60 * GB, dir('ana', 60 * GB)), dir('Windows', 40 * GB)),
    after: dir('C:\\', 103 * GB, dir('Users', 65 * GB, dir('ana', 65 * GB)), dir('Windows', 38 * GB)),
    grown: [['Users', [60, 60], [65, 65], [5, 5]], ['Users/ana', [60, 60], [65, 65], [5, 5]]],
    shrunk: [['Windows', [40, 40], [38, 38], [-2, -2]]],
  },
  {
    name: 'names differing in case match on a Windows volume',
    before: dir('C:\\', 10 * GB, dir('USERS', 10 * GB, dir('Ana', 10 * GB))),
    after: dir('c:\\', 15 * GB, dir('Users', 15 * GB, dir('ana', 15 * GB))),
    grown: [['Users', [10, 10], [15, 15], [5, 5]], ['Users/ana', [10, 10], [15, 15], [5, 5]]],
  },
  {
    name: 'names differing in case are two folders on another system',
    path: '/',
    before: dir('/', 10 * GB, dir('home', 10 * GB, dir('Ana', 10 * GB))),
    after: dir('/', 10 * GB, dir('home', 10 * GB, dir('ana', 10 * GB))),
    // Each is missing from a folder that lists everything it holds: 0 there.
    grown: [['home/ana*', [0, 0], [10, 10], [10, 10]]],
    shrunk: [['home/Ana*', [10, 10], [0, 0], [-10, -10]]],
  },
  {
    name: 'a folder new in the later tree is bounded by the earlier "smaller folders"',
    before: dir('C:\\', 50 * GB, dir('Dados', 50 * GB, dir('Velha', 49.7 * GB), others(3, 0.3 * GB))),
    after: dir('C:\\', 55 * GB, dir('Dados', 55 * GB, dir('Velha', 49.7 * GB), dir('Nova', 5 * GB, dir('Fotos', 4 * GB)), others(3, 0.3 * GB))),
    grown: [['Dados', [50, 50], [55, 55], [5, 5]], ['Dados/Nova*', [0, 0.3], [5, 5], [4.7, 5]], ['Dados/Nova/Fotos*', [0, 0.3], [4, 4], [3.7, 4]]],
  },
  {
    name: 'a folder pruned from the later tree is bounded there, never gone',
    before: dir('C:\\', 30 * GB, dir('Jogos', 30 * GB, dir('A', 20 * GB), dir('B', 10 * GB))),
    after: dir('C:\\', 21 * GB, dir('Jogos', 21 * GB, dir('A', 20 * GB), others(1, 1 * GB))),
    shrunk: [['Jogos', [30, 30], [21, 21], [-9, -9]], ['Jogos/B*', [10, 10], [0, 1], [-10, -9]]],
  },
  {
    name: 'a kept folder without children bounds everything below it by its size',
    before: dir('C:\\', 40 * GB, dir('Projetos', 40 * GB)),
    after: dir('C:\\', 42 * GB, dir('Projetos', 42 * GB, dir('web', 30 * GB), dir('api', 12 * GB))),
    grown: [['Projetos', [40, 40], [42, 42], [2, 2]]],
    unknown: [['Projetos/web*', [0, 40], [30, 30], [-10, 30]], ['Projetos/api*', [0, 40], [12, 12], [-28, 12]]],
  },
  {
    name: 'listed loose files leave no room for a missing subfolder',
    before: dir('C:\\', 10 * GB, dir('X', 10 * GB, dir('y', 8 * GB), files(2 * GB))),
    after: dir('C:\\', 10 * GB, dir('X', 10 * GB, dir('y', 7 * GB), dir('z', 3 * GB))),
    shrunk: [['X/y', [8, 8], [7, 7], [-1, -1]]],
    grown: [['X/z*', [0, 0], [3, 3], [3, 3]]],
  },
  {
    name: 'a name matches its exact twin first, even where case alone tells two folders apart',
    before: dir('C:\\', 10 * GB, dir('Foo', 6 * GB), dir('foo', 4 * GB)),
    after: dir('C:\\', 11 * GB, dir('Foo', 11 * GB)),
    grown: [['Foo', [6, 6], [11, 11], [5, 5]]],
    shrunk: [['foo*', [4, 4], [0, 0], [-4, -4]]],
  },
  {
    name: 'differing in case only, two folders on one side match neither',
    before: dir('C:\\', 10 * GB, dir('Foo', 6 * GB), dir('foo', 4 * GB)),
    after: dir('C:\\', 10 * GB, dir('FOO', 10 * GB)),
    grown: [['FOO*', [0, 0], [10, 10], [10, 10]]],
    shrunk: [['Foo*', [6, 6], [0, 0], [-6, -6]], ['foo*', [4, 4], [0, 0], [-4, -4]]],
  },
];

test('folders are matched by volume and path, and a missing one is bounded by what its tree knows', () => {
  for (const c of MATCHING) {
    const path = c.path || 'C:\\';
    const d = compare(report(OLD, { [path]: c.before }), report(NEW, { [path]: c.after }));
    const got = { grown: rowsOf(d.rows.grown), shrunk: rowsOf(d.rows.shrunk), unknown: rowsOf(d.rows.unknown) };
    assert.deepEqual(plain(got), { grown: c.grown || [], shrunk: c.shrunk || [], unknown: c.unknown || [] }, c.name);
  }
});

test('the later report is the later collection, whichever side it is on', () => {
  const older = report(OLD, { 'C:\\': dir('C:\\', 10 * GB, dir('a', 10 * GB)) });
  const newer = report(NEW, { 'C:\\': dir('C:\\', 15 * GB, dir('a', 15 * GB)) });
  for (const [A, B, afterIsA] of [[newer, older, true], [older, newer, false]]) {
    const d = compare(A, B);
    assert.deepEqual([d.afterIsA, d.dated, rowsOf(d.rows.grown)], [afterIsA, true, [['a', [10, 10], [15, 15], [5, 5]]]]);
  }
  // Without dates to tell, the other report is the earlier one.
  const undated = compare({ ...older, system: {} }, newer);
  assert.deepEqual([undated.afterIsA, undated.dated, rowsOf(undated.rows.shrunk)], [true, false, [['a', [15, 15], [10, 10], [-5, -5]]]]);
});

test('volumes are matched by path; the others are left out and said', () => {
  const tree = (p, s) => dir(p, s, dir('x', s));
  const A = report(NEW, { 'c:': tree('c:', 12 * GB), 'E:\\': tree('E:\\', 5 * GB) });
  const B = report(OLD, { 'C:\\': tree('C:\\', 10 * GB), 'D:\\': tree('D:\\', 5 * GB) });
  B.folders.roots.push({ path: 'F:\\', tree: null });
  A.folders.roots.push({ path: 'F:\\', tree: dir('F:\\', GB, dir('y', GB)) });
  const d = compare(A, B);
  assert.deepEqual(plain(d.roots.map(m => [m.path, !!m.a, !!m.b, m.compared])),
    [['c:', true, true, true], ['E:\\', true, false, false], ['F:\\', true, true, false], ['D:\\', false, true, false]]);
  assert.deepEqual(rowsOf(d.rows.grown), [['x', [10, 10], [12, 12], [2, 2]]]);
});

test('a report without a folder scan has nothing to compare, and says why', () => {
  const ok = report(NEW, { 'C:\\': dir('C:\\', GB, dir('a', GB)) });
  const CASES = [
    [{}, 'o relatório não traz essa parte'],
    [{ folders: null }, 'o relatório não traz essa parte'],
    [{ folders: { status: 'não solicitada' } }, 'não solicitada'],
    [{ folders: { status: 'não coletado nesta versão', roots: [] } }, 'não coletado nesta versão'],
    [{ folders: { status: '', roots: [{ path: 'C:\\', tree: null }] } }, 'nenhuma árvore de pastas guardada'],
    [{ folders: { status: '', roots: 'x' } }, 'nenhuma árvore de pastas guardada'],
  ];
  for (const [extra, reason] of CASES) {
    const R = { tool: {}, system: {}, ...extra };
    assert.deepEqual(plain(sandbox.fdScan(R)), { ok: false, reason }, JSON.stringify(extra));
    assert.equal(compare(ok, R), null);
    assert.equal(compare(R, ok), null);
  }
});

test('an anonymous copy against a full report leaves the profiles out; two anonymous copies match', () => {
  const tree = (who, s) => dir('C:\\', s + 10 * GB, dir('Users', s, dir(who, s, dir('Documents', s))), dir('Windows', 10 * GB));
  const full = report(OLD, { 'C:\\': tree('joão', 10 * GB) });
  const anon = (when, s) => report(when, { 'C:\\': tree('usuário 1', s) }, { tool: { anonymous: true } });
  const one = compare(anon(NEW, 15 * GB), full);
  // Users itself keeps its name and compares; nothing below it is matched.
  assert.deepEqual(rowsOf(one.rows.grown), [['Users', [10, 10], [15, 15], [5, 5]]]);
  assert.deepEqual([one.rows.shrunk.length, one.rows.unknown.length], [0, 0]);
  assert.deepEqual(plain(one.hidden.map(h => h.names)), [['Users']]);
  const both = compare(anon(NEW, 15 * GB), anon(OLD, 10 * GB));
  assert.deepEqual(rowsOf(both.rows.grown).map(r => r[0]), ['Users', 'Users/usuário 1', 'Users/usuário 1/Documents']);
  assert.deepEqual(plain(both.hidden), []);
});

test('short lists keep the surest changes first, deeper folders before their parents on a tie', () => {
  const before = dir('C:\\', 100 * GB, dir('A', 50 * GB, dir('a1', 50 * GB, dir('a2', 50 * GB))), dir('B', 30 * GB), dir('C', 20 * GB, dir('velho', 18 * GB), others(2, 2 * GB)));
  const after = dir('C:\\', 120 * GB, dir('A', 55 * GB, dir('a1', 55 * GB, dir('a2', 55 * GB))), dir('B', 36 * GB), dir('C', 29 * GB, dir('velho', 19 * GB), dir('novo', 8 * GB), others(2, 2 * GB)));
  const A = report(NEW, { 'C:\\': after }), B = report(OLD, { 'C:\\': before });
  const top = sandbox.fdCompare(A, B, 3);
  // C grew 9 exactly; novo surely 6 and maybe 8 (8 now, at most 2 then), B 6 exactly.
  assert.deepEqual(plain(top.rows.grown.map(r => r.names.join('/'))), ['C', 'C/novo', 'B']);
  assert.deepEqual(plain(sandbox.fdAllRows(A, B, 'grown').map(r => r.names.join('/'))), ['C', 'C/novo', 'B', 'A/a1/a2', 'A/a1', 'A', 'C/velho']);
});

test('the map colours each child of the folder shown against the other tree', () => {
  const before = dir('C:\\', 50 * GB, dir('Users', 30 * GB, dir('ana', 20 * GB), others(4, GB), files(9 * GB)), dir('Temp', 20 * GB));
  const after = dir('C:\\', 56 * GB, dir('Users', 36 * GB, dir('Ana', 22 * GB), dir('bia', 3 * GB), others(5, 2 * GB), files(9 * GB)), dir('Temp', 20 * GB, dir('x', 20 * GB, dir('y', 3 * GB))));
  const growth = (path, o) => plain(sandbox.fdChildGrowth(path, before, { caseless: true, afterIsA: true, hideProfiles: false, ...o }))
    .map(g => g && [gb(g.lo), gb(g.hi), g.bounded]);
  const users = after.c[0], temp = after.c[1];
  assert.deepEqual(growth([after]), [[6, 6, false], [0, 0, false]]);
  // ana and Ana are one folder; bia is inside the earlier "smaller folders";
  // that entry itself gathers other folders on each side: not compared.
  assert.deepEqual(growth([after, users]), [[2, 2, false], [2, 3, true], null, [0, 0, false]]);
  // Below a folder the earlier tree kept without children: bounded by its size.
  assert.deepEqual(growth([after, temp]), [[0, 20, true]]);
  // Deeper than the earlier tree knows: the same bound as the nearest known folder.
  assert.deepEqual(growth([after, temp, temp.c[0]]), [[-17, 3, true]]);
  // This report is the earlier one: growth runs the other way.
  assert.deepEqual(growth([after], { afterIsA: false }), [[-6, -6, false], [0, 0, false]]);
  // An anonymous copy against a full report: nothing under Users compares.
  assert.deepEqual(growth([after], { hideProfiles: true }), [[6, 6, false], [0, 0, false]]);
  assert.deepEqual(growth([after, users], { hideProfiles: true }), [null, null, null, null]);
});

test('the short lists of a walk that skips small folders are the heads of the full lists', () => {
  const key = r => r.root.path + '|' + r.names.join('/');
  // The trees are large enough for the walk to skip folders and for some
  // rows to be bounded either way.
  const seen = { unknown: 0, skipped: 0 };
  for (const seed of [1, 2, 3]) {
    const { before, after } = scanPair(3000, { seed });
    const A = { tool: {}, system: { collectedAt: NEW }, folders: foldersSection(after) };
    const B = { tool: {}, system: { collectedAt: OLD }, folders: foldersSection(before) };
    const all = Object.fromEntries(['grown', 'shrunk', 'unknown'].map(cls => [cls, sandbox.fdAllRows(A, B, cls)]));
    const everything = sandbox.fdCompare(A, B, Infinity).visited;
    for (const limit of [1, 10, 20]) {
      const top = sandbox.fdCompare(A, B, limit);
      for (const cls of ['grown', 'shrunk']) {
        assert.ok(all[cls].length > limit, `seed ${seed}: ${all[cls].length} ${cls}`);
        assert.deepEqual(top.rows[cls].map(key), all[cls].slice(0, limit).map(key), `seed ${seed}, ${limit} ${cls}`);
      }
      // Either way: every one that may have changed as much as the last rows listed.
      const floor = top.rows.grown[limit - 1].lo, ceiling = top.rows.shrunk[limit - 1].hi;
      const unknown = all.unknown.filter(r => r.hi >= floor || r.lo <= ceiling);
      assert.deepEqual(top.rows.unknown.map(key), unknown.slice(0, limit).map(key), `seed ${seed}, ${limit} unknown`);
      seen.unknown += unknown.length;
      seen.skipped += top.visited < everything;
    }
  }
  assert.ok(seen.unknown > 0 && seen.skipped === 9, JSON.stringify(seen));
});
