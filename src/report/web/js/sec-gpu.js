// ---- Section "GPU" -----------------------------------------------------------------

function buildGPU(R) {
  const g = obj(R.gpu);
  const list = arr(g.gpus).map(obj);
  const cards = list.length ? list.map((x, i) => gpuCard(x, i + 1))
    : [notice('Placa de vídeo', isEmpty(g.status) ? 'nenhuma GPU detectada' : g.status)];
  cards.push(progCard(R, 'gpu'));
  return cards;
}

function gpuCard(x, n) {
  const vram = num(x.vramBytes);
  const integrated = !vram && str(x.vramNote).includes('compartilhada');
  return kv('GPU ' + n + ' — ' + (isEmpty(x.model) ? '?' : x.model), [
    row('Modelo', x.model),
    row('Fabricante', x.vendor),
    row('Tipo', integrated ? 'integrada' : vram ? 'dedicada' : ''),
    row('Memória de vídeo', vram ? fmtBytes(vram) : x.vramNote),
    row('Resolução atual', x.currentResolution),
    row('Saída principal (boot)', x.primary === true ? 'sim' : ''),
    row('Driver', x.driver),
    row('Versão do driver', x.driverVersion),
    row('ID PCI (fabricante:dispositivo)', x.pciId),
    row('Barramento', x.busId, { small: true }),
    row('Origem', x.source, { small: true }),
  ], { tag: integrated ? 'integrada' : vram ? fmtBytes(vram) : '', tagCls: 'ok' });
}
