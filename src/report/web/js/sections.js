// ---- Section table -----------------------------------------------------------------
// Page order. A section's build function returns its cards; a section without
// one shows only its heading.

const SECTIONS = [
  { id: 'resumo', title: 'Resumo', icon: '★', block: summaryBlock },
  { id: 'windows11', title: 'Windows 11', icon: '⊞' },
  { id: 'upgrades', title: 'Upgrades', icon: '⬆' },
  { id: 'sistema', title: 'Sistema', icon: '🖥', build: buildSystem },
  { id: 'cpu', title: 'CPU', icon: '⚙' },
  { id: 'memoria', title: 'Memória RAM', icon: '▤' },
  { id: 'armazenamento', title: 'Armazenamento', icon: '◼' },
  { id: 'pastas', title: 'Espaço em disco', icon: '◫' },
  { id: 'placa-mae', title: 'Placa-mãe / BIOS', icon: '▦' },
  { id: 'gpu', title: 'GPU', icon: '▣' },
  { id: 'rede', title: 'Rede', icon: '⇄' },
  { id: 'instalados', title: 'Programas instalados', icon: '▥' },
  { id: 'usuarios', title: 'Usuários', icon: '👤' },
  { id: 'perifericos', title: 'Periféricos', icon: '⌨' },
  { id: 'diagnostico', title: 'Diagnóstico', icon: '✓', build: buildDiagnostics },
];
const PURCHASE_SECTION = { id: 'compra', title: 'Comprar usado', icon: '✔', build: buildPurchase };

// The table with the purchase section in place: second in a purchase run,
// otherwise just before "Diagnóstico".
function sectionList(R) {
  const list = SECTIONS.slice();
  if (obj(R.tool).mode === 'usado') list.splice(1, 0, PURCHASE_SECTION);
  else list.splice(list.length - 1, 0, PURCHASE_SECTION);
  return list;
}
