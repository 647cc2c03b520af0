// ---- Section table -----------------------------------------------------------------
// Page order, with the name of each section's icon. A section's build
// function returns its cards; a section without one shows only its heading.

const SECTIONS = [
  { id: 'resumo', title: 'Resumo', icon: 'star', block: summaryBlock },
  { id: 'windows11', title: 'Windows 11', icon: 'windows', build: buildWindows11 },
  { id: 'upgrades', title: 'Upgrades', icon: 'up', build: buildUpgrades },
  { id: 'sistema', title: 'Sistema', icon: 'monitor', build: buildSystem },
  { id: 'cpu', title: 'CPU', icon: 'chip', build: buildCPU },
  { id: 'memoria', title: 'Memória RAM', icon: 'memory', build: buildMemory },
  { id: 'armazenamento', title: 'Armazenamento', icon: 'drive', build: buildStorage },
  { id: 'pastas', title: 'Espaço em disco', icon: 'folder', build: buildFolders },
  { id: 'placa-mae', title: 'Placa-mãe / BIOS', icon: 'board', build: buildBoard },
  { id: 'gpu', title: 'GPU', icon: 'gpu', build: buildGPU },
  { id: 'rede', title: 'Rede', icon: 'network', build: buildNetwork },
  { id: 'instalados', title: 'Programas instalados', icon: 'apps', build: buildSoftware },
  { id: 'usuarios', title: 'Usuários', icon: 'user', build: buildUsers },
  { id: 'perifericos', title: 'Periféricos', icon: 'keyboard', build: buildPeripherals },
  { id: 'diagnostico', title: 'Diagnóstico', icon: 'check', build: buildDiagnostics },
];
const PURCHASE_SECTION = { id: 'compra', title: 'Comprar usado', icon: 'bag', build: buildPurchase };

// The table with the purchase section in place: second in a purchase run,
// otherwise just before "Diagnóstico".
function sectionList(R) {
  const list = SECTIONS.slice();
  if (obj(R.tool).mode === 'usado') list.splice(1, 0, PURCHASE_SECTION);
  else list.splice(list.length - 1, 0, PURCHASE_SECTION);
  return list;
}
