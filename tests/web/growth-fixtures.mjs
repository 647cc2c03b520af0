// Two hand-made folder scans of one Windows PC, five months apart, for the
// comparison's folder card and the map's growth colours (tests and
// screenshots). In between: Videos grew 5 GB while AppData shrank 3 GB;
// Windows\Temp fell below the limit of the later scan; a new JogoB appeared
// where the earlier scan had only small folders; the later scan writes
// USERS\Ana where the earlier wrote Users\ana; D: and E: hold the same disk
// under two letters.
import { fixture } from './helpers.mjs';

export const GB = 1e9;
export const node = (n, s, c, k) => Object.assign({ n, s: Math.round(s), f: Math.round(s / 1e6) }, c ? { c } : {}, k ? { k } : {});
export const files = s => node('(arquivos nesta pasta)', s, null, 'files');
export const others = (count, s) => node(count === 1 ? '(1 pasta menor)' : `(${count} pastas menores)`, s, null, 'other');

export function earlierTree() {
  return node('C:\\', 200 * GB, [
    node('Users', 120 * GB, [
      node('ana', 100 * GB, [node('Videos', 60 * GB), node('AppData', 30 * GB, [node('Local', 30 * GB)]), files(6 * GB), others(1, 4 * GB)]),
      node('Public', 20 * GB),
    ]),
    node('Windows', 40 * GB, [node('WinSxS', 25 * GB), node('Temp', 10 * GB), others(3, 5 * GB)]),
    node('Program Files', 30 * GB),
    node('Jogos', 10 * GB, [node('JogoA', 8 * GB), others(2, 2 * GB)]),
  ]);
}

export function laterTree() {
  return node('C:\\', 201.5 * GB, [
    node('USERS', 122 * GB, [
      node('Ana', 102 * GB, [node('Videos', 65 * GB), node('AppData', 27 * GB, [node('Local', 27 * GB)]), files(6 * GB), others(1, 4 * GB)]),
      node('Public', 20 * GB),
    ]),
    node('Windows', 35 * GB, [node('WinSxS', 26 * GB), others(4, 9 * GB)]),
    node('Program Files', 30.5 * GB),
    node('Jogos', 14 * GB, [node('JogoA', 9 * GB), node('JogoB', 3 * GB), others(2, 2 * GB)]),
  ]);
}

function root(path, tree, used, total, extra) {
  return Object.assign({ path, device: path.slice(0, 2), fstype: 'NTFS', media: 'SSD', usedBytes: used, totalBytes: total,
    scannedBytes: tree ? tree.s : 0, files: tree ? tree.f : 0, dirs: 40, unreadable: 0, unscannedBytes: 0, tree }, extra);
}

// A full report with the given folder roots, collected at `when`, of the
// machine with the given UUID.
export function withFolders(when, roots, uuid = '4c4c4544-0042-3510-8052-b4c04f4e3532') {
  const r = fixture('complete.json');
  r.system.collectedAt = when;
  r.board.systemUUID = uuid;
  r.folders = { status: '', partial: false, partialReason: '', durationSeconds: 30, hints: [], note: '', roots };
  return r;
}

export const EARLIER = '2026-01-10T09:00:00-03:00', LATER = '2026-06-10T09:00:00-03:00';

export function earlierReport() {
  const t = earlierTree();
  return withFolders(EARLIER, [root('C:\\', t, 210 * GB, 500 * GB), root('E:\\', node('E:\\', 80 * GB, [node('Fotos', 80 * GB)]), 80 * GB, 1000 * GB)]);
}

export function laterReport() {
  const t = laterTree();
  return withFolders(LATER, [root('C:\\', t, 217 * GB, 500 * GB), root('D:\\', node('D:\\', 90 * GB, [node('Fotos', 90 * GB)]), 90 * GB, 1000 * GB)]);
}
