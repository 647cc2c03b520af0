// ---- Anonymous copies ------------------------------------------------------------------
// The same report without the personal identifiers that the table of personal
// fields names (PERSONAL_FIELDS_TABLE, the file the program's -anonimo
// follows too), so that both write the same copy. The copy is a complete page:
// this page's own document as it arrived, with the anonymous data inside.
//
// Names that must stay apart (accounts, folders inside user profiles) become
// labels: the first bytes of an HMAC-SHA-256 of the name, keyed by the
// machine's identifier, which the copy itself drops. Two copies of one machine
// get the same labels; without the key nobody can tell which name a label
// stands for, however short the name. With no machine identifier the key is
// random, the labels change with every copy and the copy's notes say so.

const ANON_NAME = 'cópia sem dados pessoais';
const ANON_RANDOM_NOTE = 'cópia sem dados pessoais: o relatório não tem o identificador da máquina, então os rótulos de ' +
  'contas e pastas foram sorteados e mudam a cada cópia';
const ANON_USER = 'usuário', ANON_FOLDER = 'pasta';

// The page as it arrived, before anything was drawn into it, without its data.
const PRISTINE_PAGE = (() => {
  const root = document.documentElement.cloneNode(true);
  const data = root.querySelector('#report-data');
  if (data) data.textContent = '';
  return root;
})();

function isAnonymous(R) { return obj(R.tool).anonymous === true; }

// "drop system.hostname" and the like, as in the table's own comments.
function parsePersonalTable(text) {
  const t = { key: [], homes: [], rules: [], profiles: [], kept: [], system: [] };
  const lists = { profiles: t.profiles, 'keep-folder': t.kept, 'system-account': t.system };
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (!line || line[0] === '#') continue;
    const m = /^(\S+)\s+(.+)$/.exec(line);
    if (!m) throw new Error('tabela de dados pessoais: linha sem argumento: ' + line);
    const word = m[1], arg = m[2].trim();
    if (hasOwn(lists, word)) { lists[word].push(arg); continue; }
    const path = arg.split('.').map(p => (p.endsWith('[]') ? { key: p.slice(0, -2), each: true } : { key: p, each: false }));
    if (word === 'key') t.key = path;
    else if (word === 'homes') t.homes = path;
    else t.rules.push({ action: word, path });
  }
  return t;
}

let personalTableCache = null;
function personalTable() {
  if (!personalTableCache) personalTableCache = parsePersonalTable(PERSONAL_FIELDS_TABLE);
  return personalTableCache;
}

// Calls fn(holder, key) for every place of the report the path names.
function eachPlace(v, path, fn) {
  if (!v || typeof v !== 'object' || Array.isArray(v)) return;
  const step = path[0], rest = path.slice(1);
  const keys = step.key === '*' ? Object.keys(v) : (hasOwn(v, step.key) ? [step.key] : []);
  for (const k of keys) {
    if (!step.each) {
      if (rest.length) eachPlace(v[k], rest, fn);
      else fn(v, k);
      continue;
    }
    const list = v[k];
    if (!Array.isArray(list)) continue;
    for (let i = 0; i < list.length; i++) {
      if (rest.length) eachPlace(list[i], rest, fn);
      else fn(list, i);
    }
  }
}

function eachText(R, path, fn) {
  if (!path.length) return;
  eachPlace(R, path, (holder, k) => { if (typeof holder[k] === 'string') fn(holder[k]); });
}

const lowerASCII = s => s.replace(/[A-Z]+/g, c => c.toLowerCase());
const sameFold = (a, b) => lowerASCII(a) === lowerASCII(b);
const pathParts = p => [...p.matchAll(/[^\\/]+/g)].map(m => ({ at: m.index, text: m[0] }));

// The replacements of one copy; label(kind, input) gives the label of a name.
class Anonymizer {
  constructor(T, homes, label) {
    this.T = T;
    this.homes = homes;
    this.labelOf = label;
    this.made = false;
  }

  listed(list, s) { return list.some(e => sameFold(e, s)); }

  // An entry ending in "*" stands for every text that starts like it.
  systemAccount(s) {
    return this.T.system.some(e => (e.endsWith('*') ? lowerASCII(s).startsWith(lowerASCII(e.slice(0, -1))) : sameFold(e, s)));
  }

  // A label already made stays as it is, so that a copy of a copy is the same copy.
  label(kind, shown, input) {
    if (new RegExp('^' + kind + '-[0-9a-f]{8}$').test(shown)) return shown;
    this.made = true;
    return this.labelOf(kind, input);
  }

  account(text) {
    if (text === '') return text;
    const name = text.slice(text.lastIndexOf('\\') + 1);
    if (this.systemAccount(text) || this.systemAccount(name)) return text;
    return this.label(ANON_USER, name, lowerASCII(name));
  }

