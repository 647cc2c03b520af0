// ---- Section "Sistema" -------------------------------------------------------------

function buildSystem(R) {
  const s = obj(R.system);
  const os = [s.platform, s.platformVersion].filter(v => !isEmpty(v)).join(' ');
  const cards = [kv('', [
    row('Nome da máquina', s.hostname),
    row('Usuário atual', s.user),
    row('Sistema operacional', os),
    row('Família', s.platformFamily),
    row('Kernel / build', s.kernelVersion),
    row('Arquitetura', isEmpty(s.kernelArch) ? s.arch : s.kernelArch),
    row('Tempo ligado', s.uptime),
    row('Ligado desde', s.bootTime),
    row('Virtualização', isEmpty(s.virtualization) ? 'nenhuma detectada' : s.virtualization),
    row('Data/hora da coleta', fmtDate(s.collectedAt), { raw: s.collectedAt }),
    row('Fuso horário', s.timezone),
    row('Host ID', s.hostId),
    row('Processos em execução', s.procs),
  ])];
  const lic = licenseCard(obj(R.license));
  if (lic) cards.push(lic);
  const owner = ownershipCard(R);
  if (owner) cards.push(owner);
  return cards;
}

function licenseCard(l) {
  if (!isEmpty(l.status)) {
    if (l.firmwareKey !== true) return null;
    return kv('Licença do Windows', [
      row('Situação', l.status),
      row('Licença no firmware', l.detail),
      row('Origem', l.source, { small: true }),
    ], { tag: 'chave na placa', tagCls: 'ok' });
  }
  if (isEmpty(l.state)) return null;
  return kv('Licença do Windows', [
    row('Edição', l.edition),
    row('Versão', l.version),
    row('Ativação', l.state),
    row('Tipo de licença', l.channel),
    row('Observação', l.detail),
    row('Final da chave', isEmpty(l.partialKey) ? '' : 'XXXXX-XXXXX-XXXXX-XXXXX-' + l.partialKey),
    row('Chave gravada na placa', l.firmwareKey ? 'sim (o Windows reativa sozinho ao reinstalar a mesma edição)' : 'não'),
    row('Origem', l.source, { small: true }),
  ], { tag: l.state, tagCls: tagClsOf(l.level) });
}
