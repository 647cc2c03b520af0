// ---- Section "Diagnóstico" ---------------------------------------------------------

function buildDiagnostics(R) {
  const notes = arr(R.notes);
  const tool = obj(R.tool);
  return [
    notes.length ? list('Avisos da coleta', notes)
      : notice('Avisos da coleta', 'nenhum aviso: todos os coletores rodaram sem erro'),
    grid('Coletores', ['Coletor', 'Tempo', 'Resultado'], arr(R.diagnostics).map(d => {
      d = obj(d);
      return [d.collector, isEmpty(d.durationMs) ? '' : d.durationMs + ' ms', isEmpty(d.error) ? 'ok' : 'erro: ' + d.error];
    }), { numCols: [1] }),
    kv('Ferramenta', [row('Programa', tool.name), row('Versão', tool.version)]),
  ];
}