  // Which parts of the path are user profiles' folders: the last part of
  // every home folder the path lies in, and the part after a profiles
  // folder right under the volume. Profiles may nest; a drive is never one.
  profileIndexes(segs) {
    const out = new Set();
    const add = j => { if (j < segs.length && !segs[j].endsWith(':')) out.add(j); };
    for (const home of this.homes) {
      if (home.length <= segs.length && home.every((h, k) => sameFold(h, segs[k]))) add(home.length - 1);
    }
    const i = segs.length && segs[0].endsWith(':') ? 1 : 0;
    if (segs.length > i + 1 && this.listed(this.T.profiles, segs[i])) add(i + 1);
    return [...out].sort((a, b) => a - b);
  }

  // Part k of a path whose profile folders are at `profiles` (not empty):
  // parts before the first profile stay, a profile's folder becomes an
  // account's label and a folder inside one a folder's label, except the
  // names the table keeps.
  replaced(segs, k, profiles) {
    const s = segs[k];
    if (k < profiles[0] || this.listed(this.T.kept, s)) return s;
    if (profiles.includes(k)) return this.systemAccount(s) ? s : this.label(ANON_USER, s, lowerASCII(s));
    return this.label(ANON_FOLDER, s, lowerASCII(segs.slice(0, k + 1).join('/')));
  }

  // The path with its parts inside a user profile replaced; with keepLast,
  // its last part (a file) stays.
  path(text, keepLast) {
    const parts = pathParts(text), segs = parts.map(p => p.text);
    const profiles = this.profileIndexes(segs);
    if (!profiles.length) return text;
    let out = '', at = 0;
    parts.forEach((p, k) => {
      out += text.slice(at, p.at);
      out += keepLast && k === parts.length - 1 ? p.text : this.replaced(segs, k, profiles);
      at = p.at + p.text.length;
    });
    return out + text.slice(at);
  }

  // A folder-scan tree: its root is named by the volume's path, its other
  // nodes by their own names. Walked without recursion: a damaged tree may be
  // deeper than the script's stack.
  tree(root) {
    const base = pathParts(str(root.n)).map(p => p.text);
    if (typeof root.n === 'string') root.n = this.path(root.n, false);
    const stack = [{ node: root, segs: base, next: 0 }];
    while (stack.length) {
      const top = stack[stack.length - 1];
      const kids = arr(top.node.c);
      if (top.next >= kids.length) { stack.pop(); continue; }
      const child = kids[top.next++];
      // The loose-files and smaller-folders nodes carry no name of their own.
      if (!child || typeof child !== 'object' || !isEmpty(child.k)) continue;
      const segs = top.segs.concat(str(child.n));
      const profiles = this.profileIndexes(segs);
      if (profiles.length) child.n = this.replaced(segs, segs.length - 1, profiles);
      stack.push({ node: child, segs, next: 0 });
    }
  }

  apply(action, holder, k) {
    const v = holder[k];
    if (v === null || v === undefined) return;
    const text = f => (typeof v === 'string' ? f(v) : '');
    if (action === 'drop') holder[k] = Array.isArray(v) ? [] : '';
    else if (action === 'account') holder[k] = Array.isArray(v) ? v.map(x => (typeof x === 'string' ? this.account(x) : '')) : text(x => this.account(x));
    else if (action === 'folder-path') holder[k] = text(x => this.path(x, false));
    else if (action === 'file-path') holder[k] = text(x => this.path(x, true));
    else if (action === 'folder-tree') {
      if (typeof v === 'object' && !Array.isArray(v)) this.tree(v);
      else holder[k] = null;
    }
  }
}

// Applies the table to R in place with the given labels; says whether any
// label was made.
function anonymizeWith(R, T, label) {
  const homes = [];
  eachText(R, T.homes, h => {
    const segs = pathParts(h).map(p => p.text);
    if (segs.length) homes.push(segs);
  });
  const anon = new Anonymizer(T, homes, label);
  for (const rule of T.rules) eachPlace(R, rule.path, (holder, k) => anon.apply(rule.action, holder, k));
  R.tool = Object.assign(obj(R.tool), { anonymous: true });
  return anon.made;
}

function hexBytes(bytes) { return [...bytes].map(b => b.toString(16).padStart(2, '0')).join(''); }

