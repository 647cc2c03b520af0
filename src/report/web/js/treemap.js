// ---- Folder map -----------------------------------------------------------------------
// One map per scanned volume: a squarified treemap of the folder shown, the
// same folders as a list, and breadcrumbs back up. A click on a folder that
// has subfolders of its own descends into it. Only the navigation path of
// each volume is kept, in memory.

const TM_PALETTE = ['#1e6ff5', '#8655f6', '#14b8a6', '#f59e0b', '#eb1515', '#22c55e', '#e2177b', '#06b6d4',
  '#9f44f6', '#84cc16', '#f97316', '#0ea5e9', '#e11d48', '#10b981'];
const TM_GREY = '#6b7280';
// The light colours carry dark labels; white on them would be unreadable.
const TM_DARK_INK = new Set(['#14b8a6', '#f59e0b', '#22c55e', '#06b6d4', '#84cc16', '#f97316', '#0ea5e9', '#10b981']);
const tm = { roots: [], paths: new Map(), timer: 0, stale: new Set() };

// Sizes and counts of a damaged tree never go below zero.
function tmNum(v) { return Math.max(0, num(v)); }

// The children of a node, largest first, each with its colour and whether
// it can be entered (a real folder with subfolders of its own).
function tmChildren(node) {
  const kids = arr(obj(node).c).map(obj).map(c => ({ node: c, size: tmNum(c.s), files: tmNum(c.f), kind: str(c.k) }));
  kids.sort((a, b) => b.size - a.size);
  kids.forEach((k, i) => {
    k.colour = k.kind ? TM_GREY : TM_PALETTE[i % TM_PALETTE.length];
    k.enter = !k.kind && arr(k.node.c).length > 0;
  });
  return kids;
}

// The volume's separator: a backslash when its path holds one, else a slash.
function tmSeparator(volPath) { return volPath.includes('\\') ? '\\' : '/'; }

function tmHolder(i, part) { return document.querySelector('.tm-' + part + '[data-tm="' + i + '"]'); }

function tmCrumbs(i, path, volPath) {
  const sep = tmSeparator(volPath);
  const out = [];
  path.forEach((node, k) => {
    // No separator after a volume path that already ends with one (C:\).
    if (k > 0 && !(k === 1 && volPath.endsWith(sep))) out.push(h('span', { cls: 'tm-sep' }, sep));
    out.push(h('button', { type: 'button', cls: 'tm-crumb', 'data-tm-depth': k,
      'aria-current': k === path.length - 1 ? 'location' : null }, k === 0 ? volPath : str(obj(node).n)));
  });
  out.push(h('span', { cls: 'tm-total' }, fmtBytes(tmNum(obj(path[path.length - 1]).s), true)));
  return out;
}

// Blocks and list entries are reached with Tab; those that can be entered
// act as buttons (Enter or Space).
function tmFocusable(k, idx, cls) {
  return { cls: cls + (k.enter ? ' enter' : ''), 'data-tm-child': idx, tabindex: '0', role: k.enter ? 'button' : null };
}

function tmBlocks(kids, W, H) {
  const boxes = squarify(kids.map((k, idx) => ({ value: k.size, idx })), 0, 0, W, H);
  return boxes.map(b => {
    const k = kids[b.item.idx];
    const tip = str(k.node.n) + ' — ' + fmtBytes(k.size, true) + ' · ' + nf1.format(k.files) + ' arquivos' + (k.note ? ' · ' + k.note : '');
    // A block coloured by growth takes its label colour from its class.
    const look = k.cls ? ' ' + k.cls : TM_DARK_INK.has(k.colour) ? ' ink' : '';
    const el = h('div', Object.assign(tmFocusable(k, b.item.idx, 'tm-block' + look), { title: tip }));
    el.style.cssText = 'left:' + b.x.toFixed(1) + 'px;top:' + b.y.toFixed(1) + 'px;width:' + b.w.toFixed(1) +
      'px;height:' + b.h.toFixed(1) + 'px;background:' + k.colour;
    // What the block does not show is there for screen readers, which read
    // a focused block by its text.
    const open = k.enter ? ' · abrir a pasta' : '';
    if (b.w > 70 && b.h > 34) {
      add(el, [h('b', null, str(k.node.n)), h('span', null, fmtBytes(k.size, true)),
        h('i', { cls: 'vh' }, ' · ' + nf1.format(k.files) + ' arquivos' + (k.note ? ' · ' + k.note : '') + open)]);
    } else add(el, h('i', { cls: 'vh' }, tip + open));
    return el;
  });
}

function tmEntries(kids, parentSize) {
  return kids.map((k, idx) => {
    const share = parentSize > 0 ? k.size / parentSize * 100 : 0;
    const fill = h('span', { cls: 'tm-fill' });
    fill.style.cssText = 'width:' + Math.max(1, share) + '%;background:' + k.colour;
    const sw = h('span', { cls: 'tm-sw' + (k.cls ? ' ' + k.cls : '') });
    sw.style.background = k.colour;
    const sub = nf1.format(share) + ' % · ' + nf1.format(k.files) + ' arquivos' + (k.note ? ' · ' + k.note : '');
    // The entry itself stays a list item; its content is what takes focus.
    return h('li', { cls: k.enter ? 'enter' : null },
      h('div', tmFocusable(k, idx, 'tm-item'),
        h('div', { cls: 'tm-line' }, sw, h('span', { cls: 'tm-name' }, str(k.node.n)), h('span', { cls: 'tm-size' }, fmtBytes(k.size, true))),
        h('span', { cls: 'tm-bar' }, fill),
        h('div', { cls: 'tm-sub' }, sub + (k.enter ? ' · clique para abrir' : ''))));
  });
}

