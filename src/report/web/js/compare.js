// ---- Comparison with another report ---------------------------------------------------
// The views of two reports side by side. Both come through compare-load.js,
// which reads the other file and makes every value of both plain; their
// texts reach the document as text nodes, like this report's own.

// A value of one report, or the empty text when computing it fails on a
// missing or odd part.
function safely(fn) {
  try { return str(fn()); } catch (e) { return ''; }
}

const joinSet = (parts, sep) => parts.map(str).filter(Boolean).join(sep);
const fixedDisks = R => arr(obj(R.storage).disks).map(obj).filter(d => !d.removable);
const diskName = d => str(d.model) || str(d.name);

function diskHealth(d) {
  const parts = [str(d.health)];
  if (d.wearPercent !== null && d.wearPercent !== undefined) parts.push(d.wearPercent + '% de desgaste');
  if (Number(d.powerOnHours)) parts.push(nf1.format(Number(d.powerOnHours)) + ' h ligado');
  return diskName(d) + ': ' + (joinSet(parts, ', ') || 'sem dados');
}

function stressLine(st) {
  if (!isEmpty(st.status)) return '';
  const max = Number(st.maxTempC);
  return str(st.verdict) + (max ? ' (máx. ' + nf1.format(max) + ' °C)' : '');
}

// The comparison's rows: [group] headings and [label, read] rows, where read
// gives one report's value.
const CMP_ROWS = [
  ['Relatório'],
  ['Coletado em', R => fmtDate(R.system.collectedAt)],
  ['Versão do quorvex', R => R.tool.version],
  ['Equipamento'],
  ['Nome da máquina', R => R.system.hostname],
  ['Equipamento', R => R.summary.board],
  ['Número de série', R => R.board.systemSerial],
  ['BIOS', R => joinSet([R.board.biosVersion, R.board.biosDate], ' · ')],
  ['Sistema', R => R.summary.os],
  ['Licença do Windows', R => (isEmpty(R.license.status) ? R.license.state : '')],
  ['Hardware'],
  ['Processador', R => R.cpu.model],
  ['Núcleos / threads', R => (isEmpty(R.cpu.physicalCores) && isEmpty(R.cpu.logicalCores) ? ''
    : str(R.cpu.physicalCores) + ' / ' + str(R.cpu.logicalCores))],
  ['Memória', R => fmtBytes(R.memory.totalBytes)],
  ['Módulos de memória', R => R.summary.memoryDetail],
  ['Discos', R => fixedDisks(R).map(d => diskName(d) + ' ' + fmtBytes(d.sizeBytes, true)).join('\n')],
  ['Saúde dos discos', R => fixedDisks(R).map(diskHealth).join('\n')],
  ['Placa de vídeo', R => R.summary.gpu],
  ['Bateria', R => joinSet([R.summary.battery, R.summary.batteryDetail], ' · ')],
  ['Roda o Windows 11?', R => R.windows11.verdict],
  ['Teste de temperatura', R => stressLine(R.stress)],
];

function mountRows(A, B) {
  const parts = R => arr(obj(R.storage).partitions).map(obj);
  const points = [...new Set([...parts(A), ...parts(B)].map(p => str(p.mountpoint)).filter(Boolean))].sort().slice(0, 12);
  const used = (R, mp) => safely(() => {
    const p = parts(R).find(x => str(x.mountpoint) === mp);
    return p ? fmtBytes(p.usedBytes) + ' usados de ' + fmtBytes(p.totalBytes) : '';
  });
  return points.map(mp => ({ label: mp, a: used(A, mp), b: used(B, mp) }));
}

function cmpRows(A, B) {
  const out = [];
  for (const [label, read] of CMP_ROWS) {
    if (!read) out.push({ group: label });
    else out.push({ label, a: safely(() => read(A)), b: safely(() => read(B)) });
  }
  out.push({ group: 'Espaço em disco' }, ...mountRows(A, B));
  return out;
}

// Name -> version of the installed programs. Lists of thousands are common:
// plain loops and the default sort (by UTF-16 code units, which is "as texts").
function programMap(R) {
  const m = new Map();
  const list = arr(obj(R.software).programs);
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === null || typeof p !== 'object') continue;
    const name = typeof p.name === 'string' ? p.name : str(p.name);
    if (name) m.set(name, typeof p.version === 'string' ? p.version : str(p.version));
  }
  return m;
}

