// ---- Icons ---------------------------------------------------------------------
// Drawn by the page itself: a symbol character depends on the fonts of the
// machine that opens or prints the report, and many have no glyph for it.
// Each icon is the inside of a 16 × 16 view box, stroked in the text colour.

const ICONS = {
  star: '<path d="M8 1.8l1.9 3.9 4.3.6-3.1 3 .7 4.3L8 11.6l-3.8 2 .7-4.3-3.1-3 4.3-.6z"/>',
  windows: '<rect x="2" y="2" width="12" height="12" rx="1"/><path d="M8 2v12M2 8h12"/>',
  up: '<path d="M8 13.5v-11M3.5 7 8 2.5 12.5 7"/>',
  monitor: '<rect x="1.5" y="2.5" width="13" height="8.5" rx="1"/><path d="M5.5 14h5M8 11v3"/>',
  chip: '<rect x="4" y="4" width="8" height="8" rx="1"/><path d="M6 1.5V4M10 1.5V4M6 12v2.5M10 12v2.5M1.5 6H4M1.5 10H4M12 6h2.5M12 10h2.5"/>',
  memory: '<rect x="1.5" y="4" width="13" height="6.5" rx="1"/><path d="M4.5 6.5v1.5M8 6.5v1.5M11.5 6.5v1.5M3.5 10.5v2M6.5 10.5v2M9.5 10.5v2M12.5 10.5v2"/>',
  drive: '<rect x="1.5" y="3.5" width="13" height="9" rx="1.5"/><path d="M1.5 9h13M11.5 10.75h.01"/>',
  folder: '<path d="M1.5 12.5v-9a1 1 0 0 1 1-1h3.8l1.5 2h5.7a1 1 0 0 1 1 1v7a1 1 0 0 1-1 1h-11a1 1 0 0 1-1-1z"/>',
  board: '<rect x="1.5" y="1.5" width="13" height="13" rx="1.5"/><rect x="4" y="4" width="4" height="4"/><path d="M10.5 4.5h1.5M10.5 7h1.5M4 11h8"/>',
  gpu: '<rect x="1.5" y="3.5" width="13" height="8" rx="1"/><circle cx="10" cy="7.5" r="2"/><path d="M4 6.5h2M4 8.5h2M3 11.5v2.5"/>',
  network: '<rect x="6" y="1.5" width="4" height="3.5" rx=".5"/><rect x="1.5" y="11" width="4" height="3.5" rx=".5"/>' +
    '<rect x="10.5" y="11" width="4" height="3.5" rx=".5"/><path d="M8 5v3M3.5 11V8h9v3"/>',
  apps: '<path d="M6 4h7.5M6 8h7.5M6 12h7.5M2.5 4h.01M2.5 8h.01M2.5 12h.01"/>',
  user: '<circle cx="8" cy="5.5" r="3"/><path d="M2.5 14c.6-3 2.8-4.5 5.5-4.5s4.9 1.5 5.5 4.5"/>',
  keyboard: '<rect x="1" y="3.5" width="14" height="9" rx="1.5"/><path d="M4 6.5h.01M6.7 6.5h.01M9.3 6.5h.01M12 6.5h.01M4.5 9.5h7"/>',
  check: '<path d="M3 8.5l3.2 3L13 4.5"/>',
  bag: '<path d="M3 5.5h10l-.8 8.5H3.8z"/><path d="M5.5 5.5v-1a2.5 2.5 0 0 1 5 0v1"/>',
  theme: '<circle cx="8" cy="8" r="6"/><path d="M8 2a6 6 0 0 1 0 12z" fill="currentColor"/>',
  download: '<path d="M8 2v8.5M4.5 7 8 10.5 11.5 7M3 13.5h10"/>',
  print: '<path d="M4.5 6V2h7v4"/><rect x="1.5" y="6" width="13" height="5.5" rx="1"/><path d="M4.5 9.5h7V14h-7z"/>',
  compare: '<path d="M2 5h11M10 2l3 3-3 3M14 11H3M6 8l-3 3 3 3"/>',
  shield: '<path d="M8 1.5l5.5 2v4.2c0 3.2-2.3 5.6-5.5 6.8-3.2-1.2-5.5-3.6-5.5-6.8V3.5z"/><path d="M5.5 8.2l1.8 1.8 3.2-3.5"/>',
  mail: '<rect x="1.5" y="3" width="13" height="10" rx="1.5"/><path d="M2 4l6 5 6-5"/>',
  info: '<circle cx="8" cy="8" r="6.5"/><path d="M8 7.2v4M8 4.8h.01"/>',
  cross: '<path d="M4 4l8 8M12 4l-8 8"/>',
  backspace: '<path d="M5.5 3.5H14v9H5.5L1.5 8z"/><path d="M8 6l3 4M11 6l-3 4"/>',
  left: '<path d="M13 8H3M7 4 3 8l4 4"/>',
  right: '<path d="M3 8h10M9 4l4 4-4 4"/>',
  upArrow: '<path d="M8 13V3M4 7l4-4 4 4"/>',
  downArrow: '<path d="M8 3v10M4 9l4 4 4-4"/>',
};

// The icon as an SVG element, hidden from screen readers: the text beside it
// says what it stands for.
function icon(name, cls) {
  const el = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  el.setAttribute('viewBox', '0 0 16 16');
  el.setAttribute('class', 'icon' + (cls ? ' ' + cls : ''));
  el.setAttribute('aria-hidden', 'true');
  el.setAttribute('focusable', 'false');
  el.innerHTML = hasOwn(ICONS, name) ? ICONS[name] : '';
  return el;
}

// Icons of the static page, written there as placeholders with data-icon.
function drawStaticIcons() {
  for (const el of document.querySelectorAll('[data-icon]')) el.replaceChildren(icon(el.dataset.icon));
}