// focus, when given, names what takes keyboard focus once drawn: a child by
// index in the map or the list ({ part, child }), or the last breadcrumb.
function tmRender(i, focus) {
  const root = tm.roots[i];
  const crumbs = tmHolder(i, 'crumbs'), map = tmHolder(i, 'map'), listEl = tmHolder(i, 'list');
  if (!root || !crumbs || !map || !listEl) return;
  // A hidden card (a search matched nothing in it) has no box to lay the map
  // out in: it is drawn when it shows again.
  if (!map.clientWidth || !map.clientHeight) {
    tm.stale.add(i);
    return;
  }
  tm.stale.delete(i);
  const path = tm.paths.get(i) || [root.tree];
  tm.paths.set(i, path);
  const node = obj(path[path.length - 1]);
  const kids = tmChildren(node);
  tmGrowthPaint(i, path, node, kids);
  crumbs.replaceChildren(...tmCrumbs(i, path, root.path));
  const blocks = tmBlocks(kids, map.clientWidth, map.clientHeight);
  if (blocks.length) map.replaceChildren(...blocks);
  else map.replaceChildren(h('p', { cls: 'tm-empty' }, 'Pasta sem subpastas que pesem.'));
  listEl.replaceChildren(h('ol', { cls: 'tm-entries' }, tmEntries(kids, tmNum(node.s))));
  if (focus) tmFocus(i, focus);
}

function tmFocus(i, focus) {
  const holder = tmHolder(i, focus.part);
  const el = holder && (focus.part === 'crumbs' ? holder.querySelector('[aria-current]')
    : holder.querySelector('[data-tm-child="' + focus.child + '"]') || holder.querySelector('[data-tm-child]'));
  const target = el || tmHolder(i, 'crumbs').querySelector('[aria-current]');
  if (target) target.focus();
}

// A click, or Enter on a focused block or entry. Focus follows the move when
// the keyboard made it: into the folder, to the same kind of element (map or
// list); back up, to the folder just left.
function tmActivate(ev, byKey) {
  const holder = ev.target.closest('[data-tm]');
  if (!holder) return;
  const i = Number(holder.dataset.tm);
  const path = tm.paths.get(i);
  if (!path) return;
  const part = holder.classList.contains('tm-map') ? 'map' : 'list';
  const crumb = ev.target.closest('[data-tm-depth]');
  if (crumb) {
    const depth = Number(crumb.dataset.tmDepth);
    const left = path[depth + 1];
    path.length = depth + 1;
    const back = left ? tmChildren(path[depth]).findIndex(k => k.node === left) : -1;
    tmRender(i, byKey ? (back >= 0 ? { part: 'map', child: back } : { part: 'crumbs' }) : null);
    return true;
  }
  const hit = ev.target.closest('[data-tm-child]');
  if (!hit) return;
  const kid = tmChildren(path[path.length - 1])[Number(hit.dataset.tmChild)];
  if (kid && kid.enter) {
    if (byKey) ev.preventDefault();
    path.push(kid.node);
    tmRender(i, byKey ? { part, child: 0 } : null);
    return true;
  }
  return false;
}

function tmClick(ev) {
  const card = ev.target.closest('.card');
  // A breadcrumb is a button: Enter on it arrives here as a click with no pointer.
  // A folder opened from further down the card (its list, on a phone) shows
  // from the card's top: the top comes into view.
  if (tmActivate(ev, ev.detail === 0) && card) revealTop(card);
}

function tmKey(ev) {
  if (ev.key !== 'Enter' && ev.key !== ' ') return;
  if (!ev.target.matches || !ev.target.matches('[data-tm-child]')) return;
  tmActivate(ev, true);
}

// Draws every map once the page stands, and again 150 ms after the last
// resize, since the layout follows the box size; a map left undrawn while
// hidden is drawn as soon as its box has a size again.
function drawFolderMaps(R) {
  tm.roots = arr(obj(R.folders).roots).map(rt => ({ path: str(obj(rt).path), tree: obj(obj(rt).tree) }));
  tm.paths.clear();
  tm.stale.clear();
  const shown = new ResizeObserver(changes => {
    for (const c of changes) {
      const i = Number(c.target.dataset.tm);
      if (tm.stale.has(i) && c.contentRect.width > 0) tmRender(i);
    }
  });
  for (const el of document.querySelectorAll('.tm-map[data-tm]')) {
    tmRender(Number(el.dataset.tm));
    shown.observe(el);
  }
  document.getElementById('content').addEventListener('click', tmClick);
  document.getElementById('content').addEventListener('keydown', tmKey);
  window.addEventListener('resize', () => {
    clearTimeout(tm.timer);
    tm.timer = setTimeout(() => { for (const i of tm.roots.keys()) tmRender(i); }, 150);
  });
}

// The folder-map card of volume i.
function treemapCard(title, i) { return { kind: 'treemap', title, index: i }; }
