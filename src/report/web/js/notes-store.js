// ---- Sealed notes --------------------------------------------------------------------
// The buyer's results and observations live in the browser's local storage,
// which every page opened from a file shares. They are kept sealed (AES-GCM)
// with a key that only this report file carries: the program writes a new one
// into every page. The storage name is derived from the same key, so neither
// names nor contents tell another page which computers were evaluated, and a
// value another page changed or swapped in does not open. Another page can
// still delete a value, or put back an older one of the same report.

const NOTES_PREFIX = 'quorvex-compra-';
const NOTES_VERSION = 1;
// key and name: the sealing key and its storage name, once derived; queue:
// the storage work, in order; generation: moved on by clearing, which drops
// the saves asked for before it.
const notes = { key: null, name: '', queue: Promise.resolve(), generation: 0 };

// The key the program wrote into the page, or null (an older page, no random
// source when it was written, a page edited by hand).
function pageNotesKey() {
  let hex = null;
  try { hex = JSON.parse(document.getElementById('notes-key').textContent); } catch (e) { hex = null; }
  if (typeof hex !== 'string' || !/^[0-9a-f]{64}$/.test(hex)) return null;
  return Uint8Array.from(hex.match(/../g), b => parseInt(b, 16));
}

const utf8 = new TextEncoder();
function toBase64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
function fromBase64(text) { return Uint8Array.from(atob(text), c => c.charCodeAt(0)); }

function storageGet(name) {
  try { return localStorage.getItem(name); } catch (e) { return null; }
}
function storageRemove(name) {
  try { localStorage.removeItem(name); } catch (e) { /* nothing stored then */ }
}

// Derives the sealing key and the storage name; false when the page has no
// key or the browser no Web Crypto (then nothing is remembered).
async function openNotes() {
  const raw = pageNotesKey();
  const subtle = window.crypto && window.crypto.subtle;
  if (!raw || !subtle) return false;
  const hkdf = info => ({ name: 'HKDF', hash: 'SHA-256', salt: new Uint8Array(0), info: utf8.encode(info) });
  const base = await subtle.importKey('raw', raw, 'HKDF', false, ['deriveKey', 'deriveBits']);
  const id = new Uint8Array(await subtle.deriveBits(hkdf('quorvex: nome das anotações'), base, 128));
  notes.name = NOTES_PREFIX + Array.from(id, b => b.toString(16).padStart(2, '0')).join('');
  notes.key = await subtle.deriveKey(hkdf('quorvex: anotações'), base, { name: 'AES-GCM', length: 256 }, false,
    ['encrypt', 'decrypt']);
  return true;
}

// The sealed value is bound to its name: moved under another name, it does not open.
async function seal(value) {
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const data = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData: utf8.encode(notes.name) }, notes.key,
    utf8.encode(JSON.stringify(value)));
  return JSON.stringify({ v: NOTES_VERSION, iv: toBase64(iv), data: toBase64(new Uint8Array(data)) });
}

// The stored value, or throws when it was changed, swapped or damaged.
async function unseal(stored) {
  const box = JSON.parse(stored);
  if (!box || box.v !== NOTES_VERSION || typeof box.iv !== 'string' || typeof box.data !== 'string') {
    throw new Error('formato desconhecido');
  }
  const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: fromBase64(box.iv), additionalData: utf8.encode(notes.name) },
    notes.key, fromBase64(box.data));
  return JSON.parse(new TextDecoder().decode(plain));
}

// What the page had saved: { value, damaged }. value is null when nothing is
// stored (or nothing can be); damaged when something is stored that this
// page did not seal. legacyName: where pages before sealing kept the same
// notes in plain text; they are sealed on the way and the plain copy goes.
async function loadNotes(legacyName) {
  try {
    if (!(await openNotes())) return { value: null, damaged: false };
  } catch (e) {
    notes.key = null;
    return { value: null, damaged: false };
  }
  const stored = storageGet(notes.name);
  if (stored !== null) {
    try {
      return { value: await unseal(stored), damaged: false };
    } catch (e) {
      return { value: null, damaged: true };
    }
  }
  const legacy = legacyName ? storageGet(legacyName) : null;
  if (legacy === null) return { value: null, damaged: false };
  let value = null;
  try { value = JSON.parse(legacy); } catch (e) { value = null; }
  return { value, damaged: false, legacy: legacyName };
}

// Saves the value sealed; saves run in order and a later one wins. Storage
// refused or full: not remembered, the page goes on. Whatever stood under
// drop (a plain copy from an older page) goes once the sealed one is stored.
function saveNotes(value, drop) {
  if (!notes.key) return notes.queue;
  const snapshot = JSON.parse(JSON.stringify(value));
  const generation = notes.generation;
  notes.queue = notes.queue.then(async () => {
    if (generation !== notes.generation) return;
    const sealed = await seal(snapshot);
    if (generation !== notes.generation) return;
    localStorage.setItem(notes.name, sealed);
    if (drop) storageRemove(drop);
  }).catch(() => { /* not remembered */ });
  return notes.queue;
}

// Removes the notes of every report from this browser, sealed or not, after
// the saves already asked for (which are dropped).
function clearAllNotes() {
  notes.generation++;
  notes.queue = notes.queue.then(() => {
    let names = [];
    try {
      for (let i = 0; i < localStorage.length; i++) names.push(localStorage.key(i));
    } catch (e) {
      names = [];
    }
    for (const name of names) if (typeof name === 'string' && name.startsWith(NOTES_PREFIX)) storageRemove(name);
  });
  return notes.queue;
}
