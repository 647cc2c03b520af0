// ---- Section "Rede" ----------------------------------------------------------------

function buildNetwork(R) {
  const list = arr(obj(R.network).interfaces).map(obj);
  if (!list.length) return [notice('Interfaces', 'nenhuma interface detectada')];
  return list.map(interfaceCard);
}

function linkState(n) {
  if (!isEmpty(n.status)) return str(n.status);
  if (n.linkUp === true) return 'conectada';
  return n.up === true ? 'sem cabo/sinal' : 'desativada';
}

function linkSpeed(mbps) {
  const v = num(mbps);
  if (!v) return '';
  return v >= 1000 ? nf1.format(v / 1000) + ' Gb/s' : v + ' Mb/s';
}

function interfaceCard(n) {
  const state = linkState(n);
  return kv(str(n.name) + (isEmpty(n.kind) ? '' : ' · ' + n.kind), [
    row('Nome', n.name),
    row('Tipo', n.kind),
    row('Estado do link', state),
    row('Velocidade', linkSpeed(n.speedMbps)),
    row('Endereço MAC', n.mac),
    row('IPv4', lineList(n.ipv4), { lines: true }),
    row('IPv6', lineList(n.ipv6), { small: true, lines: true }),
    row('MTU', num(n.mtu) || ''),
    row('Flags', arr(n.flags).map(str).join(', '), { small: true }),
  ], { tag: state, tagCls: n.linkUp === true ? 'ok' : 'off' });
}
