// ---- Section "CPU" ---------------------------------------------------------------

// A frequency row: shown in GHz or MHz, copied as the plain number of MHz.
function mhzRow(label, m) {
  return row(label, fmtMHz(m), { raw: num(m) ? num(m) + ' MHz' : '' });
}

function buildCPU(R) {
  const c = obj(R.cpu);
  const flags = arr(c.flags).map(str);
  const usage = fmtPct(c.usagePercent);
  const cards = [kv('', [
    row('Modelo', c.model),
    row('Fabricante', c.vendor),
    row('Família / Modelo / Stepping', [c.family, c.modelId, c.stepping].filter(v => !isEmpty(v)).join(' / ')),
    row('Soquetes', c.sockets),
    row('Núcleos físicos', c.physicalCores),
    row('Núcleos lógicos (threads)', c.logicalCores),
    mhzRow('Frequência base', c.baseMHz),
    mhzRow('Frequência máxima (turbo)', c.maxMHz),
    mhzRow('Frequência atual (média)', c.currentMHz),
    ...arr(c.caches).map(obj).map(k => row('Cache ' + str(k.level),
      fmtBytes(num(k.totalKB) * 1024) + (num(k.instances) > 1 ? ' no total (' + num(k.instances) + ' instâncias)' : ''))),
    row('Microcode', c.microcode),
    row('Uso atual', usage, { html: usage ? [meter(c.usagePercent), scell('span', usage)] : null }),
    row('Instruções / flags (' + flags.length + ')', flags.join(' '), { small: true }),
  ])];
  const st = obj(R.stress);
  if (stressRan(st)) cards.push(...stressCards(R));
  cards.push(progCard(R, 'cpu'));
  const perCore = arr(c.usagePerCore), mhz = arr(c.currentMHzPerCore);
  if (perCore.length) {
    cards.push(bars('Uso por núcleo lógico', perCore.map((p, i) => ({
      label: 'CPU ' + i, pct: num(p),
      text: fmtPct(num(p)) + (num(mhz[i]) ? ' · ' + fmtMHz(mhz[i]) : ''),
    }))));
  }
  return cards;
}
