// ---- Comparing two folder scans -------------------------------------------------------
// Pure: no DOM, so that it also runs under Node for its unit tests.
//
// Each report keeps a pruned tree per volume. A folder missing from one tree
// may just have been too small to keep there, so it is never taken as created
// or deleted: its size on that side lies between 0 and what that tree knows of
// the place, the part of its nearest kept ancestor that no listed entry
// accounts for (the "smaller folders" entry, or all of a folder kept without
// children). Every difference is therefore an interval [lo, hi] of growth from
// the earlier scan to the later one; most are exact (lo = hi).

// Real trees are nine levels deep; a foreign file nested deeper is not walked
// further.
const FD_MAX_DEPTH = 64;
// Above this many subfolders, siblings are matched through a map rather than
// by scanning the other side's list.
const FD_LINEAR_MATCH = 24;

// Windows compares names ignoring case, one character at a time (simple case
// folding): "ß" stays "ß", "İ" stays "İ", "Σ" and "ς" both become "σ".
function fdFold(name) {
  if (!/[^\x00-\x7f]/.test(name)) return name.toLowerCase();
  let out = '';
  for (const ch of name) {
    let u = ch.toUpperCase();
    if (u.length !== ch.length) u = ch;
    const l = u.toLowerCase();
    out += l.length === u.length ? l : u;
  }
  return out;
}

// Volumes written with a drive letter or backslashes are Windows volumes.
function fdCaseless(path) {
  return /^[A-Za-z]:/.test(path) || path.includes('\\');
}

// The key two reports' volumes are matched by: the path without a trailing
// separator ("C:\" and "C:" are one volume), folded on Windows.
function fdRootKey(path, caseless) {
  const p = path.replace(/[\\/]+$/, '') || path;
  return caseless ? fdFold(p) : p;
}

// Values of the other file come from anyone: a text or a number of the
// wrong type is the empty text or 0, and nothing in it is ever asked to turn
// itself into a text (an object may refuse, or lie).
function fdText(v) {
  if (typeof v === 'string') return v;
  return typeof v === 'number' && Number.isFinite(v) ? String(v) : '';
}
function fdNum(v) {
  if (typeof v === 'number') return Number.isFinite(v) ? v : 0;
  return typeof v === 'string' ? num(v) : 0;
}
function fdSize(n) {
  const v = n.s;
  if (typeof v === 'number') return v > 0 && v <= Number.MAX_VALUE ? v : 0;
  return Math.max(0, fdNum(v));
}
function fdName(n) { return typeof n.n === 'string' ? n.n : fdText(n.n); }
function fdKind(n) { return typeof n.k === 'string' ? n.k : fdText(n.k); }
function fdIsRecord(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }
function fdIsFolder(v) { return fdIsRecord(v) && (v.k === undefined || fdKind(v) === ''); }
function fdKids(n) { return Array.isArray(n.c) ? n.c : FD_NONE; }
const FD_NONE = [];

// The part of a node's size that none of its listed entries accounts for,
// other than the entry that gathers the smaller folders: that entry is just
// this remainder, and a folder missing from the list lies inside it.
function fdRemainder(n) {
  const kids = fdKids(n);
  let listed = 0;
  for (let i = 0; i < kids.length; i++) {
    const k = kids[i];
    if (fdIsRecord(k) && fdKind(k) !== 'other') listed += fdSize(k);
  }
  return Math.max(0, fdSize(n) - listed);
}

// The profiles folder of a volume: where an anonymous copy replaces names.
function fdIsProfiles(name, caseless) {
  if (caseless) {
    const f = fdFold(name);
    return f === 'users' || f === 'documents and settings';
  }
  return name === 'home' || name === 'Users';
}

