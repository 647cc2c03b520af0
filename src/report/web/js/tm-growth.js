// ---- Folder map coloured by growth ----------------------------------------------------
// While a comparison with another report's folder scan is shown, each map
// gets a switch that colours its blocks by how much each folder grew or
// shrank between the two scans, on a diverging blue (shrank) to orange (grew)
// scale that stays apart for colour-blind readers, with a dashed edge where
// the other tree knew the folder only as part of a larger remainder. The
// figures are also written in the tooltips and the list. Only the compared
// reports and the switch's state are kept, in memory.

// Shares of the shown folder's size that separate the seven steps.
const TMG_STEPS = [0.001, 0.01, 0.05];
const TMG_CLASSES = ['tmg-n3', 'tmg-n2', 'tmg-n1', 'tmg-0', 'tmg-p1', 'tmg-p2', 'tmg-p3'];
const tmg = { on: false, ctx: null };

// The texts below are shared with the comparison's folder card.

// A difference with its sign: +5 GB, −1,2 GB, 0 B.
function fgSigned(v) {
  if (v === 0) return '0 B';
  return (v > 0 ? '+' : '−') + fmtBytes(Math.abs(v), true);
}

// A growth interval: one figure when exact, else both ends.
function fgChange(lo, hi) {
  return lo === hi ? fgSigned(lo) : fgSigned(lo) + ' a ' + fgSigned(hi);
}

// The change in percent of the earlier size, when both are exact.
function fgPct(before, lo, hi) {
  if (lo !== hi || before[0] !== before[1] || before[0] <= 0) return '';
  const p = lo / before[0] * 100;
  return (p > 0 ? '+' : p < 0 ? '−' : '') + nf1.format(Math.abs(p)) + ' %';
}

const TMG_BELOW = 'abaixo do limite do outro relatório';

// When a report was collected, as the page writes dates.
const fgDate = R => fmtDate(fdText(obj(R.system).collectedAt)) || 'data desconhecida';

// The step of a growth interval against the shown folder's size: the part of
// the change that is sure (none when the interval holds 0).
function tmgStep(lo, hi, size) {
  const sure = lo > 0 ? lo : hi < 0 ? hi : 0;
  const r = Math.abs(sure) / Math.max(size, 1);
  let k = 0;
  while (k < TMG_STEPS.length && r >= TMG_STEPS[k]) k++;
  return 3 + Math.sign(sure) * k;
}

function tmgTip(g) {
  if (!g) return '';
  const pct = fgPct(g.before, g.lo, g.hi);
  return 'crescimento: ' + fgChange(g.lo, g.hi) + (pct ? ' (' + pct + ')' : '') + (g.bounded ? ' (' + TMG_BELOW + ')' : '');
}

// Gives each child of the shown folder its growth colour and text, when the
// colouring is on and the volume is in the other report. Called by tmRender
// with the children it is about to draw.
function tmGrowthPaint(i, path, node, kids) {
  const m = tmg.on && tmg.ctx ? tmg.ctx.maps.get(i) || null : null;
  tmgLegend(i, m ? tmNum(node.s) : null);
  if (!m) return;
  const growth = fdChildGrowth(path, m.tree, { caseless: m.caseless, afterIsA: tmg.ctx.afterIsA, hideProfiles: m.hideProfiles });
  const byNode = new Map();
  arr(node.c).forEach((c, k) => byNode.set(c, growth[k]));
  const size = tmNum(node.s);
  for (const k of kids) {
    const g = byNode.get(k.node) || null;
    if (!g) {
      k.colour = TM_GREY;
      k.cls = 'tmg-none';
      k.note = k.kind === 'other' ? 'não comparável: reúne pastas diferentes em cada relatório'
        : 'não comparável: nomes trocados na cópia sem dados pessoais';
      continue;
    }
    const step = TMG_CLASSES[tmgStep(g.lo, g.hi, size)];
    k.colour = 'var(--' + step + ')';
    k.cls = 'tmg ' + step + (g.bounded ? ' tmg-bound' : '');
    k.note = tmgTip(g);
  }
}

