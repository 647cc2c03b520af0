// ---- Section "Programas instalados" ------------------------------------------------

const SOFTWARE_COLUMNS = ['Programa', 'Versão', 'Editor / pacote', 'Instalado em', 'Tamanho', 'Para'];
const SOFTWARE_SIZE_COL = 4;

// "2026-02-01" as "01/02/2026"; any other text unchanged.
function dayMonthYear(d) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(str(d));
  return m ? m[3] + '/' + m[2] + '/' + m[1] : str(d);
}

function buildSoftware(R) {
  const sw = obj(R.software);
  const programs = arr(sw.programs).map(obj);
  if (!isEmpty(sw.status) && !programs.length) {
    return [notice('Programas instalados', sw.status === 'não coletado nesta versão'
      ? 'não coletado: relatório gerado por uma versão anterior do quorvex' : sw.status)];
  }
  const rows = programs.map(p => [str(p.name), str(p.version), str(p.publisher), dayMonthYear(p.installDate),
    num(p.sizeBytes) ? fmtBytes(num(p.sizeBytes), true) : '', str(p.scope)]);
  // A column that no program fills says nothing; the name always stays.
  const keep = SOFTWARE_COLUMNS.map((_, i) => i === 0 || rows.some(r => r[i] !== ''));
  const cols = SOFTWARE_COLUMNS.filter((_, i) => keep[i]);
  const sizeAt = keep[SOFTWARE_SIZE_COL] ? keep.slice(0, SOFTWARE_SIZE_COL).filter(Boolean).length : -1;
  const cards = [grid('Programas instalados (' + programs.length + ')', cols,
    rows.map(r => r.filter((_, i) => keep[i])), { numCols: sizeAt < 0 ? [] : [sizeAt] })];
  if (!isEmpty(sw.note) || !isEmpty(sw.source)) {
    cards.push(notice('Sobre a lista', [str(sw.note), isEmpty(sw.source) ? '' : 'Origem: ' + sw.source + '.'].filter(Boolean).join(' ')));
  }
  return cards;
}