// Pairs the subfolders of two matched folders. A name matches its exact
// twin; failing that, on Windows, the one folder on the other side that
// differs only in case, when each side has just one such. m[i] becomes the
// index in bk of the match of ak[i], -1 for none, -2 when ak[i] is no
// folder; used[j] is 1 for the entries of bk that are matched or no folder;
// nb is scratch for the names of bk. Returns how many folders of both sides
// are left without a match.
function fdPair(bk, ak, caseless, m, used, nb) {
  let openB = 0;
  for (let j = 0; j < bk.length; j++) {
    const folder = fdIsFolder(bk[j]);
    used[j] = folder ? 0 : 1;
    nb[j] = folder ? fdName(bk[j]) : null;
    openB += folder ? 1 : 0;
  }
  let index = null;
  if (bk.length > FD_LINEAR_MATCH) {
    index = new Map();
    for (let j = bk.length - 1; j >= 0; j--) if (!used[j]) index.set(nb[j], j);
  }
  let open = 0;
  for (let i = 0; i < ak.length; i++) {
    m[i] = -1;
    if (!fdIsFolder(ak[i])) { m[i] = -2; continue; }
    const name = fdName(ak[i]);
    if (index) {
      const j = index.get(name);
      if (j !== undefined && !used[j]) { m[i] = j; used[j] = 1; }
    } else if (i < bk.length && !used[i] && nb[i] === name) {
      // Both sides list by size: mostly the same folder in the same place.
      m[i] = i;
      used[i] = 1;
    } else {
      for (let j = 0; j < bk.length; j++) {
        if (!used[j] && nb[j] === name) { m[i] = j; used[j] = 1; break; }
      }
    }
    if (m[i] === -1) open++;
    else openB--;
  }
  if (!caseless || !open || !openB) return open + openB;
  const ka = new Map(), kb = new Map();
  for (let i = 0; i < ak.length; i++) {
    if (m[i] !== -1) continue;
    const key = fdFold(fdName(ak[i]));
    ka.set(key, ka.has(key) ? -1 : i);
  }
  for (let j = 0; j < bk.length; j++) {
    if (used[j]) continue;
    const key = fdFold(nb[j]);
    kb.set(key, kb.has(key) ? -1 : j);
  }
  for (const [key, i] of ka) {
    const j = kb.get(key);
    if (i >= 0 && j !== undefined && j >= 0) { m[i] = j; used[j] = 1; open -= 2; }
  }
  return open + openB;
}

// Without a counterpart: every folder of ak unmatched, every entry of bk open.
function fdUnpaired(bk, ak, m, used) {
  for (let j = 0; j < bk.length; j++) used[j] = fdIsFolder(bk[j]) ? 0 : 1;
  for (let i = 0; i < ak.length; i++) m[i] = fdIsFolder(ak[i]) ? -1 : -2;
}

// Which of the two reports is the later one: the one collected later; with
// no dates to tell, the other report is taken as the earlier, as the rest of
// the comparison does for program versions.
function fdOrder(A, B) {
  const ta = Date.parse(fdText(obj(A.system).collectedAt)), tb = Date.parse(fdText(obj(B.system).collectedAt));
  const dated = Number.isFinite(ta) && Number.isFinite(tb) && ta !== tb;
  return { afterIsA: dated ? ta > tb : true, dated };
}

// A report's folder scan, or why there is none to compare.
function fdScan(R) {
  const F = R.folders;
  if (F === undefined || F === null) return { ok: false, reason: 'o relatório não traz essa parte' };
  const f = obj(F);
  if (f.status !== undefined && f.status !== null && f.status !== '') return { ok: false, reason: fdText(f.status) || 'sem análise' };
  const roots = arr(f.roots).map(obj);
  if (!roots.some(rt => Object.keys(obj(rt.tree)).length > 0)) return { ok: false, reason: 'nenhuma árvore de pastas guardada' };
  return { ok: true, roots, partial: f.partial === true, partialReason: fdText(f.partialReason) };
}

function fdAnonymous(R) { return obj(R.tool).anonymous === true; }

// Volumes of both reports side by side, matched by path.
function fdMatchRoots(rootsA, rootsB) {
  const out = [];
  const byKey = new Map();
  const put = (rt, side) => {
    const path = fdText(rt.path);
    const caseless = fdCaseless(path);
    const key = fdRootKey(path, caseless);
    let m = byKey.get(key);
    if (!m) {
      m = { key, path, caseless, a: null, b: null };
      byKey.set(key, m);
      out.push(m);
    }
    // A second volume with the same key in one report is left unmatched.
    if (m[side]) out.push({ key, path, caseless, a: side === 'a' ? rt : null, b: side === 'b' ? rt : null });
    else m[side] = rt;
  };
  for (const rt of rootsA) put(rt, 'a');
  for (const rt of rootsB) put(rt, 'b');
  return out;
}