// The legend under the switch of map i, for a shown folder of `size` bytes;
// hidden (size null) while the colouring is off.
function tmgLegend(i, size) {
  const el = document.querySelector('.tmg-legend[data-tm="' + i + '"]');
  if (!el) return;
  el.hidden = size === null;
  if (size === null) return;
  const [t1, t2, t3] = TMG_STEPS.map(s => s * size);
  const b = v => fmtBytes(v, true);
  const items = [
    ['tmg-n3', 'encolheu ' + b(t3) + ' ou mais'],
    ['tmg-n2', 'encolheu de ' + b(t2) + ' a ' + b(t3)],
    ['tmg-n1', 'encolheu de ' + b(t1) + ' a ' + b(t2)],
    ['tmg-0', 'quase igual (menos de ' + b(t1) + ')'],
    ['tmg-p1', 'cresceu de ' + b(t1) + ' a ' + b(t2)],
    ['tmg-p2', 'cresceu de ' + b(t2) + ' a ' + b(t3)],
    ['tmg-p3', 'cresceu ' + b(t3) + ' ou mais'],
    ['tmg-0 tmg-bound', 'borda tracejada: ' + TMG_BELOW + ' (a cor mostra só a parte certa da diferença)'],
    ['tmg-none', 'cinza: não comparável'],
  ];
  el.replaceChildren(
    h('p', { cls: 'tmg-title' }, tmg.ctx.when),
    h('ul', { cls: 'tmg-keys' }, items.map(([cls, text]) => h('li', null, h('span', { cls: 'tmg-sw ' + cls, 'aria-hidden': 'true' }), text))));
}

function tmgRedraw() {
  for (const i of tm.roots.keys()) tmRender(i);
}

function tmgToggle() {
  tmg.on = !tmg.on;
  for (const btn of document.querySelectorAll('.tmg-toggle')) btn.setAttribute('aria-pressed', String(tmg.on));
  tmgRedraw();
}

// The bar with the switch and the legend, above map i.
function tmgBar(i, m) {
  const bar = h('div', { cls: 'tm-growth', 'data-tm': i });
  if (!m) {
    bar.append(h('p', { cls: 'tmg-off' }, str(tm.roots[i].path) + ' não está na análise de pastas do outro relatório: sem crescimento para mostrar.'));
    return bar;
  }
  const btn = h('button', { type: 'button', cls: 'btn ghost tmg-toggle', 'aria-pressed': String(tmg.on) },
    h('span', { cls: 'tmg-knob', 'aria-hidden': 'true' }), 'Colorir pelo crescimento');
  btn.addEventListener('click', tmgToggle);
  bar.append(btn, h('div', { cls: 'tmg-legend', 'data-tm': i, hidden: true }));
  return bar;
}

// A comparison was loaded (A: this report, B: the other): every map whose
// volume the other report scanned gets the switch. Without a folder scan on
// both sides there is nothing to colour by.
function tmGrowthAttach(A, B) {
  tmGrowthDetach();
  const sa = fdScan(A), sb = fdScan(B);
  if (!sa.ok || !sb.ok || !tm.roots.length) return;
  const { afterIsA } = fdOrder(A, B);
  const [early, late] = afterIsA ? [B, A] : [A, B];
  const ctx = { afterIsA, maps: new Map(),
    when: 'Crescimento do relatório de ' + fgDate(early) + ' ao de ' + fgDate(late) + ', em relação ao tamanho da pasta mostrada:' };
  const hideProfiles = fdAnonymous(A) !== fdAnonymous(B);
  const others = sb.roots.filter(rt => fdIsRecord(rt.tree));
  tm.roots.forEach((rt, i) => {
    const caseless = fdCaseless(rt.path);
    const key = fdRootKey(rt.path, caseless);
    const twin = others.find(o => fdRootKey(fdText(o.path), caseless || fdCaseless(fdText(o.path))) === key);
    if (twin) ctx.maps.set(i, { tree: twin.tree, caseless: caseless || fdCaseless(fdText(twin.path)), hideProfiles });
  });
  tmg.ctx = ctx;
  for (const holder of document.querySelectorAll('.tm[data-tm]')) {
    const i = Number(holder.dataset.tm);
    if (!tm.roots[i]) continue;
    holder.classList.add('has-growth');
    holder.querySelector('.tm-crumbs').after(tmgBar(i, ctx.maps.get(i) || null));
  }
}

// The comparison was closed: the maps go back to their own colours.
function tmGrowthDetach() {
  const was = tmg.on && tmg.ctx;
  tmg.ctx = null;
  tmg.on = false;
  for (const bar of document.querySelectorAll('.tm-growth')) bar.remove();
  for (const holder of document.querySelectorAll('.tm.has-growth')) holder.classList.remove('has-growth');
  if (was) tmgRedraw();
}
