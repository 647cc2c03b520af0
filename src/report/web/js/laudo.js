// ---- Inspection record (laudo) -------------------------------------------------------
// What a buyer takes away: the configuration, the automatic checks, the
// guided tests and the observations, as text, as a small HTML file or printed.
// It never carries serial numbers or user names.

const LAUDO_SITE = 'https://quorvex.com.br';
const LAUDO_RESULTS = { ok: 'Funcionou', no: 'Com defeito' };
// The word for a guided test's result, as the laudo writes it.
function guidedWord(r) { return hasOwn(LAUDO_RESULTS, r) ? LAUDO_RESULTS[r] : 'Não testado'; }

function hasOwn(o, k) { return Object.prototype.hasOwnProperty.call(o, k); }

// The only parts of the report the laudo reads, none of them a personal
// field: the laudo never holds one, so nothing has to be taken out of its
// text afterwards. (Taking values out of a text also takes out the buyer's
// figures wherever an owner-chosen serial number, such as "77", appears.)
function laudoFacts(R) {
  const pick = (o, keys) => Object.fromEntries(keys.map(k => [k, obj(o)[k]]));
  return {
    version: obj(R.tool).version,
    collectedAt: obj(R.system).collectedAt,
    summary: pick(R.summary, ['cpu', 'cpuDetail', 'memoryTotalBytes', 'memoryDetail', 'storage', 'storageDetail', 'gpu', 'os',
      'battery', 'batteryDetail', 'board']),
    board: pick(R.board, ['status', 'systemVendor', 'systemProduct']),
    purchase: { verdict: obj(R.purchase).verdict, checks: arr(obj(R.purchase).checks).map(c => pick(c, ['item', 'found', 'level', 'advice'])) },
  };
}

function laudoData(R, state) {
  const F = laudoFacts(R);
  const S = F.summary, B = F.board, P = F.purchase;
  const withDetail = (v, d) => str(v) + (isEmpty(d) ? '' : ' (' + d + ')');
  // When the board could not be read, the summary's board line holds the
  // reason instead of a name: no title for a laudo.
  const board = isEmpty(B.status) ? str(S.board) : '';
  const equipment = board || [B.systemVendor, B.systemProduct].filter(v => !isEmpty(v)).join(' ') || 'computador';
  const config = [
    ['Processador', withDetail(S.cpu, S.cpuDetail)],
    ['Memória', withDetail(fmtBytes(S.memoryTotalBytes), S.memoryDetail)],
    ['Armazenamento', isEmpty(S.storageDetail) ? S.storage : S.storageDetail],
    ['Placa de vídeo', S.gpu],
    ['Sistema', S.os],
  ];
  if (!isEmpty(S.battery)) config.push(['Bateria', withDetail(S.battery, S.batteryDetail)]);
  const tests = obj(obj(state).tests);
  return {
    title: 'Laudo de avaliação — ' + equipment,
    subtitle: 'Gerado pelo quorvex ' + str(F.version) + ' em ' + fmtDate(F.collectedAt),
    config: config.map(([label, value]) => ({ label, value: str(value) })),
    verdict: str(P.verdict),
    auto: P.checks.map(c => {
      const level = str(c.level);
      const advice = !isEmpty(c.advice) && level !== 'ok' ? ' — ' + str(c.advice) : '';
      return { word: hasOwn(PURCHASE_WORDS, level) ? PURCHASE_WORDS[level] : level, item: str(c.item), text: str(c.found) + advice };
    }),
    guided: GUIDED_TESTS.map(t => {
      const e = obj(hasOwn(tests, t.id) ? tests[t.id] : null);
      return { result: guidedWord(e.r), name: t.name, note: str(e.note) };
    }),
    obs: str(obj(state).obs),
  };
}

