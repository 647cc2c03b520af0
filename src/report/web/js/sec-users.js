// ---- Section "Usuários" ------------------------------------------------------------

const USER_COLUMNS = ['Usuário', 'UID / SID', 'Pasta home', 'Home modificada em', 'Última atividade na home', 'Origem', 'Observação'];

function accountRemarks(a) {
  const out = [];
  if (a.current === true) out.push('usuário atual');
  if (a.orphan === true) out.push('conta removida (só a pasta restou)');
  else if (!isEmpty(a.homeDir) && a.homeExists !== true) out.push('pasta home não existe');
  if (a.homeExists === true && isEmpty(a.homeLastActivity)) out.push('sem permissão para ler a home');
  return out.join('; ');
}

function buildUsers(R) {
  const u = obj(R.users);
  const accounts = arr(u.accounts).map(obj);
  const cards = [];
  if (!isEmpty(u.status)) cards.push(notice('Contas', u.status));
  if (!accounts.length) {
    if (!cards.length) cards.push(notice('Contas', 'nenhuma conta encontrada'));
    return cards;
  }
  const rowsOf = list => list.map(a => [a.name, a.id, a.homeDir, a.homeModified, a.homeLastActivity, a.source, accountRemarks(a)]);
  const normal = accounts.filter(a => a.system !== true), system = accounts.filter(a => a.system === true);
  cards.push(grid('Contas de usuário (' + normal.length + ')', USER_COLUMNS, rowsOf(normal)));
  if (system.length) cards.push(grid('Contas de sistema com perfil (' + system.length + ')', USER_COLUMNS, rowsOf(system)));
  return cards;
}
