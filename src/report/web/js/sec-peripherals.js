// ---- Section "Periféricos" ---------------------------------------------------------

function buildPeripherals(R) {
  const p = obj(R.peripherals);
  const monitors = arr(p.monitors).map(obj), batteries = arr(p.batteries).map(obj);
  const cards = monitors.map((m, i) => monitorCard(m, i + 1));
  if (!monitors.length) cards.push(notice('Monitores', isEmpty(p.monitorsStatus) ? 'nenhum monitor detectado' : p.monitorsStatus));
  cards.push(...batteries.map((b, i) => batteryCard(b, i + 1)));
  if (!batteries.length) cards.push(notice('Bateria', isEmpty(p.batteriesStatus) ? 'nenhuma bateria (desktop)' : p.batteriesStatus));
  else if (!isEmpty(p.batteriesStatus)) cards.push(notice('Bateria', p.batteriesStatus));
  return cards;
}

function monitorCard(m, n) {
  const inches = num(m.sizeInches);
  return kv('Monitor ' + n + (isEmpty(m.name) ? '' : ' — ' + m.name), [
    row('Fabricante', m.manufacturer),
    row('Modelo', m.model),
    row('Código do produto', m.productCode),
    row('Número de série', m.serial),
    row('Tamanho', inches ? nf1.format(inches) + '"' + (isEmpty(m.sizeCm) ? '' : ' (' + m.sizeCm + ')') : ''),
    row('Resolução nativa', m.resolution),
    row('Taxa de atualização', num(m.refreshHz) ? nf1.format(num(m.refreshHz)) + ' Hz' : ''),
    row('Conexão', m.connection),
    row('Ano de fabricação', num(m.year) || ''),
    row('Origem', m.source, { small: true }),
  ], { tag: m.internal === true ? 'tela interna' : 'externo', tagCls: 'ok' });
}

function batteryCard(b, n) {
  const wh = v => num(v) ? nf1.format(num(v)) + ' Wh' : '';
  const health = num(b.healthPercent), healthText = isEmpty(b.healthPercent) ? '' : fmtPct(health);
  return kv('Bateria ' + n + (isEmpty(b.name) ? '' : ' — ' + b.name), [
    row('Fabricante', b.manufacturer),
    row('Modelo', b.model),
    row('Número de série', b.serial),
    row('Tecnologia', b.technology),
    row('Estado', b.status),
    row('Carga atual', fmtPct(b.chargePercent)),
    row('Capacidade de projeto', wh(b.designCapacityWh)),
    row('Capacidade atual (carga cheia)', wh(b.fullCapacityWh)),
    // The bar shows wear, so that it turns amber and red as the battery ages.
    row('Saúde', healthText, { html: healthText ? [meter(100 - health), scell('span', healthText)] : null }),
    row('Ciclos de carga', b.cycleCount),
    row('Origem', b.source, { small: true }),
  ], { tag: health ? fmtPct(health) + ' de saúde' : '', tagCls: 'ok' });
}
