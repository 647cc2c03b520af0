// ---- Cards ------------------------------------------------------------------
// A section view is a list of plain card descriptions; renderCard draws them.
// Searchable rows carry data-sr and their searchable cells data-sc (search.js).

function row(label, value, o) {
  o = o || {};
  const text = str(value);
  return {
    label: str(label), text,
    raw: o.raw !== undefined ? str(o.raw) : text,
    html: o.html || null, // a node (or list of nodes) shown instead of the text
    small: !!o.small,
    lines: !!o.lines, // a list of one value per line: its copy keeps the lines
  };
}
function kv(title, rows, o) {
  o = o || {};
  return { kind: 'kv', title, rows: arr(rows), tag: o.tag, tagCls: o.tagCls };
}
function grid(title, columns, rows, o) {
  return { kind: 'grid', title, columns: arr(columns), rows: arr(rows), numCols: arr(o && o.numCols) };
}
function notice(title, text) { return { kind: 'notice', title, text: str(text) }; }
function bars(title, items) { return { kind: 'bars', title, items: arr(items) }; }
function list(title, items) { return { kind: 'list', title, items: arr(items) }; }
function checks(title, items, o) { return Object.assign({}, o || {}, { kind: 'checks', title, items: arr(items) }); }
function duo(title, left, right, foot) { return { kind: 'duo', title, left: obj(left), right: obj(right), foot }; }

// A searchable cell holding plain text.
function scell(tag, text, cls) { return h(tag, { cls, 'data-sc': '' }, str(text)); }
function dash() { return h('span', { cls: 'dash' }, '—'); }
// The text as a searchable cell, or the faint dash when it is empty.
function textOrDash(tag, text, cls) { return isEmpty(text) ? h(tag, { cls }, dash()) : scell(tag, text, cls); }

// Grids and lists from this many rows are drawn in blocks of GRID_CHUNK_ROWS rows, each
// first taken as GRID_ROW_PX high per row until the browser lays it out.
const GRID_CHUNKED_FROM = 300, GRID_CHUNK_ROWS = 100, GRID_ROW_PX = 34;

// Column widths in percent, after the longest text of each column (capped,
// so that one long name does not starve the others).
function columnWidths(c) {
  const len = c.columns.map(col => Math.max(4, str(col).length));
  for (const cells of c.rows) {
    const list = arr(cells);
    for (let i = 0; i < len.length; i++) {
      const n = str(list[i]).length;
      if (n > len[i]) len[i] = Math.min(n, 48);
    }
  }
  // Three characters more for each column's padding.
  const total = len.reduce((a, b) => a + b + 3, 0);
  return len.map(n => Math.round((n + 3) / total * 1000) / 10);
}

// One block of a long grid or list.
function rowBlock(content, rows) {
  const b = h('div', { cls: 'rows-block' }, content);
  b.style.containIntrinsicBlockSize = rows * GRID_ROW_PX + 'px';
  return b;
}

function renderCard(c) {
  const card = h('div', { cls: 'card card-' + c.kind });
  if (!isEmpty(c.title)) {
    card.append(h('h3', { cls: 'card-h' }, str(c.title),
      isEmpty(c.tag) ? null : h('span', { cls: 'tag ' + (c.tagCls || 'off') }, str(c.tag))));
  }
  const draw = CARD_KINDS[c.kind];
  if (!draw) throw new Error('tipo de cartão desconhecido: ' + c.kind);
  add(card, draw(c));
  return card;
}

