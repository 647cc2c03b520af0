// ---- Search -------------------------------------------------------------------
// The index is built once from the drawn page. Each entry keeps its row, its
// cells with their plain and normalised texts, its card and its section, so a
// keystroke only compares texts and touches the rows whose state changes.

const SEP = ' \u0001 ';  // between cells, so that a term never spans two of them
// Redrawing highlighted cells costs far more than hiding rows. Up to this
// many rows are redrawn at once; beyond it the rows in view are redrawn with
// the keystroke and the others in slices between frames, so typing stays
// quick on reports with thousands of matching rows.
const SEARCH_SYNC_ROWS = 300;
const SEARCH_SLICE_MS = 8;
const search = { entries: [], cards: [], sections: [], lastQ: '', timer: 0, gen: 0, pending: false, build: null };

function buildSearchIndex(content, navLinks) {
  const entries = [], cards = [], sections = [];
  for (const secEl of content.querySelectorAll('section.sec')) {
    const sec = { el: secEl, id: secEl.dataset.sec, link: navLinks.get(secEl.dataset.sec), entries: [] };
    sections.push(sec);
    // One walk in document order: a card comes before its rows, and a row
    // before its cells (a row may be its own single cell).
    // Blocks of a long grid or list are sized like cards of their own.
    let card = null, block = null, entry = null;
    for (const el of secEl.querySelectorAll('.card, .rows-block, [data-sr], [data-sc]')) {
      if (el.classList.contains('card')) {
        card = { el, entries: [] };
        block = null;
        cards.push(card);
        continue;
      }
      if (el.classList.contains('rows-block')) {
        block = { el, entries: [], block: true };
        cards.push(block);
        continue;
      }
      if (el.hasAttribute('data-sr')) {
        // drawn: the query the cells show highlights for ('' when plain);
        // want: the query they should show.
        entry = { row: el, cells: [], text: '', card: null, drawn: '', want: '' };
        entries.push(entry);
        sec.entries.push(entry);
        if (card && card.el.contains(el)) {
          card.entries.push(entry);
          entry.card = card;
          if (block && block.el.contains(el)) {
            block.entries.push(entry);
            entry.card = block;
          }
        }
      }
      if (entry && el.hasAttribute('data-sc')) {
        const t = fullText(el);
        entry.cells.push({ el, text: t, n: norm(t), fold: null, marked: false });
      }
    }
  }
  // Normalising cell by cell and joining gives the same text as normalising
  // the joined text, since the separator starts with a blank.
  for (const e of entries) e.text = e.cells.map(c => c.n).join(SEP);
  search.entries = entries;
  search.cards = cards;
  search.sections = sections;
}

// The index is built just after the first frame, so that a long report shows
// before it; a search typed earlier builds it at once.
function scheduleSearchIndex(content, navLinks) {
  search.build = () => {
    search.build = null;
    buildSearchIndex(content, navLinks);
  };
  requestAnimationFrame(() => {
    performance.mark('quorvex-first-frame');
    setTimeout(ensureSearchIndex, 0);
  });
}
function ensureSearchIndex() {
  if (search.build) search.build();
}

// The text folded for highlighting: each displayed character stands for the
// first character of its normalised form (NUL when that is empty), so that
// positions in the folded text map back to displayed characters.
function foldText(text) {
  const chars = Array.from(str(text));
  let folded = '';
  const at = [];  // folded offset -> character index
  for (let i = 0; i < chars.length; i++) {
    const ch = chars[i];
    const code = ch.charCodeAt(0);
    let first;
    if (code < 0x80) first = code >= 65 && code <= 90 ? String.fromCharCode(code + 32) : ch;
    else {
      const f = norm(ch);
      first = f === '' ? '\0' : String.fromCodePoint(f.codePointAt(0));
    }
    for (let k = 0; k < first.length; k++) at.push(i);
    folded += first;
  }
  at.push(chars.length);
  return { chars, folded, at };
}

// The text as nodes with every occurrence of the terms inside <mark>, found
// from the left, each search resuming after the previous match. Accents and
// case are ignored and the marks fall on the displayed characters.
function highlight(text, terms, fold) {
  const { chars, folded, at } = fold || foldText(text);
  const marked = new Uint8Array(chars.length);
  for (const t of terms) {
    if (!t) continue;
    let from = 0, pos;
    while ((pos = folded.indexOf(t, from)) !== -1) {
      for (let i = at[pos]; i < at[pos + t.length]; i++) marked[i] = 1;
      from = pos + t.length;
    }
  }
  // Pieces end where a mark starts or ends and where a right-to-left run
  // (which the cell shows isolated, see textNodes) starts or ends.
  const run = new Uint8Array(chars.length);
  const text16 = chars.join('');
  if (RTL_ANY.test(text16)) {
    let c = 0, u = 0;  // character index, its offset in UTF-16 units
    for (const m of text16.matchAll(RTL_RUN)) {
      while (u < m.index) u += chars[c++].length;
      const end = m.index + m[0].length;
      while (u < end) { run[c] = 1; u += chars[c++].length; }
    }
  }
  const frag = document.createDocumentFragment();
  let iso = null;
  let i = 0;
  while (i < chars.length) {
    let j = i;
    while (j < chars.length && marked[j] === marked[i] && run[j] === run[i]) j++;
    const piece = document.createTextNode(chars.slice(i, j).join(''));
    const node = marked[i] ? document.createElement('mark') : piece;
    if (node !== piece) node.append(piece);
    if (!run[i]) iso = null;
    else if (!iso || i === 0 || !run[i - 1]) frag.append(iso = document.createElement('bdi'));
    (iso || frag).append(node);
    i = j;
  }
  return frag;
}

