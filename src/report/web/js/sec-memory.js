// ---- Section "Memória RAM" ---------------------------------------------------------

function buildMemory(R) {
  const m = obj(R.memory);
  const usedPct = fmtPct(m.usedPercent);
  const used = fmtBytes(m.usedBytes) + (usedPct ? ' (' + usedPct + ')' : '');
  const total = num(m.slotsTotal), inUse = num(m.slotsUsed), free = total - inUse;
  const slots = total ? inUse + ' em uso de ' + total + (free > 0 ? ' (' + free + ' livre)' : ' (nenhum livre)') : '';
  const cards = [kv('Visão geral', [
    row('Total instalada', fmtBytes(m.totalBytes), { raw: isEmpty(m.totalBytes) ? '' : num(m.totalBytes) + ' bytes' }),
    row('Em uso', used, { html: used ? [meter(m.usedPercent), scell('span', used)] : null }),
    row('Disponível', fmtBytes(m.availableBytes)),
    row('Livre', fmtBytes(m.freeBytes)),
    row('Swap / arquivo de paginação', num(m.swapTotalBytes)
      ? fmtBytes(num(m.swapUsedBytes)) + ' usado de ' + fmtBytes(num(m.swapTotalBytes)) : 'nenhum'),
    row('Slots de memória', slots),
    row('Capacidade máxima suportada', fmtBytes(m.maxCapacityBytes)),
    row('Origem dos módulos', m.modulesSource, { small: true }),
  ]), progCard(R, 'mem')];
  const modules = arr(m.modules).map(obj);
  modules.forEach((x, i) => cards.push(moduleCard(x, i + 1)));
  if (!modules.length) cards.push(notice('Módulos / slots físicos', isEmpty(m.modulesStatus) ? 'nenhum módulo detectado' : m.modulesStatus));
  return cards;
}

// Cards are numbered by position in the list, so an empty slot keeps its place.
function moduleCard(x, n) {
  const slot = isEmpty(x.slot) ? '' : ' — ' + x.slot;
  if (x.empty === true) {
    return kv('Slot ' + n + slot, [row('Slot', x.slot), row('Banco', x.bank), row('Situação', 'vazio (disponível para upgrade)')],
      { tag: 'vazio', tagCls: 'off' });
  }
  const mts = v => num(v) ? num(v) + ' MT/s' : '';
  const size = fmtBytes(x.capacityBytes);
  return kv('Módulo ' + n + slot, [
    row('Slot', x.slot),
    row('Banco', x.bank),
    row('Capacidade', size),
    row('Tipo', x.type),
    row('Formato', x.formFactor),
    row('Velocidade', mts(x.speedMTs)),
    row('Velocidade configurada', mts(x.configuredSpeedMTs)),
    row('Fabricante', x.manufacturer),
    row('Part number', x.partNumber),
    row('Número de série', x.serial),
    row('Tensão', num(x.voltageMV) ? nf2.format(num(x.voltageMV) / 1000) + ' V' : ''),
  ], { tag: size, tagCls: 'ok' });
}
