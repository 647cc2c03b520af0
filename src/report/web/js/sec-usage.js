// ---- Program-usage cards ------------------------------------------------------
// The busiest programs, shown in "CPU", "Memória RAM" and "GPU".

const USAGE_WHAT = { cpu: 'o processador', mem: 'a memória', gpu: 'o vídeo' };

// The detail line of one program: how many processes, whose, and where from.
function progSub(u, extra) {
  const n = num(u.processes);
  const where = !isEmpty(u.path) ? str(u.path) : (!isEmpty(u.exe) && u.exe !== u.name ? str(u.exe) : '');
  return [str(extra), n === 1 ? '1 processo' : n + ' processos', arr(u.users).map(str).filter(Boolean).join(', '), where]
    .filter(Boolean).join(' · ');
}

function progCard(R, kind) {
  const P = obj(R.processes), sys = obj(R.system);
  const title = 'Programas que mais usam ' + USAGE_WHAT[kind];
  if (!isEmpty(P.status)) return notice(title, P.status);
  const sample = num(P.sampleSeconds) ? 'amostra de ' + nf1.format(num(P.sampleSeconds)) + ' s' : '';
  const since = isEmpty(sys.bootTime) ? 'desde que cada programa abriu' : 'ligado desde ' + sys.bootTime;
  const foot = [num(P.processCount) ? num(P.processCount) + ' processos analisados' : '',
    num(P.restricted) ? num(P.restricted) + ' sem permissão para ler o uso (rode como Administrador ou com sudo para ver todos)' : ''];
  const entries = (list, value, text, extra) => arr(list).map(obj).map(u => ({
    name: str(u.name), value: value(u), text: text(u), sub: progSub(u, extra ? extra(u) : ''),
  }));
  const joinFoot = parts => parts.filter(Boolean).join(' · ');

  if (kind === 'cpu') {
    const uptime = num(sys.uptimeSeconds), cores = num(obj(R.cpu).logicalCores) || 1;
    const avg = u => uptime ? 'média de ' + fmtPct(Math.max(num(u.cpuSeconds) / (uptime * cores) * 100, 0.1)) + ' da CPU' : '';
    return duo(title,
      { title: 'Durante a auditoria', sub: sample, empty: 'o processador ficou praticamente parado durante a amostra',
        items: entries(P.cpuNow, u => num(u.cpuPercent), u => fmtPct(num(u.cpuPercent))) },
      { title: 'Desde que o sistema ligou', sub: since, alt: true,
        items: entries(P.cpuTotal, u => num(u.cpuSeconds), u => fmtDur(num(u.cpuSeconds)), avg) },
      joinFoot([...foot, '% = parte da capacidade total do processador (todos os núcleos); tempo = processamento somado dos programas ainda abertos']));
  }
  if (kind === 'mem') {
    return duo(title,
      { title: 'Em uso agora', sub: sample, items: entries(P.memNow, u => num(u.memBytes), u => fmtBytes(num(u.memBytes))) },
      { title: 'Maior pico desde que abriram', sub: since, alt: true,
        items: entries(P.memPeak, u => num(u.memPeakBytes), u => fmtBytes(num(u.memPeakBytes)), u => 'agora ' + fmtBytes(num(u.memBytes))) },
      joinFoot([...foot, isEmpty(P.memoryMetric) ? '' : 'memória em uso: ' + P.memoryMetric,
        'pico = soma do maior uso de cada processo do programa']));
  }
  const none = 'nenhum programa usou o vídeo';
  return duo(title,
    { title: 'Durante a auditoria', sub: sample, empty: isEmpty(P.gpuStatus) ? none : str(P.gpuStatus),
      items: entries(P.gpuNow, u => num(u.gpuPercent) || 0.01,
        u => fmtPct(num(u.gpuPercent)) + (num(u.gpuMemBytes) ? ' · ' + fmtBytes(num(u.gpuMemBytes)) : '')) },
    { title: 'Desde que o sistema ligou', sub: since, alt: true, empty: isEmpty(P.gpuTotalStatus) ? none : str(P.gpuTotalStatus),
      items: entries(P.gpuTotal, u => num(u.gpuSeconds), u => fmtDur(num(u.gpuSeconds))) },
    joinFoot([...foot, '% = motor de vídeo mais ocupado (como no Gerenciador de Tarefas); memória = memória de vídeo dedicada',
      isEmpty(P.gpuSource) ? '' : 'origem: ' + P.gpuSource]));
}