// Row order within each class: the surest change first (for rows that may
// have gone either way, the largest change they may hide), then the deeper
// (more precise) folder, then the walk's order. Negative when the row with
// (lo, hi, depth, seq) comes before row y.
function fdCmp(cls, lo, hi, depth, seq, y) {
  if (cls === 'grown') return y.lo - lo || y.hi - hi || y.depth - depth || seq - y.seq;
  if (cls === 'shrunk') return hi - y.hi || lo - y.lo || y.depth - depth || seq - y.seq;
  return Math.max(y.hi, -y.lo) - Math.max(hi, -lo) || y.depth - depth || seq - y.seq;
}
function fdOrderOf(cls) { return (x, y) => fdCmp(cls, x.lo, x.hi, x.depth, x.seq, y); }

// Where a row goes: grown (surely more), shrunk (surely less), unknown (the
// interval holds 0 and more besides), or same (exactly 0).
function fdClass(lo, hi) {
  if (lo > 0) return 'grown';
  if (hi < 0) return 'shrunk';
  return lo === hi ? 'same' : 'unknown';
}

// With a limit, keeps the first `limit` grown and shrunk rows in order, and
// the rows that may have gone either way by as much as the last of those;
// with limit Infinity, every row, unordered.
function fdSink(limit) {
  return { limit, seq: 0, rows: { grown: [], shrunk: [], unknown: [] } };
}

// The growth the grown list's last row has, and the shrinkage of the shrunk
// list's; a list not full yet takes anything.
function fdGrownFloor(s) {
  const g = s.rows.grown;
  return g.length < s.limit ? -Infinity : g[g.length - 1].lo;
}
function fdShrunkCeiling(s) {
  const k = s.rows.shrunk;
  return k.length < s.limit ? Infinity : k[k.length - 1].hi;
}

// Whether a folder of at most bMax bytes before and aMax after, or anything
// in it, may still make a short list.
function fdMayMatter(s, bMax, aMax) {
  return aMax >= fdGrownFloor(s) || -bMax <= fdShrunkCeiling(s);
}

// One folder's row: its size on each side as [lo, hi] (exact when lo = hi);
// missing names the side whose tree lacks it ('before', 'after' or '').
function fdEmit(st, bLo, bHi, aLo, aHi, depth, missing) {
  const s = st.sink;
  const seq = ++s.seq;
  const lo = aLo - bHi, hi = aHi - bLo;
  const cls = fdClass(lo, hi);
  if (cls === 'same') return;
  const list = s.rows[cls];
  const short = s.limit !== Infinity;
  // Most rows never make a short list: decided before anything is built.
  if (short) {
    if (cls === 'unknown') {
      if (hi < fdGrownFloor(s) && lo > fdShrunkCeiling(s)) return;
    } else if (list.length >= s.limit && fdCmp(cls, lo, hi, depth, seq, list[list.length - 1]) >= 0) return;
  }
  const row = { root: st.root, names: st.names.slice(), depth, seq, before: [bLo, bHi], after: [aLo, aHi], lo, hi, missing };
  if (!short || cls === 'unknown') { list.push(row); return; }
  let i = list.length;
  while (i > 0 && fdCmp(cls, lo, hi, depth, seq, list[i - 1]) < 0) i--;
  list.splice(i, 0, row);
  if (list.length > s.limit) list.pop();
}

// A scratch list per depth, reused from one folder to the next: only its
// first entries, those of the folder at hand, are read.
function fdScratch(pool, depth) {
  let x = pool[depth];
  if (!x) pool[depth] = x = [];
  return x;
}

// Walks one folder present on at least one side (b: the earlier tree's
// node, a: the later's, null where it is missing). bRem/aRem bound a missing
// side: the remainder of the nearest ancestor that side does have.
function fdWalk(st, b, a, bRem, aRem, depth) {
  if (depth >= FD_MAX_DEPTH) return;
  const bk = b ? fdKids(b) : FD_NONE, ak = a ? fdKids(a) : FD_NONE;
  if (!bk.length && !ak.length) return;
  if (b && a && st.sink.limit !== Infinity && fdWalkLargest(st, b, a, bk, ak, depth)) return;
  const m = fdScratch(st.m, depth), used = fdScratch(st.u, depth);
  let bBound = bRem, aBound = aRem;
  if (b && a) {
    // The bounds matter only for a folder missing on one side.
    if (fdPair(bk, ak, st.root.caseless, m, used, fdScratch(st.nb, depth))) {
      bBound = fdRemainder(b);
      aBound = fdRemainder(a);
    }
  } else {
    fdUnpaired(bk, ak, m, used);
    if (b) bBound = fdRemainder(b);
    if (a) aBound = fdRemainder(a);
  }
  for (let i = 0; i < ak.length; i++) {
    if (m[i] === -2) continue;
    fdVisit(st, m[i] >= 0 ? bk[m[i]] : null, ak[i], bBound, aBound, depth);
  }
  for (let j = 0; j < bk.length; j++) if (!used[j]) fdVisit(st, bk[j], null, bBound, aBound, depth);
}

