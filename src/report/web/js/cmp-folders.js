// ---- Comparison: the folders that grew the most ---------------------------------------
// A card of the comparison box for two reports with a folder scan: folders by
// growth from the earlier scan to the later one (the surest first), those that
// shrank, those that may have gone either way, then the volumes' used and free
// space. A folder missing from one pruned tree gets bounds on that side, and is
// never called new or deleted.

const FG_TITLE = 'Pastas que mais cresceram';
const FG_TOP = 20, FG_TOP_SHRUNK = 10;
// Rows drawn at once when a whole list is opened; the rest follow a block at
// a time, so that a list of thousands never holds the page up.
const FG_BLOCK = 500;

// The full path of a row, written as its volume writes paths; split into the
// parent part and the folder's own name.
function fgPath(row) {
  const root = fdText(row.root.path);
  const sep = tmSeparator(root);
  let parent = root;
  for (let k = 0; k < row.names.length - 1; k++) parent = childPath(parent, row.names[k], sep);
  return { dir: childPath(parent, '', sep), name: row.names[row.names.length - 1] };
}

// A path that a narrow column wraps after a separator rather than inside a name.
function fgBreakable(path) {
  const out = [];
  let from = 0;
  for (let i = 0; i < path.length; i++) {
    if (path[i] === '\\' || path[i] === '/') {
      out.push(path.slice(from, i + 1), h('wbr'));
      from = i + 1;
    }
  }
  if (from < path.length) out.push(path.slice(from));
  return out;
}

// One side's size: exact, or bounded where that tree does not list the folder.
function fgSide(side, missing) {
  if (!missing) return h('td', { cls: 'num' }, fmtBytes(side[0], true));
  return h('td', { cls: 'num bounded' }, side[1] === 0 ? '0 B' : 'até ' + fmtBytes(side[1], true),
    h('span', { cls: 'fg-below' }, TMG_BELOW));
}

// The difference, each end kept whole when a narrow column wraps it; on a
// phone the percentage, whose column is left out there, follows it.
function fgDiffCell(r) {
  const sign = r.lo > 0 ? 'up' : r.hi < 0 ? 'down' : 'either';
  const pct = fgPct(r.before, r.lo, r.hi);
  return h('td', { cls: 'num fg-diff ' + sign }, h('span', null, fgSigned(r.lo)),
    r.lo === r.hi ? null : [' ', h('span', null, 'a ' + fgSigned(r.hi))],
    pct ? h('span', { cls: 'fg-pct-in' }, ' (' + pct + ')') : null);
}

function fgRow(r) {
  const p = fgPath(r);
  return h('tr', null,
    h('th', { scope: 'row', cls: 'fg-path' }, h('span', { cls: 'fg-dir' }, fgBreakable(p.dir)), h('b', null, p.name)),
    fgSide(r.before, r.missing === 'before'), fgSide(r.after, r.missing === 'after'),
    fgDiffCell(r), h('td', { cls: 'num fg-pct' }, fgPct(r.before, r.lo, r.hi) || dash()));
}

// The headings of the two sizes say which report is the earlier one.
function fgWhen(d) {
  const [early, late] = d.afterIsA ? ['outro relatório', 'este relatório'] : ['este relatório', 'outro relatório'];
  return [h('th', { scope: 'col', cls: 'num' }, 'Antes', h('span', { cls: 'fg-who' }, early)),
    h('th', { scope: 'col', cls: 'num' }, 'Depois', h('span', { cls: 'fg-who' }, late))];
}

function fgHead(d) {
  return h('thead', null, h('tr', null, h('th', { scope: 'col' }, 'Pasta'), fgWhen(d),
    h('th', { scope: 'col', cls: 'num' }, 'Diferença'), h('th', { scope: 'col', cls: 'num fg-pct' }, '%')));
}

// A table in a box that scrolls sideways on narrow screens, reachable by
// keyboard so that it can be scrolled without a pointer.
function fgTable(caption, head, body, cls) {
  return h('div', { cls: 'fg-wrap', tabindex: '0', role: 'region', 'aria-label': caption },
    h('table', { cls: 'fg-table' + (cls ? ' ' + cls : '') }, h('caption', { cls: 'vh' }, caption), head, body));
}

// Fills a table body with rows, the first block now and the others after.
function fgFill(body, rows) {
  body.replaceChildren(...rows.slice(0, FG_BLOCK).map(fgRow));
  const token = body.dataset.fill = String(Number(body.dataset.fill || 0) + 1);
  const next = at => {
    if (at >= rows.length || body.dataset.fill !== token) return;
    body.append(...rows.slice(at, at + FG_BLOCK).map(fgRow));
    setTimeout(() => next(at + FG_BLOCK), 0);
  };
  setTimeout(() => next(FG_BLOCK), 0);
}