function runSearch() {
  ensureSearchIndex();
  const input = document.getElementById('search');
  const q = norm(input.value.trim());
  if (q === search.lastQ) return;
  search.lastQ = q;
  const terms = q.split(/\s+/).filter(Boolean);
  const on = terms.length > 0;

  let total = 0;
  const redraw = [];
  for (const sec of search.sections) {
    let count = 0;
    for (const e of sec.entries) {
      const hit = on && terms.every(t => e.text.includes(t));
      const show = !on || hit;
      if (e.row.hidden === show) e.row.hidden = !show;
      if (hit) count++;
      e.want = hit ? q : '';
      // Hidden rows keep their cells as they are until they are shown again.
      if (show && e.drawn !== e.want) redraw.push(e);
    }
    total += count;
    const hideSec = on && count === 0;
    sec.el.hidden = hideSec;
    if (sec.link) {
      sec.link.classList.toggle('dim', hideSec);
      sec.link.querySelector('.cnt').textContent = on ? String(count) : '';
    }
  }
  for (const card of search.cards) {
    if (!card.block) {
      card.el.hidden = on && !card.entries.some(e => !e.row.hidden);
      continue;
    }
    // A block out of sight keeps the height given here until it is laid out.
    // It is never taken out of the page: a block put back would be laid out
    // whole before the browser finds that it is out of sight.
    let shown = 0;
    for (const e of card.entries) if (!e.row.hidden) shown++;
    card.el.style.containIntrinsicBlockSize = shown * GRID_ROW_PX + 'px';
  }
  document.getElementById('empty').hidden = !on || total > 0;
  document.getElementById('search-status').textContent = on ? total + ' campo(s) encontrado(s)' : '';
  redrawRows(redraw);
}

// The cells of one row as its wanted query asks: the matches of its terms
// highlighted, or the plain text.
function drawRow(e) {
  const q = e.want;
  const terms = q ? q.split(/\s+/) : [];
  for (const c of e.cells) {
    if (q && terms.some(t => c.n.includes(t))) {
      // A long text is matched whole and highlighted where it shows.
      if (!c.fold) c.fold = foldText(cutText(c.text));
      c.el.replaceChildren(highlight('', terms, c.fold));
      c.marked = true;
    } else if (c.marked) {
      c.el.replaceChildren(textNodes(c.text));
      c.marked = false;
    }
  }
  e.drawn = q;
}

function redrawRows(rows) {
  const gen = ++search.gen;
  if (rows.length <= SEARCH_SYNC_ROWS) {
    for (const e of rows) drawRow(e);
    search.pending = false;
    return;
  }
  for (const e of rowsInView(rows)) drawRow(e);
  search.pending = true;
  let i = 0;
  const slice = () => {
    if (gen !== search.gen) return;  // a newer search took over
    const end = performance.now() + SEARCH_SLICE_MS;
    while (i < rows.length && performance.now() < end) {
      const e = rows[i++];
      if (e.drawn !== e.want) drawRow(e);
    }
    if (i < rows.length) setTimeout(slice, 0);
    else search.pending = false;
  };
  setTimeout(slice, 0);
}

// The rows of the list (in document order) that are inside the window. Only
// cards that cross the window are looked into, so cards out of sight, which
// the browser does not lay out, stay that way.
function rowsInView(rows) {
  const vh = window.innerHeight;
  const groups = new Map();
  for (const e of rows) {
    let g = groups.get(e.card);
    if (!g) groups.set(e.card, g = []);
    g.push(e);
  }
  const out = [];
  const visible = el => { const r = el.getBoundingClientRect(); return r.bottom >= 0 && r.top <= vh; };
  for (const [card, list] of groups) {
    if (!card) {
      out.push(...list.filter(e => visible(e.row)));
      continue;
    }
    if (!visible(card.el)) continue;
    let lo = 0, hi = list.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (list[mid].row.getBoundingClientRect().bottom < 0) lo = mid + 1;
      else hi = mid;
    }
    for (let i = lo; i < list.length && list[i].row.getBoundingClientRect().top <= vh; i++) out.push(list[i]);
  }
  return out;
}

function installSearch() {
  const input = document.getElementById('search');
  input.addEventListener('input', () => {
    clearTimeout(search.timer);
    search.timer = setTimeout(runSearch, 60);
  });
  input.addEventListener('keydown', ev => {
    if (ev.key !== 'Escape') return;
    ev.preventDefault();
    clearTimeout(search.timer);
    input.value = '';
    runSearch();
    input.blur();
  });
  document.addEventListener('keydown', ev => {
    if (ev.key !== '/' || ev.ctrlKey || ev.metaKey || ev.altKey) return;
    const t = ev.target;
    // Typing a slash into another field (a note, a file name) stays typing.
    if (t === input || (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName)))) return;
    ev.preventDefault();
    input.focus();
    input.select();
  });
}