// How many leading entries of a node's list hold every folder of at least
// `min` bytes; -1 when one comes after a smaller folder (a list out of
// order), or when the node's unaccounted part (see fdRemainder) reaches `min`
// too, so that a folder missing on the other side may be that large.
function fdLeading(node, kids, min) {
  let end = 0, small = false, listed = 0;
  for (let i = 0; i < kids.length; i++) {
    const k = kids[i];
    if (!fdIsRecord(k)) continue;
    const size = fdSize(k);
    if (k.k !== undefined && fdKind(k) !== '') {
      if (fdKind(k) !== 'other') listed += size;
      continue;
    }
    listed += size;
    if (size >= min) {
      if (small) return -1;
      end = i + 1;
    } else small = true;
  }
  return fdSize(node) - listed >= min ? -1 : end;
}

// The match of ak[i] by exact name among bk, or -1.
function fdTwin(name, kids) {
  for (let j = 0; j < kids.length; j++) if (fdIsFolder(kids[j]) && fdName(kids[j]) === name) return j;
  return -1;
}

// With both short lists full, only the subfolders at least as large as the
// change the lists end with, on either side, can still make them; anything
// smaller on both sides cannot. The program lists subfolders largest first,
// so those are the first ones on each side, paired here by exact name; the
// rest is not looked at. Returns false, having walked nothing, when that
// does not settle it (a list out of order, an unaccounted part that large, a
// large folder without an exact twin) and every subfolder is to be paired.
function fdWalkLargest(st, b, a, bk, ak, depth) {
  const s = st.sink;
  const floor = fdGrownFloor(s), ceiling = -fdShrunkCeiling(s);
  if (floor === -Infinity || ceiling === -Infinity) return false;
  const na = fdLeading(a, ak, floor);
  if (na < 0) return false;
  const nb = fdLeading(b, bk, ceiling);
  if (nb < 0) return false;
  const pairs = fdScratch(st.pairs, depth);
  let n = 0;
  for (let i = 0; i < na; i++) {
    if (!fdIsFolder(ak[i])) continue;
    const j = fdTwin(fdName(ak[i]), bk);
    if (j < 0) return false;
    pairs[n++] = i;
    pairs[n++] = j;
  }
  for (let j = 0; j < nb; j++) {
    if (!fdIsFolder(bk[j])) continue;
    let seen = false;
    for (let k = 1; k < n && !seen; k += 2) seen = pairs[k] === j;
    if (seen) continue;
    const i = fdTwin(fdName(bk[j]), ak);
    if (i < 0) return false;
    // Kept in the order of the later side, as the full pairing walks them.
    let at = n;
    while (at > 0 && pairs[at - 2] > i) at -= 2;
    for (let k = n; k > at; k--) pairs[k + 1] = pairs[k - 1];
    pairs[at] = i;
    pairs[at + 1] = j;
    n += 2;
  }
  for (let k = 0; k < n; k += 2) fdVisit(st, bk[pairs[k + 1]], ak[pairs[k]], 0, 0, depth);
  return true;
}

// One subfolder (bn, an: its node on each side, null where missing), its
// row and then its own subfolders.
function fdVisit(st, bn, an, bBound, aBound, depth) {
  const name = fdName(an || bn);
  const hide = depth === 0 && st.hideProfiles && fdIsProfiles(name, st.root.caseless);
  if (hide) st.hidden.push([name]);
  const bLo = bn ? fdSize(bn) : 0, aLo = an ? fdSize(an) : 0;
  const bHi = bn ? bLo : bBound, aHi = an ? aLo : aBound;
  // Neither this folder nor anything in it changed by as much as short
  // lists already full hold: a subfolder grows by at most its later size
  // and shrinks by at most its earlier one.
  if (st.sink.limit !== Infinity && !fdMayMatter(st.sink, bHi, aHi)) return;
  st.names.push(name);
  fdEmit(st, bLo, bHi, aLo, aHi, depth + 1, !bn ? 'before' : !an ? 'after' : '');
  if (!hide) fdWalk(st, bn, an, bBound, aBound, depth + 1);
  st.names.pop();
}