// The anonymous copy of the report (a new object). The labels are computed
// all at once, between a first pass that finds which names need one and the
// pass that writes them.
async function anonymousReport(R) {
  const T = personalTable();
  let key = '';
  eachText(R, T.key, t => { if (!key) key = t; });
  const wanted = new Map();
  anonymizeWith(structuredClone(R), T, (kind, input) => { wanted.set(kind + '\n' + input, ''); return ''; });
  const enc = new TextEncoder();
  const keyBytes = key ? enc.encode(key) : crypto.getRandomValues(new Uint8Array(32));
  const hmac = await crypto.subtle.importKey('raw', keyBytes, { name: 'HMAC', hash: 'SHA-256' }, false, ['sign']);
  await Promise.all([...wanted.keys()].map(async m => {
    const mac = new Uint8Array(await crypto.subtle.sign('HMAC', hmac, enc.encode(m)));
    wanted.set(m, hexBytes(mac.subarray(0, 4)));
  }));
  const A = structuredClone(R);
  const made = anonymizeWith(A, T, (kind, input) => kind + '-' + wanted.get(kind + '\n' + input));
  if (!key && made) A.notes = arr(A.notes).concat(ANON_RANDOM_NOTE);
  return A;
}

// The JSON as the program writes it into a page: nothing in it can end the
// data element.
function pageJSON(R) {
  return JSON.stringify(R).replace(/[<>&\u2028\u2029]/g, c => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
}

// A key of its own for the copy's notes, as the program gives every page it
// writes: whoever opens the copy in this browser must not find the notes of
// the page it was made from.
function freshNotesKey() {
  if (!window.crypto || !crypto.getRandomValues) return 'null';
  const b = crypto.getRandomValues(new Uint8Array(32));
  return JSON.stringify(Array.from(b, x => x.toString(16).padStart(2, '0')).join(''));
}

function anonymousPage(A) {
  const root = PRISTINE_PAGE.cloneNode(true);
  root.querySelector('#report-data').textContent = pageJSON(A);
  const key = root.querySelector('#notes-key');
  if (key) key.textContent = freshNotesKey();
  const title = root.querySelector('title');
  if (title) title.textContent = 'Inventário de hardware – ' + ANON_NAME;
  const host = root.querySelector('.brand-host');
  if (host) host.textContent = ANON_NAME;
  return '<!DOCTYPE html>\n' + root.outerHTML;
}

// Local time as the program's file names write it: 2026-12-01_1525.
function fileStamp(d) {
  const p = n => String(n).padStart(2, '0');
  return d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate()) + '_' + p(d.getHours()) + p(d.getMinutes());
}

function anonymousFailed(e) {
  window.alert('Não deu para gerar a cópia sem dados pessoais: ' + (e && e.message !== undefined ? e.message : String(e)));
}

function downloadAnonymousCopy(R, button) {
  button.disabled = true;
  anonymousReport(R).then(A => {
    downloadFile('relatorio-anonimo-' + fileStamp(new Date()) + '.html', 'text/html', anonymousPage(A));
    announce('Cópia sem dados pessoais baixada.');
  }, anonymousFailed).finally(() => { button.disabled = false; });
}

// The summary's copy button without personal data: only the parts the
// summary text reads go through the table, with the same labels a whole copy
// would get.
function anonymousSummaryButton(R) {
  if (isAnonymous(R)) return null;
  const btn = h('button', { type: 'button', id: 'btn-copy-summary-anon', cls: 'btn ghost' },
    h('span', { cls: 'copy-ico', 'aria-hidden': 'true' }), ' Copiar resumo sem dados pessoais');
  btn.addEventListener('click', () => {
    const part = { tool: R.tool, system: R.system, summary: R.summary, license: R.license, stress: R.stress };
    anonymousReport(part).then(A => copyText(summaryText(A), btn, true), anonymousFailed);
  });
  return btn;
}

// What the comparison says of the machines when either report is anonymous:
// without serial numbers nobody can tell whether it is the same one.
function anonymousComparisonLine(A, B) {
  return isAnonymous(A) || isAnonymous(B)
    ? 'Cópia sem dados pessoais: sem os números de série, não dá para saber se é o mesmo computador.' : '';
}

function anonymousBanner() {
  return h('div', { id: 'anon-banner', cls: 'anon-banner', role: 'note' }, icon('shield', 'anon-ico'),
    h('p', null, h('b', null, 'Cópia sem dados pessoais.'), ' Os nomes do computador e das contas, os números de série e o UUID, ' +
      'os endereços de rede, o final da chave do Windows e os nomes das pastas pessoais foram retirados; contas e pastas ' +
      'pessoais aparecem com rótulos como "pasta-1a2b3c4d". O hardware, os programas, os números e as avaliações são os do ' +
      'relatório original.'));
}

function installAnonymous(R) {
  if (isAnonymous(R)) document.getElementById('main').insertBefore(anonymousBanner(), document.getElementById('cmp'));
  const btn = document.getElementById('btn-anon');
  if (btn) btn.addEventListener('click', () => downloadAnonymousCopy(R, btn));
}
