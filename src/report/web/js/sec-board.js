// ---- Section "Placa-mãe / BIOS" ----------------------------------------------------

function buildBoard(R) {
  const b = obj(R.board);
  if (!isEmpty(b.status)) return [notice('Placa-mãe / BIOS', b.status)];
  return [
    kv('Equipamento', [
      row('Fabricante', b.systemVendor),
      row('Modelo / produto', b.systemProduct),
      row('Versão', b.systemVersion),
      row('Número de série / service tag', b.systemSerial),
      row('UUID', b.systemUUID, { small: true }),
      row('Tipo de chassi', b.chassisType),
    ]),
    kv('Placa-mãe', [
      row('Fabricante', b.manufacturer),
      row('Modelo', b.product),
      row('Versão', b.version),
      row('Número de série', b.serial),
      row('Portas SATA', boardSataText(obj(R.upgrades))),
    ]),
    kv('BIOS / UEFI', [
      row('Fabricante', b.biosVendor),
      row('Versão', b.biosVersion),
      row('Data', b.biosDate),
      row('Modo de boot', b.uefi),
      row('Secure Boot', b.secureBoot),
      row('Origem', b.source, { small: true }),
    ]),
  ];
}

function boardSataText(u) {
  const ports = arr(u.sataPorts).map(obj), conns = arr(u.sataConnectors).map(str);
  if (ports.length) {
    const used = ports.filter(p => p.used === true).length;
    return ports.length + ' na controladora (' + used + ' em uso, ' + freeWord(ports.length - used) + ') — detalhes em Armazenamento';
  }
  if (conns.length) return conns.length + ' conector(es) na placa: ' + conns.join(', ');
  if (u.sataController === true) return 'controladora presente, quantidade não informada';
  if (u.sataController === false) return 'nenhuma controladora SATA';
  return '';
}
