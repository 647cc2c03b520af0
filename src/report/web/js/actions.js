// ---- Copy, theme, download, print, suggestion ---------------------------------

const SUGGESTION_ADDRESS = 'sugestoes@quorvex.com.br';
const THEME_KEY = 'quorvex-theme';

// lines: the text has lines of its own to keep (see clipText).
function copyText(raw, button, lines) {
  const text = clipText(raw, lines);
  const done = () => copiedBubble(button);
  const fallback = () => {
    let ok = false;
    const ta = h('textarea', { cls: 'copy-area', readonly: true, 'aria-hidden': 'true' });
    ta.value = text;
    document.body.append(ta);
    try {
      ta.select();
      ok = document.execCommand('copy');
    } catch (e) {
      ok = false;
    }
    ta.remove();
    if (ok) done();
    else window.prompt('Copie o valor:', text);
  };
  let pending = null;
  try {
    if (navigator.clipboard && navigator.clipboard.writeText) pending = navigator.clipboard.writeText(text);
  } catch (e) {
    pending = null;
  }
  if (pending) pending.then(done, fallback);
  else fallback();
}

// A short message for screen readers, read when the reader is free. The same
// message twice in a row still changes the region's text, so it is read again.
function announce(text) {
  const live = document.getElementById('live');
  if (!live) return;
  live.textContent = live.textContent === text ? text + '\u00a0' : text;
}

// The bubble lives at the end of the document, positioned over the button,
// so that no card or table clips it; screen readers hear it through the
// page's message region instead.
function copiedBubble(button) {
  announce('Copiado!');
  if (!button) return;
  if (button.bubble) button.bubble.remove();
  const r = button.getBoundingClientRect();
  const b = h('span', { cls: 'bubble', 'aria-hidden': 'true' }, 'Copiado!');
  b.style.left = (r.left + r.width / 2 + window.scrollX) + 'px';
  b.style.top = (r.top + window.scrollY - 6) + 'px';
  document.body.append(b);
  button.bubble = b;
  setTimeout(() => {
    b.remove();
    if (button.bubble === b) button.bubble = null;
  }, 1200);
}

function setTheme(t) {
  document.documentElement.dataset.theme = t;
  document.querySelector('#btn-theme .lbl').textContent = t === 'dark' ? 'Tema claro' : 'Tema escuro';
  try { localStorage.setItem(THEME_KEY, t); } catch (e) { /* not remembered, still applied */ }
}

function applyStoredTheme() {
  let t = null;
  try { t = localStorage.getItem(THEME_KEY); } catch (e) { /* storage unavailable */ }
  if (t) setTheme(t);
}

function downloadFile(name, type, text) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = h('a', { href: url, download: name, hidden: true });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function downloadJSON(R) {
  const host = str(obj(R.system).hostname);
  downloadFile('relatorio-' + (host || 'maquina') + '.json', 'application/json', JSON.stringify(R, null, 2));
}

function systemName(R) {
  const s = obj(R.system);
  if (s.goos === 'windows') return (str(s.platform) || 'Windows').replace(/^Microsoft /, '');
  return str(s.platform);
}

function suggestionHref(R) {
  const version = str(obj(R.tool).version);
  const subject = 'Sugestão para o quorvex ' + version;
  const body = 'Versão do quorvex: ' + version + '\nSistema: ' + systemName(R) + '\n\nSugestão ou problema:\n\n';
  return 'mailto:' + SUGGESTION_ADDRESS + '?subject=' + encodeURIComponent(subject) + '&body=' + encodeURIComponent(body);
}

function installActions(R) {
  document.getElementById('btn-theme').addEventListener('click', () =>
    setTheme(document.documentElement.dataset.theme === 'dark' ? 'light' : 'dark'));
  document.getElementById('btn-json').addEventListener('click', () => downloadJSON(R));
  document.getElementById('btn-print').addEventListener('click', () => window.print());
  document.getElementById('lnk-sug').setAttribute('href', suggestionHref(R));
  // One handler for every copy button, including those drawn later.
  document.getElementById('content').addEventListener('click', ev => {
    const b = ev.target.closest('button.copy');
    if (b) copyText(b.dataset.copy, b, b.hasAttribute('data-lines'));
  });
}