// A list of rows of one class: the first ones, and a button for all of them.
function fgList(d, A, B, cls, rows, o) {
  const body = h('tbody');
  fgFill(body, rows);
  const out = [fgTable(o.caption, fgHead(d), body)];
  if (!o.more) return out;
  const count = h('p', { cls: 'fg-count', 'aria-live': 'polite' });
  const btn = h('button', { type: 'button', cls: 'btn ghost fg-more', 'aria-expanded': 'false' }, 'ver todas');
  let all = null;
  btn.addEventListener('click', () => {
    const open = btn.getAttribute('aria-expanded') !== 'true';
    if (open && !all) all = fdAllRows(A, B, cls);
    fgFill(body, open ? all : rows);
    btn.setAttribute('aria-expanded', String(open));
    btn.textContent = open ? 'ver só as primeiras' : 'ver todas';
    count.textContent = open ? o.counted(all.length) : '';
  });
  out.push(h('div', { cls: 'fg-more-line' }, btn, count));
  return out;
}

// Used and free space of each volume found in both reports.
function fgVolumes(d) {
  const body = h('tbody');
  for (const m of d.roots) {
    if (!m.a || !m.b) continue;
    const [eb, la] = d.afterIsA ? [m.b, m.a] : [m.a, m.b];
    const used = rt => fdNum(rt.usedBytes), free = rt => (fdNum(rt.totalBytes) > 0 ? fdNum(rt.totalBytes) - fdNum(rt.usedBytes) : null);
    const line = (label, x, y, first) => {
      const diff = x === null || y === null ? null : y - x;
      return h('tr', null,
        first ? h('th', { scope: 'rowgroup', rowspan: '2', cls: 'fg-path' }, h('b', null, fdText(m.path))) : null,
        h('th', { scope: 'row', cls: 'fg-kind' }, label),
        h('td', { cls: 'num' }, x === null ? dash() : fmtBytes(x, true)),
        h('td', { cls: 'num' }, y === null ? dash() : fmtBytes(y, true)),
        h('td', { cls: 'num fg-diff ' + (diff > 0 ? 'up' : diff < 0 ? 'down' : '') }, diff === null ? dash() : fgSigned(diff)));
    };
    body.append(line('usado', used(eb), used(la), true), line('livre', free(eb), free(la), false));
  }
  if (!body.children.length) return null;
  const head = h('thead', null, h('tr', null, h('th', { scope: 'col' }, 'Volume'), h('th', { scope: 'col' }, h('span', { cls: 'vh' }, 'Espaço')),
    fgWhen(d), h('th', { scope: 'col', cls: 'num' }, 'Diferença')));
  return fgTable('Espaço usado e livre de cada volume nos dois relatórios', head, body, 'fg-vols');
}

// What the reader must know before trusting the figures, one line each.
function fgNotes(d, A, B, fileName) {
  const notes = [];
  if (!d.dated) notes.push('Sem datas para ordenar os relatórios: o outro relatório foi tomado como o anterior.');
  if (d.anonA && d.anonB) {
    notes.push('Os dois relatórios são cópias sem dados pessoais: não dá para confirmar que são do mesmo computador. ' +
      'Os rótulos que substituem os nomes das pastas dos perfis só coincidem entre cópias do mesmo computador.');
  } else if (d.anonA || d.anonB) {
    const where = [...new Set(d.hidden.map(x => childPath(fdText(x.root.path), x.names[0], tmSeparator(fdText(x.root.path)))))];
    notes.push((d.anonA ? 'Este relatório' : 'O outro relatório') + ' é uma cópia sem dados pessoais: não dá para confirmar que ' +
      'os dois são do mesmo computador, e os nomes das pastas dentro dos perfis de usuário foram trocados por rótulos que não ' +
      'podem ser casados com os do outro relatório' +
      (where.length ? '; dessas pastas só entra o total de ' + where.join(', ') : '') + '.');
  } else if (!sameMachine(A, B)) {
    notes.push('Os relatórios parecem ser de computadores diferentes: as diferenças abaixo comparam pastas de mesmo caminho ' +
      'em máquinas distintas, não o crescimento de uma pasta.');
  }
  for (const [side, reason] of [['a', d.partial.a], ['b', d.partial.b]]) {
    if (reason === null) continue;
    notes.push('A análise das pastas ' + (side === 'a' ? 'deste relatório' : 'do outro relatório') + ' ficou incompleta' +
      (reason ? ' (' + reason + ')' : '') + ': parte das diferenças pode vir só do que não foi lido.');
  }
  const onlyA = d.roots.filter(m => m.a && !m.b), onlyB = d.roots.filter(m => m.b && !m.a);
  const paths = list => list.map(m => fdText(m.path)).join(', ');
  if (onlyA.length || onlyB.length) {
    const parts = [];
    if (onlyA.length) parts.push(paths(onlyA) + ' só neste relatório');
    if (onlyB.length) parts.push(paths(onlyB) + ' só no outro (' + fileName + ')');
    let text = 'Volumes ' + parts.join('; ') + ': as pastas deles não foram comparadas.';
    // One volume left on each side, of the very same size: most likely one
    // disk under another letter, which paths alone cannot tell.
    if (onlyA.length === 1 && onlyB.length === 1 && fdNum(onlyA[0].a.totalBytes) > 0 &&
        fdNum(onlyA[0].a.totalBytes) === fdNum(onlyB[0].b.totalBytes)) {
      text += ' ' + fdText(onlyA[0].path) + ' e ' + fdText(onlyB[0].path) + ' têm exatamente o mesmo tamanho: podem ser o mesmo disco com outra letra.';
    }
    notes.push(text);
  }
  for (const m of d.roots) {
    if (m.a && m.b && !m.compared) {
      notes.push(fdText(m.path) + ': ' + (fdIsRecord(m.a.tree) ? 'o outro relatório' : 'este relatório') + ' não guardou as pastas deste volume.');
    }
  }
  return notes.map(t => h('p', { cls: 'fg-note' }, icon('info', 'ni'), h('span', null, t)));
}

