// ---- Summary block ---------------------------------------------------------------

function summaryCards(R) {
  const S = obj(R.summary);
  const lic = str(obj(R.license).level);
  const cards = [
    { label: 'Processador', value: S.cpu, detail: S.cpuDetail },
    { label: 'Memória RAM', value: fmtBytes(S.memoryTotalBytes), detail: S.memoryDetail },
    { label: 'Armazenamento', value: S.storage, detail: S.storageDetail },
    { label: 'Placa de vídeo', value: S.gpu, detail: S.gpuDetail },
    { label: 'Equipamento / placa-mãe', value: S.board, detail: S.boardDetail },
    { label: 'Sistema', value: S.os, detail: [S.hostname, S.user].filter(v => !isEmpty(v)).join(' · ') },
  ];
  if (!isEmpty(S.license)) cards.push({ label: 'Licença do Windows', value: S.license, detail: S.licenseDetail, level: lic === 'ok' ? '' : lic });
  if (!isEmpty(S.win11)) cards.push({ label: 'Roda o Windows 11?', value: S.win11, detail: S.win11Detail, level: S.win11Level });
  if (!isEmpty(S.battery)) cards.push({ label: 'Bateria', value: S.battery, detail: S.batteryDetail });
  if (!isEmpty(S.upgrades)) cards.push({ label: 'Upgrades possíveis', value: S.upgrades, detail: S.upgradesDetail });
  if (!isEmpty(S.stress)) cards.push({ label: 'Teste de temperatura', value: S.stress, detail: S.stressDetail, level: obj(R.stress).level });
  if (!isEmpty(S.programs)) cards.push({ label: 'Programas mais pesados', value: S.programs, detail: S.programsDetail });
  return cards.map(c => ({ label: c.label, value: str(c.value), detail: str(c.detail), level: str(c.level) }));
}

// The value, then " (detail)" when there is one.
function summaryLine(c) { return (c.value || '—') + (c.detail ? ' (' + c.detail + ')' : ''); }

// One line per card: a report value never starts a line of its own.
function summaryText(R) {
  const who = obj(R.tool).anonymous === true ? ' (cópia sem dados pessoais)' : ': ' + str(obj(R.summary).hostname);
  const lines = ['Inventário' + who + ' — ' + fmtDate(obj(R.system).collectedAt)];
  for (const c of summaryCards(R)) lines.push(c.label + ': ' + summaryLine(c));
  return lines.map(oneLine).join('\n');
}

function summaryBlock(R) {
  const btn = h('button', { type: 'button', id: 'btn-copy-summary', cls: 'btn' }, h('span', { cls: 'copy-ico', 'aria-hidden': 'true' }), ' Copiar resumo');
  btn.addEventListener('click', () => copyText(summaryText(R), btn, true));
  const grid = h('div', { cls: 'sum-grid' }, summaryCards(R).map(c => {
    const lvl = c.level ? ' lvl ' + tagClsOf(c.level) : '';
    return h('div', { cls: 'scard' + lvl, 'data-sr': '' },
      scell('div', c.label, 'scard-label'),
      c.value ? scell('div', c.value, 'scard-value') : h('div', { cls: 'scard-value' }, dash()),
      c.detail ? scell('div', c.detail, 'scard-detail') : null,
      h('span', { cls: 'scard-copy' }, copyBtn(c.value || c.detail ? summaryLine(c) : '')));
  }));
  return [h('div', { cls: 'sum-head' }, h('h2', { cls: 'sec-h' }, h('span', { cls: 'sec-ico' }, icon('star')), 'Resumo para orçamento'),
    h('div', { cls: 'sum-btns' }, btn, anonymousSummaryButton(R))), grid];
}
