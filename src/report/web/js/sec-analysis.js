// ---- Sections "Windows 11" and "Upgrades" ------------------------------------------

function buildWindows11(R) {
  const w = obj(R.windows11);
  if (isEmpty(w.verdict)) {
    return [notice('Windows 11', 'análise não disponível neste relatório (gerado por uma versão anterior do quorvex)')];
  }
  return [checks('Este PC roda o Windows 11?', arr(w.checks),
    { verdict: w.verdict, level: w.level, lead: w.summary, current: w.current, notes: w.notes })];
}

function buildUpgrades(R) {
  const u = obj(R.upgrades), b = obj(R.board);
  const cards = arr(u.items).map(obj).map(upgradeCard);
  const slots = arr(u.slots).map(obj);
  if (slots.length) {
    cards.push(grid('Slots de expansão (informados pelo firmware)', ['Nome na placa', 'Tipo', 'Detalhe', 'Situação'],
      slots.map(s => [s.designation, s.kind, str(s.type) + (isEmpty(s.width) ? '' : ' · elétrico ' + s.width), s.usage])));
  } else {
    cards.push(notice('Slots de expansão', isEmpty(u.slotsStatus) ? 'o firmware não informou slots' : u.slotsStatus));
  }
  const nvme = Number(u.nvmeControllers);
  cards.push(kv('Dados usados na análise', [
    row('Tipo de equipamento', u.platform),
    row('Chipset', isEmpty(b.chipset) ? 'não identificado' : b.chipset + ' (' + str(b.chipsetSource) + ')'),
    row('Controladoras SATA/RAID', arr(u.sataControllers).length ? lineList(u.sataControllers) : 'nenhuma', { lines: true }),
    row('Controladoras NVMe', Number.isFinite(nvme) && nvme >= 0 && !isEmpty(u.nvmeControllers) ? nvme : ''),
    row('Origem dos slots', u.slotsSource, { small: true }),
  ]));
  return cards;
}

function upgradeCard(it) {
  const advice = arr(it.advice).map(str);
  return kv(it.area, [
    row('Conclusão', it.summary),
    ...arr(it.facts).map(obj).map(f => row(f.label, f.value)),
    ...advice.map((a, i) => row(i === 0 ? 'Recomendações' : '', a)),
    ...arr(it.links).map(obj).map(l => {
      const label = isEmpty(l.label) ? str(l.url) : str(l.label);
      const link = webLink(l.url, label);
      link.setAttribute('data-sc', '');
      return row('Consultar', label, { raw: l.url, html: link });
    }),
  ], { tag: it.verdict, tagCls: tagClsOf(str(it.level)) });
}