function programDiff(A, B) {
  const a = programMap(A), b = programMap(B);
  const onlyA = [], onlyB = [], changed = [];
  for (const [name, va] of a) {
    const vb = b.get(name);
    if (vb === undefined) onlyA.push(name);
    else if (vb !== va) changed.push(name + ': ' + (vb || '?') + ' → ' + (va || '?'));
  }
  for (const name of b.keys()) if (!a.has(name)) onlyB.push(name);
  return { onlyA: onlyA.sort(), onlyB: onlyB.sort(), changed: changed.sort() };
}

function sameMachine(A, B) {
  const a = obj(A.board), b = obj(B.board);
  const uuid = str(a.systemUUID);
  if (uuid && uuid === str(b.systemUUID)) return true;
  const serial = str(a.systemSerial);
  return !!serial && serial === str(b.systemSerial) && !serial.includes('não disponível');
}

// At most 40 entries, then how many were left out.
function cmpList(items) {
  if (!items.length) return dash();
  const shown = items.slice(0, 40).map(t => h('li', null, t));
  if (items.length > 40) shown.push(h('li', { cls: 'more' }, 'e mais ' + (items.length - 40)));
  return h('ul', { cls: 'cmp-list' }, shown);
}

function cmpTable(A, B) {
  const body = h('tbody');
  let marked = 0;
  for (const r of cmpRows(A, B)) {
    if (r.group) { body.append(h('tr', { cls: 'cmp-group' }, h('th', { colspan: 3 }, r.group))); continue; }
    if (!r.a && !r.b) continue;
    const diff = r.a !== r.b && r.label !== 'Coletado em';
    if (diff) marked++;
    body.append(h('tr', { cls: diff ? 'diff' : null }, h('th', null, r.label),
      h('td', null, r.a || dash()), h('td', null, r.b || dash())));
  }
  const hasPrograms = R => arr(obj(R.software).programs).length > 0;
  if (hasPrograms(A) && hasPrograms(B)) {
    const d = programDiff(A, B);
    body.append(h('tr', { cls: 'cmp-group' }, h('th', { colspan: 3 }, 'Programas instalados')),
      h('tr', { cls: d.onlyA.length || d.onlyB.length ? 'diff' : null }, h('th', null, 'Só em um dos relatórios'),
        h('td', null, cmpList(d.onlyA)), h('td', null, cmpList(d.onlyB))),
      h('tr', { cls: d.changed.length ? 'diff' : null }, h('th', null, 'Versão mudou'), h('td', { colspan: 2 }, cmpList(d.changed))));
  }
  const table = h('table', { cls: 'cmp-table' },
    h('thead', null, h('tr', null, h('th', null, h('span', { cls: 'vh' }, 'Campo')), h('th', null, 'Este relatório'),
      h('th', null, 'Outro relatório'))), body);
  return { table, marked };
}

// Keyboard focus, which was inside the box, goes back to the button that opens
// a comparison.
function closeComparison() {
  const box = document.getElementById('cmp');
  const hadFocus = box.contains(document.activeElement);
  box.hidden = true;
  box.replaceChildren();
  tmGrowthDetach();
  if (hadFocus) document.getElementById('btn-cmp').focus();
}

function showComparison(A, B, fileName) {
  const box = document.getElementById('cmp');
  const { table, marked } = cmpTable(A, B);
  const close = h('button', { type: 'button', cls: 'btn ghost', id: 'cmp-close' }, 'Fechar comparação');
  close.addEventListener('click', closeComparison);
  box.replaceChildren(
    h('div', { cls: 'cmp-head' }, h('h2', { tabindex: '-1' }, icon('compare', 'cmp-ico'), 'Comparação de relatórios'), close),
    h('p', { cls: 'cmp-lead' }, (anonymousComparisonLine(A, B) || (sameMachine(A, B) ? 'Mesmo computador, em datas diferentes.'
      : 'Computadores diferentes (ou sem número de série para confirmar).')) +
      ' As linhas destacadas mudaram. "Outro relatório": ' + fileName + '.'),
    h('div', { cls: 'cmp-wrap' }, table),
    h('p', { cls: 'cmp-count' }, marked + ' item(ns) diferente(s).'));
  showFolderGrowth(box, A, B, fileName);
  box.hidden = false;
  box.scrollIntoView();
  // Keyboard and screen-reader users land on the result they asked for.
  box.querySelector('h2').focus({ preventScroll: true });
}