const CARD_KINDS = {
  kv(c) {
    const body = h('tbody');
    for (const r of c.rows) {
      let value;
      if (r.html) value = h('td', { cls: 'v' }, r.html);
      else if (r.text === '') value = h('td', { cls: 'v' }, dash());
      else value = scell('td', r.text, r.small ? 'v small' : 'v');
      body.append(h('tr', { 'data-sr': '' }, scell('td', r.label, 'k'), value, h('td', { cls: 'c' }, copyBtn(r.raw, r.lines))));
    }
    return h('table', { cls: 'kv' }, body);
  },

  grid(c) {
    const num = new Set(c.numCols);
    const head = h('tr', null, c.columns.map((col, i) => h('th', { cls: num.has(i) ? 'num' : null }, str(col))),
      h('th', null, h('span', { cls: 'vh' }, 'Copiar')));
    if (c.rows.length === 0) {
      const body = h('tbody', null, h('tr', null, h('td', { colspan: c.columns.length + 1 }, dash())));
      return h('div', { cls: 'grid-wrap' }, h('table', { cls: 'grid' }, h('thead', null, head), body));
    }
    // Rows are cloned from one prototype: lists of thousands of programs
    // stay quick to draw.
    const proto = h('tr', { 'data-sr': '' }, c.columns.map((_, i) => h('td', { cls: num.has(i) ? 'num' : null })),
      h('td', { cls: 'c' }, copyBtn('-')));
    const drawRow = cells => {
      const tr = proto.cloneNode(true);
      const list = arr(cells);
      for (let i = 0; i < c.columns.length; i++) {
        const td = tr.children[i], text = str(list[i]);
        if (text === '') td.append(dash());
        else { td.setAttribute('data-sc', ''); td.append(textNodes(text)); }
      }
      const copy = tr.lastChild.firstChild, raw = str(list[0]);
      if (raw === '') copy.remove();
      else copy.dataset.copy = raw;
      return tr;
    };
    if (c.rows.length < GRID_CHUNKED_FROM) {
      return h('div', { cls: 'grid-wrap' }, h('table', { cls: 'grid' }, h('thead', null, head), h('tbody', null, c.rows.map(drawRow))));
    }
    // A long grid is a header and blocks of rows that share fixed column
    // widths: the browser lays out and paints only the blocks in sight, and a
    // change in one block (a search hiding rows) leaves the others alone.
    const widths = columnWidths(c);
    const cols = () => h('colgroup', null, widths.map(w => {
      const col = h('col');
      col.style.width = w + '%';
      return col;
    }), h('col', { cls: 'c' }));
    const out = [h('table', { cls: 'grid fixed' }, cols(), h('thead', null, head))];
    for (let at = 0; at < c.rows.length; at += GRID_CHUNK_ROWS) {
      const part = c.rows.slice(at, at + GRID_CHUNK_ROWS);
      out.push(rowBlock(h('table', { cls: 'grid fixed' }, cols(), h('tbody', null, part.map(drawRow))), part.length));
    }
    return h('div', { cls: 'grid-wrap' }, out);
  },

  notice(c) {
    return h('p', { cls: 'notice', 'data-sr': '' }, icon('info', 'ni'), scell('span', c.text));
  },

  bars(c) {
    return h('div', { cls: 'bars' }, c.items.map(it => {
      const i = obj(it);
      return h('div', { cls: 'bar-item' }, h('span', { cls: 'bar-lbl' }, str(i.label)), meter(i.pct), h('span', { cls: 'bar-txt' }, str(i.text)));
    }));
  },

  list(c) {
    const item = it => h('li', { 'data-sr': '', 'data-sc': '' }, str(it));
    if (c.items.length < GRID_CHUNKED_FROM) return h('ul', { cls: 'list' }, c.items.map(item));
    const out = [];
    for (let at = 0; at < c.items.length; at += GRID_CHUNK_ROWS) {
      const part = c.items.slice(at, at + GRID_CHUNK_ROWS);
      out.push(rowBlock(h('ul', { cls: 'list' }, part.map(item)), part.length));
    }
    return out;
  },

  checks(c) {
    const out = [];
    if (!isEmpty(c.verdict)) {
      out.push(h('div', { cls: 'verdict ' + tagClsOf(isEmpty(c.level) ? 'unknown' : str(c.level)), 'data-sr': '' },
        scell('b', c.verdict), isEmpty(c.lead) ? null : [' ', scell('span', c.lead)]));
    }
    if (!isEmpty(c.current)) out.push(h('p', { cls: 'current', 'data-sr': '' }, scell('span', c.current)));
    const labels = obj(c.labels);
    for (const it of c.items) {
      const x = obj(it), lvl = str(x.level);
      const word = labels[lvl] || VERDICT_WORDS[lvl] || lvl;
      out.push(h('div', { cls: 'check', 'data-sr': '' },
        h('div', { cls: 'check-line' },
          h('span', { cls: 'badge ' + tagClsOf(lvl) }, word),
          scell('b', x.item, 'check-item'), ' ', textOrDash('span', x.found, 'check-found')),
        isEmpty(x.need) ? null : h('div', { cls: 'check-need' }, isEmpty(c.needLabel) ? 'Exige: ' : str(c.needLabel), scell('span', x.need)),
        isEmpty(x.advice) ? null : scell('div', x.advice, 'check-advice')));
    }
    const notes = arr(c.notes).map(str).filter(Boolean);
    if (notes.length) out.push(h('p', { cls: 'foot' }, notes.join(' ')));
    return out;
  },

  duo(c) {
    const pane = (p, alt) => {
      const items = arr(p.items).map(obj);
      const headEl = h('div', { cls: 'pane-h' }, h('b', null, str(p.title)), h('span', { cls: 'pane-sub' }, str(p.sub)));
      if (items.length === 0) {
        return h('div', { cls: 'pane' + (alt ? ' alt' : '') }, headEl,
          h('p', { cls: 'pane-empty', 'data-sr': '', 'data-sc': '' }, isEmpty(p.empty) ? 'nenhum programa' : str(p.empty)));
      }
      let top = 0;
      for (const it of items) top = Math.max(top, Number(it.value) || 0);
      if (top === 0) top = 1;
      return h('div', { cls: 'pane' + (alt ? ' alt' : '') }, headEl, h('ol', { cls: 'duo-list' }, items.map(it => {
        const fill = h('span', { cls: 'duo-fill' });
        fill.style.width = Math.max(1.5, (Number(it.value) || 0) / top * 100) + '%';
        return h('li', { 'data-sr': '', title: isEmpty(it.sub) ? null : str(it.sub) },
          h('div', { cls: 'duo-line' }, scell('span', it.name, 'duo-name'), scell('span', it.text, 'duo-txt')),
          h('span', { cls: 'duo-bar' }, fill),
          isEmpty(it.sub) ? null : scell('div', it.sub, 'duo-sub'));
      })));
    };
    return [h('div', { cls: 'duo' }, pane(c.left, !!c.left.alt), pane(c.right, !!c.right.alt)),
      isEmpty(c.foot) ? null : h('p', { cls: 'foot' }, str(c.foot))];
  },

  html(c) { return c.html || null; },

  treemap(c) {
    const i = str(c.index);
    return h('div', { cls: 'tm', 'data-tm': i },
      h('div', { cls: 'tm-crumbs', 'data-tm': i }), h('div', { cls: 'tm-map', 'data-tm': i }), h('div', { cls: 'tm-list', 'data-tm': i }));
  },
};
