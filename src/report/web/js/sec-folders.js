// ---- Section "Espaço em disco" ---------------------------------------------------

const FOLDERS_NOT_ASKED = 'Não foi pedida nesta auditoria. Para incluir, rode o quorvex de novo e escolha "Inventário + pastas" ' +
  '(ou use quorvex -pastas). Ela mostra só pastas, nunca nomes de arquivos.';
// Below this much, space the scan did not find is rounding, not a finding.
const UNSCANNED_WORTH_SHOWING = 1e9;
const BIGGEST_FOLDERS_DEPTH = 3, BIGGEST_FOLDERS_ROWS = 40;

function buildFolders(R) {
  const F = obj(R.folders);
  if (!isEmpty(F.status)) {
    return [notice('Análise das pastas', F.status === 'não solicitada' ? FOLDERS_NOT_ASKED : F.status)];
  }
  const cards = [];
  if (F.partial === true) cards.push(notice('Análise incompleta', F.partialReason));
  const hints = arr(F.hints).map(obj);
  if (hints.length) {
    const total = hints.reduce((sum, x) => sum + num(x.size), 0);
    cards.push(grid('Dá para liberar — ' + fmtBytes(total, true) + ' em pastas que costumam acumular sobras',
      ['Onde', 'O que é', 'Tamanho', 'Como liberar'],
      hints.map(x => [x.path, x.label, fmtBytes(num(x.size), true), x.advice]), { numCols: [2] }));
  }
  const roots = arr(F.roots).map(obj);
  roots.forEach((rt, i) => cards.push(...folderRootCards(rt, i, roots)));
  return cards;
}

// The cards of one volume: its facts, its folder map, then its biggest folders.
function folderRootCards(rt, i, roots) {
  const cards = [volumeCard(rt, roots)];
  if (arr(obj(rt.tree).c).length) {
    cards.push(treemapCard('Mapa das pastas de ' + str(rt.path) + ' (clique para entrar numa pasta)', i));
    cards.push(grid('Maiores pastas de ' + str(rt.path), ['Pasta', 'Tamanho', 'Arquivos'], biggestFolders(rt), { numCols: [1, 2] }));
  }
  return cards;
}

function volumeCard(rt, roots) {
  const total = num(rt.totalBytes), used = num(rt.usedBytes), unscanned = num(rt.unscannedBytes);
  const usedText = fmtBytes(used, true);
  const unreadable = num(rt.unreadable);
  let missing = '';
  if (unscanned > UNSCANNED_WORTH_SHOWING) {
    missing = fmtBytes(unscanned, true) + ' — pastas sem permissão de leitura, arquivos do sistema ou espaço reservado';
    if (unreadable) missing += ' (' + unreadable + ' pastas não puderam ser abertas; rode como Administrador ou com sudo para incluí-las)';
  }
  const device = str(rt.device);
  const sharing = device ? roots.filter(o => o !== rt && str(o.device) === device).map(o => str(o.path)) : [];
  return kv('Volume ' + str(rt.path) + (isEmpty(rt.media) ? '' : ' — ' + rt.media), [
    row('Tamanho do volume', fmtBytes(total, true)),
    row('Usado (segundo o sistema)', usedText,
      { html: total ? [meter(used / total * 100), scell('span', usedText)] : null }),
    row('Encontrado nas pastas', fmtBytes(num(rt.scannedBytes), true) + ' em ' + nf1.format(num(rt.files)) + ' arquivos e ' +
      nf1.format(num(rt.dirs)) + ' pastas'),
    row('Não encontrado', missing),
    row('Dispositivo / sistema de arquivos', [rt.device, rt.fstype].filter(v => !isEmpty(v)).join(' · ')),
    row('Observação', sharing.length ? 'divide o mesmo volume com ' + sharing.join(', ') + ': o espaço usado acima é do conjunto' : ''),
  ], { tag: rt.media, tagCls: 'ok' });
}

// Full path of a child folder: joined by a backslash on volumes written with
// backslashes, by a slash elsewhere, and by nothing after a separator.
function childPath(parent, name, sep) {
  return /[\\/]$/.test(parent) ? parent + name : parent + sep + name;
}

// Rows of the three upper levels, in pre-order, without the nodes that stand
// for loose files or gathered small folders.
function biggestFolders(rt) {
  const root = str(rt.path);
  const sep = tmSeparator(root);
  const rows = [];
  const walk = (node, path, depth) => {
    for (const ch of arr(node.c).map(obj)) {
      if (rows.length >= BIGGEST_FOLDERS_ROWS) return;
      if (!isEmpty(ch.k)) continue;
      const p = childPath(path, str(ch.n), sep);
      rows.push([p, fmtBytes(num(ch.s), true), nf1.format(num(ch.f))]);
      if (depth < BIGGEST_FOLDERS_DEPTH) walk(ch, p, depth + 1);
    }
  };
  walk(obj(rt.tree), root, 1);
  return rows;
}
