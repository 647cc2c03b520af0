// ---- Formatting and DOM helpers -------------------------------------------
// Report texts reach the document only as text nodes or attribute values set
// through the DOM; nothing from the report is ever parsed as markup.

const nf1 = new Intl.NumberFormat('pt-BR', { maximumFractionDigits: 1 });
const nf2 = new Intl.NumberFormat('pt-BR', { maximumFractionDigits: 2 });

function isEmpty(v) {
  return v === undefined || v === null || v === '' ||
    (Array.isArray(v) && v.length === 0) ||
    (typeof v === 'number' && Number.isNaN(v));
}

// A record of the report, or an empty one when it is missing or not a record.
function obj(v) { return v && typeof v === 'object' && !Array.isArray(v) ? v : {}; }
// A list of the report; null and anything else that is not a list count as empty.
function arr(v) { return Array.isArray(v) ? v : []; }
function str(v) { return isEmpty(v) ? '' : String(v); }
// A number of the report, or 0 for anything that is not a finite number.
function num(v) {
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
}

const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
function esc(s) { return str(s).replace(/[&<>"']/g, c => ESC[c]); }

function norm(s) {
  return str(s).normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

const UNITS_1000 = ['B', 'kB', 'MB', 'GB', 'TB', 'PB'];
const UNITS_1024 = ['B', 'KiB', 'MiB', 'GiB', 'TiB', 'PiB'];
function fmtBytes(b, dec) {
  if (isEmpty(b)) return '';
  let v = Number(b);
  if (!Number.isFinite(v)) return '';
  const base = dec ? 1000 : 1024, units = dec ? UNITS_1000 : UNITS_1024;
  let i = 0;
  while (v >= base && i < units.length - 1) { v /= base; i++; }
  return nf1.format(v) + ' ' + units[i];
}

function fmtMHz(m) {
  if (isEmpty(m) || Number(m) === 0 || !Number.isFinite(Number(m))) return '';
  m = Number(m);
  return m >= 1000 ? nf2.format(m / 1000) + ' GHz' : nf1.format(m) + ' MHz';
}

function fmtPct(p) {
  if (isEmpty(p) || !Number.isFinite(Number(p))) return '';
  return nf1.format(Number(p)) + ' %';
}

function fmtDate(iso) {
  if (!iso) return '';
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? String(iso) : d.toLocaleString('pt-BR');
}

function fmtDur(secs) {
  if (isEmpty(secs) || !Number.isFinite(Number(secs))) return '';
  const s = Math.round(Number(secs));
  if (s < 60) return s + ' s';
  if (s >= 86400) return Math.floor(s / 86400) + ' d ' + Math.floor((s % 86400) / 3600) + ' h';
  if (s >= 3600) return Math.floor(s / 3600) + ' h ' + Math.floor((s % 3600) / 60) + ' min';
  return Math.floor(s / 60) + ' min';
}

// ---- Report texts as shown -------------------------------------------------
// A report text is shown as it is and never obeyed. Characters that would
// reorder the text around them or that show nothing (bidirectional controls
// and the other format characters, line and paragraph separators, blank
// fillers, control characters other than tab and line ends) appear as a mark
// such as ⟨U+202E⟩. Each run of right-to-left letters is isolated: it reads
// right to left inside itself but cannot carry the digits, arrows and words
// beside it along, so a name can never turn "1.0 → 2.0" around. The page's own
// texts hold neither, so every text takes this way (textNodes, attrText).

// Joiners that belong where they stand (the first group): inside an emoji
// sequence, and between the letters of scripts that write with them
// (Persian, the Indic scripts). Any other hidden character is marked.
const HIDDEN = new RegExp([
  '((?<=\\p{Extended_Pictographic}\\uFE0F?)\\u200D(?=\\p{Extended_Pictographic})',
  '(?<=[\\p{L}\\p{M}])(?<![\\0-\\x7F])[\\u200C\\u200D](?=[\\p{L}\\p{M}])(?![\\0-\\x7F]))',
  '(?![\\t\\n\\r])[\\p{Cc}\\p{Cf}\\p{Zl}\\p{Zp}\\u115F\\u1160\\u3164\\uFFA0]',
].join('|'), 'gu');
// Right-to-left letters and digits: Hebrew, Arabic, Syriac, Thaana, N'Ko and
// the scripts after them, their presentation forms, and the historic ones.
const RTL_CHARS = '\\u0590-\\u08FF\\uFB1D-\\uFDFF\\uFE70-\\uFEFC\\u{10800}-\\u{10FFF}\\u{1E800}-\\u{1EFFF}';
const RTL_ANY = new RegExp('[' + RTL_CHARS + ']', 'u');
// A run: from one right-to-left character to the last one that follows it
// across blanks, punctuation, symbols, combining marks and joiners only.
const RTL_RUN = new RegExp('[' + RTL_CHARS + '](?:[\\p{Zs}\\p{P}\\p{S}\\p{M}\\u200C\\u200D]*[' + RTL_CHARS + '])*\\p{M}*', 'gu');

function charMark(ch) { return '⟨U+' + ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0') + '⟩'; }

// The text with its hidden characters as marks. Applying it again changes nothing.
function shown(v) {
  const t = str(v);
  if (!/[^\x20-\x7e]/.test(t)) return t;
  return t.replace(HIDDEN, (m, kept) => (kept ? m : charMark(m)));
}

// A shown text holding right-to-left letters, cut into [text, isRun] pieces.
function rtlPieces(t) {
  const out = [];
  let at = 0;
  for (const m of t.matchAll(RTL_RUN)) {
    if (m.index > at) out.push([t.slice(at, m.index), false]);
    out.push([m[0], true]);
    at = m.index + m[0].length;
  }
  if (at < t.length) out.push([t.slice(at), false]);
  return out;
}

// A text as document nodes: the shown text (a long one cut), its
// right-to-left runs each in an isolating element. A plain text comes back
// as it is.
function textNodes(v) {
  const whole = str(v);
  const t = shown(cutText(whole));
  const cut = whole.length > SHOWN_TEXT_MAX;
  if (!RTL_ANY.test(t)) return cut ? keepWhole(document.createTextNode(t), whole) : t;
  const frag = document.createDocumentFragment();
  for (const [piece, run] of rtlPieces(t)) {
    if (!run) { frag.append(piece); continue; }
    const b = document.createElement('bdi');
    b.textContent = piece;
    frag.append(b);
  }
  return cut ? keepWhole(frag, whole) : frag;
}

// The same for an attribute (a tooltip): each run between isolate characters.
function attrText(v) {
  const t = shown(v);
  return RTL_ANY.test(t) ? t.replace(RTL_RUN, '\u2067$&\u2069') : t;
}

// The same as markup, for the files the page writes: escaped, each run in a <bdi>.
function htmlText(v) {
  const t = shown(v);
  const escape = x => x.replace(/[&<>"']/g, c => ESC[c]);
  if (!RTL_ANY.test(t)) return escape(t);
  return rtlPieces(t).map(([piece, run]) => (run ? '<bdi>' + escape(piece) + '</bdi>' : escape(piece))).join('');
}

// One report value as one line: its own line ends and tabs become blanks.
function oneLine(v) { return str(v).replace(/[\t\n\v\f\r\x85\u2028\u2029]+/g, ' '); }
// A list shown one entry per line.
function lineList(items) { return arr(items).map(oneLine).join('\n'); }

// What a copy puts on the clipboard: no control characters, the other
// hidden characters as the marks the page shows; line ends (as \n) and tabs
// only in a text of several lines, otherwise blanks.
function clipText(text, lines) {
  const t = shown(str(text).replace(/(?![\t\n\r])\p{Cc}/gu, ''));
  return lines ? t.replace(/\r\n?/g, '\n') : oneLine(t).trim();
}

// h('div', {cls: 'x', title: t}, child, ...): children are nodes or texts
// (texts become text nodes, through textNodes); attribute values are set as
// plain values, tooltips and labels through attrText.
function h(tag, props, ...kids) {
  const el = document.createElement(tag);
  if (props) {
    for (const k in props) {
      const v = props[k];
      if (v === undefined || v === null || v === false) continue;
      if (k === 'cls') el.className = v;
      else if (k === 'title' || k === 'aria-label') el.setAttribute(k, attrText(cutText(str(v))));
      else el.setAttribute(k, v === true ? '' : String(v));
    }
  }
  add(el, kids);
  return el;
}
function add(el, kid) {
  if (kid === undefined || kid === null || kid === false || kid === '') return;
  if (Array.isArray(kid)) { for (const k of kid) add(el, k); return; }
  el.append(kid instanceof Node ? kid : textNodes(kid));
}

// A web link for a report address: only http and https become links, any
// other address (javascript:, data:, file:...) is shown as plain text.
function webLink(url, label) {
  const u = str(url).trim();
  const text = isEmpty(label) ? u : String(label);
  if (!/^https?:\/\//i.test(u)) return h('span', null, text);
  return h('a', { href: u, target: '_blank', rel: 'noopener noreferrer' }, text);
}

function meter(pct) {
  let p = Number(pct);
  if (!Number.isFinite(p)) p = 0;
  p = Math.min(100, Math.max(0, p));
  const fill = h('span', { cls: 'meter-fill' + (p >= 90 ? ' bad' : p >= 75 ? ' warn' : '') });
  fill.style.width = p + '%';
  return h('span', { cls: 'meter', 'aria-hidden': 'true' }, fill);
}

// lines: the value is a list of one entry per line, and its copy keeps the
// lines; any other copy is one line.
function copyBtn(raw, lines) {
  if (isEmpty(raw)) return null;
  return h('button', { type: 'button', cls: 'copy', title: 'Copiar', 'aria-label': 'Copiar', 'data-copy': String(raw),
    'data-lines': lines ? '' : null });
}

// Level words and their colours.
const LEVEL_CLS = { ok: 'ok', fix: 'warn', warn: 'warn', no: 'bad', unknown: 'off', limited: 'warn' };
const VERDICT_WORDS = { ok: 'Sim', fix: 'Ajustar', warn: 'Atenção', no: 'Não', unknown: 'Confira' };
const PURCHASE_WORDS = { ok: 'Bom', fix: 'Ajustar', warn: 'Atenção', no: 'Problema', unknown: 'Confira' };
function tagClsOf(level) { return Object.prototype.hasOwnProperty.call(LEVEL_CLS, level) ? LEVEL_CLS[level] : 'off'; }
