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

// h('div', {cls: 'x', title: t}, child, ...): children are nodes or texts
// (texts become text nodes); attribute values are set as plain values.
function h(tag, props, ...kids) {
  const el = document.createElement(tag);
  if (props) {
    for (const k in props) {
      const v = props[k];
      if (v === undefined || v === null || v === false) continue;
      if (k === 'cls') el.className = v;
      else el.setAttribute(k, v === true ? '' : k === 'title' || k === 'aria-label' ? cutText(String(v)) : String(v));
    }
  }
  add(el, kids);
  return el;
}
function add(el, kid) {
  if (kid === undefined || kid === null || kid === false || kid === '') return;
  if (Array.isArray(kid)) { for (const k of kid) add(el, k); return; }
  el.append(kid instanceof Node ? kid : textNode(String(kid)));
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

function copyBtn(raw) {
  if (isEmpty(raw)) return null;
  return h('button', { type: 'button', cls: 'copy', title: 'Copiar', 'aria-label': 'Copiar', 'data-copy': String(raw) });
}

// Level words and their colours.
const LEVEL_CLS = { ok: 'ok', fix: 'warn', warn: 'warn', no: 'bad', unknown: 'off', limited: 'warn' };
const VERDICT_WORDS = { ok: 'Sim', fix: 'Ajustar', warn: 'Atenção', no: 'Não', unknown: 'Confira' };
const PURCHASE_WORDS = { ok: 'Bom', fix: 'Ajustar', warn: 'Atenção', no: 'Problema', unknown: 'Confira' };
function tagClsOf(level) { return Object.prototype.hasOwnProperty.call(LEVEL_CLS, level) ? LEVEL_CLS[level] : 'off'; }