// A report value never starts a line of its own; the observations, typed
// by the buyer, keep theirs.
function laudoText(d) {
  const lines = [d.title, d.subtitle, '', 'Configuração'];
  for (const r of d.config) lines.push('- ' + r.label + ': ' + r.value);
  lines.push('', 'Verificações automáticas: ' + d.verdict);
  for (const a of d.auto) lines.push('- [' + a.word + '] ' + a.item + ': ' + a.text);
  lines.push('', 'Testes guiados');
  for (const g of d.guided) lines.push('- [' + g.result + '] ' + g.name + (g.note ? ': ' + g.note : ''));
  const text = lines.map(oneLine).join('\n');
  return d.obs ? text + '\n\nObservações\n' + d.obs : text;
}

const LAUDO_BADGE = { Bom: 'g', Funcionou: 'g', 'Atenção': 'a', Ajustar: 'a', Problema: 'r', 'Com defeito': 'r' };
// The laudo's style sheet and its Content-Security-Policy source, both
// carried by the page (the build hashes the sheet).
function laudoStyle() {
  const el = document.getElementById('laudo-css');
  return { css: el ? el.textContent : '', source: el ? str(el.dataset.hash) : '' };
}

function laudoFile(d) {
  // Every text as the page shows it (hidden characters marked, right-to-left runs isolated), escaped.
  const esc = htmlText;
  const style = laudoStyle();
  const badge = w => '<span class="badge' + (hasOwn(LAUDO_BADGE, w) ? ' ' + LAUDO_BADGE[w] : '') + '">' + esc(w) + '</span>';
  const rows = list => '<table>' + list.join('') + '</table>';
  const out = [
    '<!DOCTYPE html>', '<html lang="pt-BR">', '<head>', '<meta charset="utf-8">',
    // The file is only text and its one style sheet: even a text that escaped
    // the escaping could run nothing, nor style anything.
    '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; style-src ' + style.source + '">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    '<title>' + attrText(d.title).replace(/[&<>"']/g, c => ESC[c]) + '</title>', '<style>' + style.css + '</style>', '</head>', '<body>',
    '<h1>' + esc(d.title) + '</h1>', '<p class="sub">' + esc(d.subtitle) + '</p>',
    '<h2>Configuração</h2>', rows(d.config.map(r => '<tr><td class="k">' + esc(r.label) + '</td><td>' + esc(r.value) + '</td></tr>')),
    '<h2>Verificações automáticas: ' + esc(d.verdict) + '</h2>',
    rows(d.auto.map(a => '<tr><td class="b">' + badge(a.word) + '</td><td class="k">' + esc(a.item) + '</td><td>' + esc(a.text) + '</td></tr>')),
    '<h2>Testes guiados</h2>',
    rows(d.guided.map(g => '<tr><td class="b">' + badge(g.result) + '</td><td class="k">' + esc(g.name) + '</td><td>' + esc(g.note) + '</td></tr>')),
  ];
  if (d.obs) out.push('<h2>Observações</h2>', '<p class="obs">' + esc(d.obs).replace(/\r?\n/g, '<br>') + '</p>');
  out.push('<footer>Laudo gerado pelo quorvex (' + esc(LAUDO_SITE) + '), um programa gratuito de inventário de hardware. ' +
    'Os testes guiados foram feitos e marcados por quem usou o programa.</footer>', '</body>', '</html>');
  return out.join('\n');
}

// Named by the moment of the collection, as the report's own file is: a
// computer's name is the owner's choice and often the owner's name.
function laudoFileName(R) {
  const m = /^(\d{4}-\d\d-\d\d)T(\d\d):(\d\d)/.exec(str(obj(R.system).collectedAt));
  return 'laudo-' + (m ? m[1] + '_' + m[2] + m[3] : 'computador') + '.html';
}

// Prints the laudo in a window of its own; when the browser refuses the
// window, the file is downloaded instead.
function printLaudo(R, d) {
  let w = null;
  try { w = window.open('', '_blank'); } catch (e) { w = null; }
  const download = () => downloadFile(laudoFileName(R), 'text/html', laudoFile(d));
  if (!w) { download(); return; }
  try {
    w.document.write(laudoFile(d));
    w.document.close();
  } catch (e) {
    // A window the page may not write into serves no better than none.
    try { w.close(); } catch (e2) { /* already gone */ }
    download();
    return;
  }
  w.focus();
  setTimeout(() => w.print(), 300);
}