// The card, or null when neither report has a folder scan.
function folderGrowthCard(A, B, fileName) {
  const sa = fdScan(A), sb = fdScan(B);
  if (!sa.ok && !sb.ok) return null;
  const card = h('section', { cls: 'fg', 'aria-labelledby': 'fg-h' }, h('h3', { id: 'fg-h' }, FG_TITLE));
  if (!sa.ok || !sb.ok) {
    const [who, why] = !sa.ok ? ['Este relatório', sa.reason] : ['O outro relatório (' + fileName + ')', sb.reason];
    card.append(h('p', { cls: 'fg-note' }, icon('info', 'ni'),
      h('span', null, who + ' não tem análise de pastas (' + why + '): não há pastas para comparar. ' +
        'Para ver o que cresceu, os dois relatórios precisam da análise das pastas (quorvex -pastas).')));
    return card;
  }
  const d = fdCompare(A, B, FG_TOP);
  const [early, late] = d.afterIsA ? [B, A] : [A, B];
  card.append(h('p', { cls: 'fg-lead' }, 'Do relatório de ' + fgDate(early) + ' (' + (d.afterIsA ? 'outro' : 'este') + ') ao de ' +
    fgDate(late) + ' (' + (d.afterIsA ? 'este' : 'outro') + '). Tamanhos em unidades decimais; uma pasta que não aparece ' +
    'num relatório ficou abaixo do limite de tamanho dele, e ali só se sabe um máximo.'), ...fgNotes(d, A, B, fileName));
  if (d.roots.some(m => m.compared)) fgLists(card, d, A, B);
  else card.append(h('p', { cls: 'fg-empty' }, 'Nenhum volume tem pastas analisadas nos dois relatórios: não há pastas para comparar.'));
  const vols = fgVolumes(d);
  if (vols) card.append(h('h4', null, 'Volumes'), vols);
  return card;
}

// The lists of folders that grew, shrank, or may have gone either way.
function fgLists(card, d, A, B) {
  const { grown, shrunk, unknown } = d.rows;
  const shrunkTop = shrunk.slice(0, FG_TOP_SHRUNK);
  if (grown.length) {
    card.append(...fgList(d, A, B, 'grown', grown, { caption: FG_TITLE + ', da maior diferença para a menor',
      more: grown.length >= FG_TOP, counted: n => nf1.format(n) + ' pasta(s) cresceram.' }));
  } else card.append(h('p', { cls: 'fg-empty' }, 'Nenhuma pasta cresceu com certeza.'));
  card.append(h('h4', null, 'Pastas que mais encolheram'));
  if (shrunkTop.length) {
    card.append(...fgList(d, A, B, 'shrunk', shrunkTop, { caption: 'Pastas que mais encolheram',
      more: shrunk.length > FG_TOP_SHRUNK, counted: n => nf1.format(n) + ' pasta(s) encolheram.' }));
  } else card.append(h('p', { cls: 'fg-empty' }, 'Nenhuma pasta encolheu com certeza.'));
  if (unknown.length) {
    card.append(h('h4', null, 'Podem ter crescido ou encolhido'),
      h('p', { cls: 'fg-sub' }, 'Pastas que um dos relatórios não lista e cujos limites deixam a diferença para os dois lados, ' +
        'tanto quanto as de cima.'),
      ...fgList(d, A, B, 'unknown', unknown.slice(0, FG_TOP_SHRUNK), { caption: 'Pastas que podem ter crescido ou encolhido',
        more: true, counted: n => nf1.format(n) + ' pasta(s) sem diferença certa.' }));
  }
}

// The folder part of a comparison: the card at the end of the box and the
// maps' switch. Both read the other file's tree, which comes from anyone: a
// fault in them is said in the box and leaves the rest of the comparison.
function showFolderGrowth(box, A, B, fileName) {
  try {
    const card = folderGrowthCard(A, B, fileName);
    if (card) box.append(card);
  } catch (e) {
    box.append(h('p', { cls: 'fg-note' }, icon('info', 'ni'),
      h('span', null, 'Não deu para comparar as pastas: ' + (e && e.message !== undefined ? e.message : String(e)))));
  }
  try {
    tmGrowthAttach(A, B);
  } catch (e) {
    tmGrowthDetach();
  }
}
