// ---- Ties to a previous owner --------------------------------------------------------
// One card, in the "Sistema" section and in the purchase section: each fact
// the program looked for, with what it found or that it could not tell; the
// sources, failures included, in the last row.

const OWNERSHIP_ITEM = 'Vínculos do dono anterior';
const NOT_LOOKED = 'não verificado';

function presenceText(state, present, absent) {
  if (state === 'present') return present;
  if (state === 'absent') return absent;
  return NOT_LOOKED;
}

function withName(text, name) { return isEmpty(name) ? text : text + ' ' + str(name); }
function inParens(text, more) { return isEmpty(more) ? text : text + ' (' + str(more) + ')'; }

function autopilotText(a) {
  return presenceText(a.state, withName('registrado pela empresa', isEmpty(a.tenantDomain) ? a.tenantId : a.tenantDomain),
    'não registrado');
}

function mdmText(m) {
  const live = arr(m.enrollments).map(obj).filter(e => e.live === true);
  const names = live.map(e => inParens(str(e.provider), e.upn)).filter(Boolean);
  return presenceText(m.state, names.length ? names.join(', ') : 'sim', 'nenhum');
}

function domainText(d) {
  return presenceText(d.state, isEmpty(d.name) ? 'sim' : str(d.name),
    isEmpty(d.workgroup) ? 'não' : 'não (grupo de trabalho ' + str(d.workgroup) + ')');
}

function entraText(e) {
  const tenant = isEmpty(e.tenantName) ? e.tenantId : e.tenantName;
  if (e.deviceJoin === 'present') return inParens('computador ingressado', tenant);
  if (e.workAccount === 'present') return inParens('conta de trabalho ou escola', tenant);
  return e.deviceJoin === 'absent' ? 'não' : NOT_LOOKED;
}

function passwordsText(p) {
  if (p.powerOn === 'absent' && p.admin === 'absent') return 'nenhuma';
  const word = s => (s === 'present' ? 'sim' : s === 'absent' ? 'não' : NOT_LOOKED);
  return 'inicialização: ' + word(p.powerOn) + ' · administrador: ' + word(p.admin);
}

function antiTheftText(a) {
  const services = arr(a.services).map(str).filter(Boolean);
  return presenceText(a.state, inParens('Absolute ativo', services.length ? 'serviço ' + services.join(', ') : ''),
    'não encontrado');
}

function bitLockerText(b) {
  const vols = arr(b.volumes).map(obj).filter(v => !isEmpty(v.drive));
  if (vols.length) return vols.map(v => str(v.drive) + ' ' + (isEmpty(v.protection) ? NOT_LOOKED : str(v.protection))).join(' · ');
  return presenceText(b.state, 'ativado', 'desativado');
}

function markText(m, absent) { return presenceText(m.state, str(m.value), absent); }

// The level of the purchase check, when the analysis made one.
function ownershipLevel(R) {
  const c = arr(obj(R.purchase).checks).map(obj).find(x => x.item === OWNERSHIP_ITEM);
  return c ? str(c.level) : '';
}

function ownershipCard(R) {
  if (!hasOwn(R, 'ownership')) return null;
  const o = obj(R.ownership);
  if (o.status === 'não coletado nesta versão') return null;
  const a = obj(o.autopilot), m = obj(o.mdm), d = obj(o.domain), e = obj(o.entra), p = obj(o.firmwarePasswords),
    t = obj(o.antiTheft), b = obj(o.bitlocker), tag = obj(o.assetTag), org = obj(o.organization);
  const email = isEmpty(e.joinUserEmail) ? e.userEmail : e.joinUserEmail;
  const rows = [];
  if (!isEmpty(o.status)) rows.push(row('Situação', o.status));
  rows.push(
    row('Autopilot', autopilotText(a)),
    row('Gerenciamento (MDM)', mdmText(m)),
    row('Domínio', domainText(d)),
    row('Microsoft Entra ID', entraText(e)));
  if (!isEmpty(email)) rows.push(row('Conta no Entra ID', email));
  rows.push(
    row('Senha da BIOS/UEFI', passwordsText(p)),
    row('Antifurto no firmware', antiTheftText(t)),
    row('BitLocker', bitLockerText(b)),
    row('Etiqueta de patrimônio', markText(tag, 'nenhuma')),
    row('Organização registrada', markText(org, 'nenhuma')));
  if (!isEmpty(p.detail)) rows.push(row('Leitura das senhas', p.detail, { small: true }));
  const sources = [a, m, d, e, p, t, b, tag, org].map(f => str(f.source)).filter(Boolean);
  rows.push(row('Origem', sources.join(' · '), { small: true }));
  const level = ownershipLevel(R);
  return kv(OWNERSHIP_ITEM, rows, isEmpty(level) ? {} : { tag: PURCHASE_WORDS[level] || level, tagCls: tagClsOf(level) });
}