// Compares the folder scans of reports A (this one) and B (the other).
// limit: how many rows of each list to keep (Infinity for all of them).
// Returns null when either report has no scan to compare (see fdScan).
function fdCompare(A, B, limit) {
  const sa = fdScan(A), sb = fdScan(B);
  if (!sa.ok || !sb.ok) return null;
  const { afterIsA, dated } = fdOrder(A, B);
  const anonA = fdAnonymous(A), anonB = fdAnonymous(B);
  const sink = fdSink(limit);
  const roots = fdMatchRoots(sa.roots, sb.roots);
  const hidden = [];
  for (const m of roots) {
    const ta = m.a && fdIsRecord(m.a.tree) ? m.a.tree : null, tb = m.b && fdIsRecord(m.b.tree) ? m.b.tree : null;
    m.compared = !!(ta && tb);
    if (!m.compared) continue;
    const st = { sink, root: m, names: [], m: [], u: [], nb: [], pairs: [], hideProfiles: anonA !== anonB, hidden: [] };
    if (afterIsA) fdWalk(st, tb, ta, 0, 0, 0);
    else fdWalk(st, ta, tb, 0, 0, 0);
    for (const names of st.hidden) hidden.push({ root: m, names });
  }
  if (limit !== Infinity) {
    // Those that may have changed as much as the last rows listed, by the
    // final lists.
    const floor = fdGrownFloor(sink), ceiling = fdShrunkCeiling(sink);
    sink.rows.unknown = sink.rows.unknown.filter(r => r.hi >= floor || r.lo <= ceiling).sort(fdOrderOf('unknown')).slice(0, limit);
  }
  return { afterIsA, dated, anonA, anonB, roots, hidden, rows: sink.rows, visited: sink.seq,
    partial: { a: sa.partial ? sa.partialReason : null, b: sb.partial ? sb.partialReason : null } };
}

// Every row of one class, in order: a second walk, made only when asked for.
function fdAllRows(A, B, cls) {
  const d = fdCompare(A, B, Infinity);
  return d ? d.rows[cls].sort(fdOrderOf(cls)) : [];
}

// The growth of each entry of the folder at the end of `path` (nodes of this
// report's tree, from its root), against `otherTree`, the other report's tree
// of the same volume. o: { caseless, afterIsA, hideProfiles }. One result per
// entry, in order: null for an entry that cannot be compared (the smaller
// folders, which are other folders on each side; anything under the profiles
// of an anonymous copy compared with a full report), else
// { lo, hi, before, after, bounded }.
function fdChildGrowth(path, otherTree, o) {
  const node = obj(path[path.length - 1]);
  const kids = fdKids(node);
  if (o.hideProfiles && path.length > 1 && fdIsProfiles(fdName(obj(path[1])), o.caseless)) return kids.map(() => null);
  // Down the path on the other side while each folder has its match there.
  let other = fdIsRecord(otherTree) ? otherTree : null, bound = 0;
  for (let d = 1; d < path.length && other; d++) {
    const parentKids = fdKids(obj(path[d - 1])), otherKids = fdKids(other);
    const m = [], used = [];
    fdPair(otherKids, parentKids, o.caseless, m, used, []);
    const i = parentKids.indexOf(path[d]);
    if (i >= 0 && m[i] >= 0) other = otherKids[m[i]];
    else { bound = fdRemainder(other); other = null; }
  }
  const m = [], used = [];
  if (other) { fdPair(fdKids(other), kids, o.caseless, m, used, []); bound = fdRemainder(other); }
  const otherKids = other ? fdKids(other) : FD_NONE;
  const otherFiles = otherKids.find(k => fdIsRecord(k) && fdKind(k) === 'files');
  return kids.map((c, i) => {
    if (!fdIsRecord(c)) return null;
    const kind = fdKind(c);
    if (kind !== '' && kind !== 'files') return null;
    // Loose files are listed only beside a kept subfolder; unlisted on the
    // other side, they are somewhere in its unaccounted part.
    const twin = kind === 'files' ? otherFiles : other && m[i] >= 0 ? otherKids[m[i]] : undefined;
    const theirs = twin ? [fdSize(twin), fdSize(twin)] : [0, bound];
    const mine = [fdSize(c), fdSize(c)];
    const [before, after] = o.afterIsA ? [theirs, mine] : [mine, theirs];
    return { lo: after[0] - before[1], hi: after[1] - before[0], before, after, bounded: !twin };
  });
}
