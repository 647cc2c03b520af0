// ---- Section "Comprar usado" ------------------------------------------------------------
// Automatic checks, the temperature test, the guided tests the buyer marks in
// the shop and the laudo. The guided results live in local storage, sealed
// with the report file's own key (notes-store.js), so that reopening the same
// file restores them and no other page reads them.

const GUIDED_TESTS = [
  { id: 'tela', name: 'Tela', start: true,
    desc: 'Mostra cores lisas em tela cheia. Procure pontos que não mudam de cor, manchas e listras. Clique para trocar a cor.' },
  { id: 'teclado', name: 'Teclado', start: true,
    desc: 'Aperte todas as teclas: cada uma acende quando funciona. Esc duas vezes seguidas fecha.' },
  { id: 'camera', name: 'Câmera', start: true,
    desc: 'Mostra a imagem da câmera. O navegador pede permissão; nada é gravado nem enviado.' },
  { id: 'microfone', name: 'Microfone', start: true,
    desc: 'Fale e veja a barra se mexer. Dá para gravar 3 segundos e ouvir de volta.' },
  { id: 'som', name: 'Alto-falantes', start: true,
    desc: 'Toca um som no lado esquerdo, no direito e nos dois. Confira se os dois lados funcionam e se não há chiado.' },
  { id: 'usb', name: 'Portas USB', start: false,
    desc: 'Conecte um pendrive ou um mouse em cada porta, uma de cada vez, e veja se o sistema reconhece. Aproveite para testar o carregador e as saídas de vídeo.' },
];

const guided = { state: { tests: {}, obs: '' }, legacy: '' };

// Where pages before sealing kept a report's notes, in plain text.
function legacyGuidedName(R) {
  return NOTES_PREFIX + str(obj(R.system).hostname) + '-' + str(obj(R.system).collectedAt);
}

// The state a saved value holds, or a clean one; odd entries of an edited or
// damaged value are dropped.
function guidedState(saved) {
  const state = { tests: {}, obs: '' };
  saved = obj(saved);
  const tests = obj(saved.tests);
  for (const t of GUIDED_TESTS) {
    if (!hasOwn(tests, t.id)) continue;
    const e = obj(tests[t.id]);
    state.tests[t.id] = { r: e.r === 'ok' || e.r === 'no' ? e.r : '', note: typeof e.note === 'string' ? e.note : '' };
  }
  if (typeof saved.obs === 'string') state.obs = saved.obs;
  return state;
}

function saveGuided() { saveNotes(guided.state, guided.legacy); }

function guidedEntry(id) {
  if (!hasOwn(guided.state.tests, id)) guided.state.tests[id] = { r: '', note: '' };
  return guided.state.tests[id];
}

// The controls that show the saved state are drawn empty and disabled; they
// take the state and come alive once it is read (showGuided).
function resultButton(id, r, label) {
  return h('button', { type: 'button', cls: 'btn ghost gt-res ' + r, 'data-gt': id, 'data-gt-act': r,
    'aria-pressed': 'false', disabled: true }, icon(r === 'ok' ? 'check' : 'cross', 'gt-mark'), label);
}

function guidedList() {
  return h('div', { cls: 'gt-list', 'aria-busy': 'true' }, GUIDED_TESTS.map(t => h('div', { cls: 'gt', 'data-gt-test': t.id },
    h('div', { cls: 'gt-main' },
      h('div', { cls: 'gt-text' }, h('b', null, t.name), h('p', null, t.desc)),
      h('div', { cls: 'gt-btns' },
        t.start ? h('button', { type: 'button', cls: 'btn', 'data-gt': t.id, 'data-gt-act': 'start' }, 'Começar') : null,
        resultButton(t.id, 'ok', 'Funcionou'), resultButton(t.id, 'no', 'Com defeito'))),
    h('input', { type: 'text', cls: 'test-note', 'data-gt': t.id, placeholder: 'Observação (opcional)',
      'aria-label': 'Observação sobre ' + t.name, disabled: true }))));
}

function laudoBlock() {
  return h('div', { cls: 'laudo' },
    h('label', { for: 'laudo-obs' }, 'Observações para o laudo (estado da carcaça, dobradiças, tela, o que o vendedor disse...)'),
    h('textarea', { id: 'laudo-obs', rows: 4, disabled: true }),
    h('div', { cls: 'laudo-btns' },
      h('button', { type: 'button', cls: 'btn', id: 'laudo-copy' }, h('span', { cls: 'copy-ico', 'aria-hidden': 'true' }), ' Copiar laudo'),
      h('button', { type: 'button', cls: 'btn ghost', id: 'laudo-download' }, 'Baixar laudo (HTML)'),
      h('button', { type: 'button', cls: 'btn ghost', id: 'laudo-print' }, 'Imprimir / PDF')),
    h('p', { cls: 'laudo-note' }, 'O laudo junta a configuração, as verificações automáticas, os testes guiados e as observações. ' +
      'Ele não inclui números de série nem nomes de usuário.'),
    h('div', { cls: 'notes-clear' },
      h('p', null, 'Os resultados e as observações ficam guardados neste navegador, cifrados com uma chave que só este relatório tem.'),
      h('button', { type: 'button', cls: 'btn ghost', id: 'notes-clear' }, 'Apagar anotações deste computador')));
}

