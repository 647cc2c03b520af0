// Large folder trees shaped like the program's pruned ones (at most 14 kept
// subfolders a folder, nine levels, loose files and smaller folders summed
// into their own entries), and a later scan of the same disk, for the
// comparison's benchmark and its tests.

// A small deterministic generator, so that every run sees the same trees.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const MAX_KIDS = 14, MAX_DEPTH = 8;

// Sizes and counts from the leaves up; kept subfolders, then the entries for
// loose files and smaller folders, largest first as the program writes them.
function settle(node) {
  if (node.k) return;
  let s = node.own || 0, f = node.ownFiles || 0;
  const kids = node.c || [];
  for (const c of kids) {
    settle(c);
    s += c.s;
    f += c.f;
  }
  if (kids.length) {
    node.c = kids.filter(c => !c.k);
    if (node.own) node.c.push({ n: '(arquivos nesta pasta)', s: node.own, f: node.ownFiles, k: 'files' });
    if (node.small) node.c.push({ n: `(${node.smallCount} pastas menores)`, s: node.small, f: node.smallFiles, k: 'other' });
    s += node.small || 0;
    f += node.smallFiles || 0;
    node.c.sort((a, b) => b.s - a.s);
  } else {
    // A folder none of whose subfolders was kept lists nothing.
    s += node.small || 0;
    f += node.smallFiles || 0;
  }
  node.s = s;
  node.f = f;
}

// The report's form of a tree: only the keys the program writes.
function strip(node) {
  const out = { n: node.n, s: node.s, f: node.f };
  if (node.k) out.k = node.k;
  if (node.c && node.c.length) out.c = node.c.map(strip);
  return out;
}

// A working tree of `folders` kept folders under the volume `path`.
function grow(path, folders, rnd) {
  const root = { n: path, depth: 0, c: [] };
  const queue = [root];
  let made = 0, head = 0;
  while (made < folders && head < queue.length) {
    const parent = queue[head++];
    const want = Math.min(folders - made, 6 + Math.floor(rnd() * (MAX_KIDS - 5)));
    for (let i = 0; i < want; i++) {
      const kid = { n: `Pasta ${made} ${i % 3 ? 'dados' : 'Projetos'}`, depth: parent.depth + 1, c: [] };
      parent.c.push(kid);
      made++;
      if (kid.depth < MAX_DEPTH) queue.push(kid);
    }
  }
  const fill = node => {
    node.own = rnd() < 0.6 ? Math.round(2 ** (20 + rnd() * 16)) : 0;
    node.ownFiles = node.own ? 1 + Math.floor(rnd() * 500) : 0;
    if (node.c.length && rnd() < 0.7) {
      node.smallCount = 1 + Math.floor(rnd() * 40);
      node.small = Math.round(2 ** (22 + rnd() * 10));
      node.smallFiles = node.smallCount * 20;
    }
    if (!node.c.length) node.own = Math.round(2 ** (20 + rnd() * 16));
    node.c.forEach(fill);
  };
  fill(root);
  return root;
}

function copy(node) {
  return { ...node, c: (node.c || []).filter(c => !c.k).map(copy) };
}

// The same disk some weeks later. Most folders keep their size between two
// scans; the changes gather in a few places: here the loose files of one
// folder in ten changed (seven grew up to threefold, three shrank), one in
// fifty of the innermost folders dropped below the limit into its parent's
// smaller folders, about as many are new, and one in a hundred was renamed
// in case only.
function later(work, rnd) {
  const next = copy(work);
  const walk = node => {
    for (const kid of node.c) walk(kid);
    const r = rnd();
    if (r < 0.07) node.own = Math.round((node.own || 2 ** 24) * (1 + 2 * rnd()));
    else if (r < 0.1) node.own = Math.round((node.own || 0) * rnd());
    if (rnd() < 0.01) node.n = node.n.toUpperCase();
    const gone = node.c.filter(c => !c.c.length && rnd() < 0.02);
    for (const g of gone) {
      node.small = (node.small || 0) + Math.round(2 ** (20 + rnd() * 6));
      node.smallFiles = (node.smallFiles || 0) + 1;
      node.smallCount = (node.smallCount || 0) + 1;
    }
    node.c = node.c.filter(c => !gone.includes(c));
    for (let i = node.c.length; i < MAX_KIDS && node.depth < MAX_DEPTH && rnd() < 0.015; i++) {
      node.c.push({ n: `Nova ${Math.floor(rnd() * 1e9)}`, depth: node.depth + 1, c: [], own: Math.round(2 ** (24 + rnd() * 10)), ownFiles: 10 });
    }
  };
  walk(next);
  return next;
}

// Two scans of the volume `path` with about `folders` kept folders each:
// { before, after } in the report's form.
export function scanPair(folders, { path = 'C:\\', seed = 28 } = {}) {
  const rnd = random(seed);
  const first = grow(path, folders, rnd);
  const second = later(first, rnd);
  const a = copy(first), b = copy(second);
  settle(a);
  settle(b);
  return { before: strip(a), after: strip(b) };
}

export function countFolders(node) {
  let n = 0;
  for (const c of node.c || []) if (!c.k) n += 1 + countFolders(c);
  return n;
}

// The report's folder section for one volume tree.
export function foldersSection(tree, path = tree.n) {
  return { status: '', partial: false, partialReason: '', durationSeconds: 60, hints: [], note: '',
    roots: [{ path, device: path.slice(0, 2), fstype: 'NTFS', media: 'SSD', usedBytes: tree.s, totalBytes: Math.max(tree.s * 2, 1e12),
      scannedBytes: tree.s, files: tree.f, dirs: countFolders(tree), unreadable: 0, unscannedBytes: 0, tree }] };
}
