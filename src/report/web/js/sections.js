// ---- Section table -----------------------------------------------------------------
// Page order. A section's build function returns its cards; a section without
// one shows only its heading.

const SECTIONS = [
  { id: 'resumo', title: 'Resumo', icon: '★', block: summaryBlock },
  { id: 'windows11', title: 'Windows 11', icon: '⊞', build: buildWindows11 },
  { id: 'upgrades', title: 'Upgrades', icon: '⬆', build: buildUpgrades },
  { id: 'sistema', title: 'Sistema', icon: '🖥', build: buildSystem },
  { id: 'cpu', title: 'CPU', icon: '⚙', build: buildCPU },
  { id: 'memoria', title: 'Memória RAM', icon: '▤', build: buildMemory },
  { id: 'armazenamento', title: 'Armazenamento', icon: '◼', build: buildStorage },
  { id: 'pastas', title: 'Espaço em disco', icon: '◫', build: buildFolders },
  { id: 'placa-mae', title: 'Placa-mãe / BIOS', icon: '▦', build: buildBoard },
  { id: 'gpu', title: 'GPU', icon: '▣', build: buildGPU },
  { id: 'rede', title: 'Rede', icon: '⇄', build: buildNetwork },
  { id: 'instalados', title: 'Programas instalados', icon: '▥', build: buildSoftware },
  { id: 'usuarios', title: 'Usuários', icon: '👤', build: buildUsers },
  { id: 'perifericos', title: 'Periféricos', icon: '⌨', build: buildPeripherals },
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