const NOTES_DAMAGED = 'As anotações guardadas para este relatório foram alteradas fora dele e não puderam ser lidas. ' +
  'Os testes guiados começam de novo.';
const NOTES_CLEAR_QUESTION = 'Apagar deste computador os resultados dos testes guiados e as observações que o quorvex ' +
  'guardou neste navegador, de todos os relatórios?';

function showResult(id) {
  const r = obj(guided.state.tests[id]).r;
  for (const b of document.querySelectorAll('.gt-res[data-gt="' + id + '"]')) {
    const on = b.dataset.gtAct === r;
    b.classList.toggle('on', on);
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
  }
}

// The state into the controls, which then take input.
function showGuided() {
  for (const t of GUIDED_TESTS) showResult(t.id);
  for (const el of document.querySelectorAll('.test-note[data-gt]')) el.value = obj(guided.state.tests[el.dataset.gt]).note || '';
  document.getElementById('laudo-obs').value = guided.state.obs;
  for (const el of document.querySelectorAll('.gt-res, .test-note, #laudo-obs')) el.disabled = false;
  document.querySelector('.gt-list').removeAttribute('aria-busy');
}

function showDamaged(on) {
  const warn = document.querySelector('.gt-warn');
  if (!on) { if (warn) warn.remove(); return; }
  if (!warn) document.querySelector('.gt-list').prepend(h('p', { cls: 'gt-warn' }, NOTES_DAMAGED));
  announce(NOTES_DAMAGED);
}

async function loadGuided() {
  let saved = { value: null, damaged: false };
  try { saved = await loadNotes(guided.legacy); } catch (e) { /* start clean */ }
  guided.state = guidedState(saved.value);
  showGuided();
  showDamaged(saved.damaged);
  // Notes of an older page are sealed at once, and their plain copy goes.
  if (saved.legacy) saveGuided();
}

function clearGuided() {
  if (!window.confirm(NOTES_CLEAR_QUESTION)) return;
  clearAllNotes();
  guided.state = guidedState(null);
  showGuided();
  showDamaged(false);
  announce('Anotações apagadas.');
}

function buildPurchase(R) {
  const P = obj(R.purchase);
  if (isEmpty(P.verdict)) {
    return [notice('Comprar usado', 'avaliação não disponível neste relatório (gerado por uma versão anterior do quorvex)')];
  }
  guided.legacy = legacyGuidedName(R);
  guided.state = guidedState(null);
  const st = obj(R.stress);
  const cards = [checks('Verificações automáticas', P.checks, {
    verdict: P.verdict, level: P.level, labels: PURCHASE_WORDS, needLabel: 'Esperado: ',
    notes: ['Complete com os testes guiados abaixo, feitos neste computador. O resultado fica salvo neste navegador.'],
  })];
  const owner = ownershipCard(R);
  if (owner) cards.push(owner);
  if (stressRan(st)) {
    cards.push(notice('Teste de temperatura', 'Feito: ' + str(st.verdict) + '. O gráfico e os detalhes estão na seção CPU.'));
  } else {
    cards.push(...stressCards(R));
  }
  cards.push({ kind: 'html', title: 'Testes guiados', html: guidedList() },
    { kind: 'html', title: 'Laudo para compartilhar', html: laudoBlock() });
  return cards;
}

function setResult(id, r) {
  const e = guidedEntry(id);
  e.r = e.r === r ? '' : r;
  saveGuided();
  showResult(id);
  const test = GUIDED_TESTS.find(t => t.id === id);
  if (test) announce(test.name + ': ' + guidedWord(e.r) + '.');
}

function installPurchase(R) {
  const content = document.getElementById('content');
  if (!document.getElementById('laudo-obs')) return;
  content.addEventListener('click', ev => {
    const b = ev.target.closest('button');
    if (!b) return;
    if (b.dataset.gtAct === 'start') openTest(b.dataset.gt);
    else if (b.dataset.gtAct === 'ok' || b.dataset.gtAct === 'no') setResult(b.dataset.gt, b.dataset.gtAct);
    else if (b.id === 'laudo-copy') copyText(laudoText(laudoData(R, guided.state)), b, true);
    else if (b.id === 'laudo-download') downloadFile(laudoFileName(R), 'text/html', laudoFile(laudoData(R, guided.state)));
    else if (b.id === 'laudo-print') printLaudo(R, laudoData(R, guided.state));
    else if (b.id === 'notes-clear') clearGuided();
  });
  content.addEventListener('input', ev => {
    const t = ev.target;
    if (t.id === 'laudo-obs') guided.state.obs = t.value;
    else if (t.classList.contains('test-note') && t.dataset.gt) guidedEntry(t.dataset.gt).note = t.value;
    else return;
    saveGuided();
  });
  loadGuided();
}
