// ---- Section "Armazenamento" -------------------------------------------------------

function buildStorage(R) {
  const S = obj(R.storage);
  const disks = arr(S.disks).map(obj);
  const cards = disks.map(diskCard);
  if (!disks.length) cards.push(notice('Discos físicos', isEmpty(S.disksStatus) ? 'nenhum disco detectado' : S.disksStatus));
  cards.push(...sataCards(obj(R.upgrades)));
  cards.push(grid('Partições / volumes montados', ['Dispositivo', 'Montagem', 'Sist. de arquivos', 'Total', 'Usado', 'Livre', 'Uso'],
    arr(S.partitions).map(obj).map(p => [p.device, p.mountpoint, p.fstype, fmtBytes(p.totalBytes), fmtBytes(p.usedBytes),
      fmtBytes(p.freeBytes), fmtPct(p.usedPercent)]), { numCols: [3, 4, 5, 6] }));
  return cards;
}

function diskCard(d) {
  const size = num(d.sizeBytes);
  const wear = d.wearPercent === null || d.wearPercent === undefined ? null : num(d.wearPercent);
  const wearText = wear === null ? '' : fmtPct(wear) + ' da vida útil usada';
  return kv(str(isEmpty(d.model) ? d.name : d.model) + (size ? ' — ' + fmtBytes(size, true) : ''), [
    row('Dispositivo', d.name),
    row('Modelo', d.model),
    row('Fabricante', d.vendor),
    row('Número de série', d.serial),
    row('Firmware', d.firmware),
    row('Tipo', d.type),
    row('Interface', d.interface),
    row('Capacidade', size ? fmtBytes(size, true) + ' (' + fmtBytes(size) + ')' : ''),
    row('Removível', d.removable === true ? 'sim' : 'não'),
    row('Saúde (SMART)', isEmpty(d.health) ? d.smartStatus : d.health),
    row('Temperatura', num(d.temperatureC) ? num(d.temperatureC) + ' °C' : ''),
    row('Horas ligado', num(d.powerOnHours) ? nf1.format(num(d.powerOnHours)) + ' h' : ''),
    row('Desgaste (SSD)', wearText, {
      html: wear === null ? null : [meter(wear), scell('span', wearText)], raw: wear === null ? '' : fmtPct(wear) + ' usado',
    }),
    row('Origem', d.source, { small: true }),
  ], { tag: d.type, tagCls: 'ok' });
}

// "1 livre", "2 livres".
function freeWord(n) { return n + ' livre' + (n === 1 ? '' : 's'); }

// What the board and its controller tell about the SATA ports, first case
// that applies: the ports themselves, the board's connectors, or only that a
// controller exists.
function sataCards(u) {
  const ports = arr(u.sataPorts).map(obj), conns = arr(u.sataConnectors).map(str);
  if (ports.length) {
    const free = ports.filter(p => p.used !== true).length;
    const cards = [grid('Portas SATA — ' + ports.length + ' na controladora, ' + freeWord(free),
      ['Porta', 'Situação', 'Conectado', 'Velocidade do link', 'Máximo da porta', 'Identificação'],
      ports.map(p => [p.port, p.used === true ? 'em uso' : 'livre', p.device, p.speed, p.maxSpeed, p.id]))];
    if (conns.length) {
      cards.push(notice('Conectores SATA na placa', 'O firmware lista ' + conns.length + ' conector(es) SATA na placa: ' + conns.join(', ') + '.' +
        (conns.length < ports.length ? ' Como a controladora tem ' + ports.length + ' portas, parte delas não tem conector soldado na placa.' : '')));
    }
    return cards;
  }
  if (conns.length) {
    return [notice('Conectores SATA na placa', 'O firmware lista ' + conns.length + ' conector(es) SATA: ' + conns.join(', ') +
      '. A controladora não informou quais estão em uso; compare com os discos SATA acima.')];
  }
  if (u.sataController === true) {
    return [notice('Portas SATA', 'Há controladora SATA, mas ela não informou quantas portas tem' + (u.raidMode === true ? ' (modo RAID/RST)' : '') +
      '. Confira no manual da placa.')];
  }
  return [];
}
