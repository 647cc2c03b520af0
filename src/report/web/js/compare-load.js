// ---- Comparison: reading the other file -----------------------------------------------
// The other file comes from anyone. Above a size no report reaches it is
// refused before a byte is read; it is only ever parsed as JSON; and every
// value in it goes through plainData once, so that the views of the
// comparison (compare.js, and any card added to it) get records, lists,
// texts, finite numbers, true, false and null, nothing else: no key that
// stands for an object's own methods (a "toString" that is a number makes
// every conversion to text throw), nothing nested deeper than the program's
// own reader accepts (cut there, as the other odd values are dropped), and
// records that read as the empty text where a text or number belongs. Any
// failure ends in the alert and an empty, closed box.

const NOT_A_REPORT = 'o arquivo não é um relatório do quorvex';
const DATA_OPEN = '<script id="report-data" type="application/json">';
// A real report with the folder scan of a whole disk is about 120 kB (the
// scan adds some 20 kB per disk: the tree is pruned to the folders that
// weigh); one with 10,000 installed programs and 2,000 notes is 2 MB. The
// limit leaves room for far more, and keeps a tab that parses the file, and
// copies it plain, within a few hundred megabytes.
const CMP_MAX_BYTES = 32e6;
const CMP_MAX_DEPTH = 512;
const OWN_METHODS = new Set(Object.getOwnPropertyNames(Object.prototype));
// What the records of plainData inherit: an empty text, so that a record where
// the views expect a text shows nothing (and as a number, 0).
const PLAIN_RECORD = Object.freeze(Object.create(Object.prototype, { toString: { value: () => '' } }));

// The report in a report page or in its JSON file; throws with the reason.
function reportFromText(text) {
  let t = String(text).trim();
  if (!t.startsWith('{')) {
    const a = t.indexOf(DATA_OPEN);
    const b = a < 0 ? -1 : t.indexOf('<\/script>', a + DATA_OPEN.length);
    if (b < 0) throw new Error(NOT_A_REPORT);
    t = t.slice(a + DATA_OPEN.length, b);
  }
  const r = plainData(JSON.parse(t), 0);
  const isRec = v => v !== null && typeof v === 'object' && !Array.isArray(v);
  if (!isRec(r) || !isRec(r.tool) || !isRec(r.system)) throw new Error(NOT_A_REPORT);
  return r;
}

// A copy of parsed JSON made only of plain values (see above).
function plainData(v, depth) {
  if (typeof v === 'string' || typeof v === 'boolean') return v;
  if (typeof v === 'number') return Number.isFinite(v) ? v : null;
  if (v === null || typeof v !== 'object' || depth >= CMP_MAX_DEPTH) return null;
  if (Array.isArray(v)) {
    const out = new Array(v.length);
    for (let i = 0; i < v.length; i++) out[i] = plainData(v[i], depth + 1);
    return out;
  }
  const out = Object.create(PLAIN_RECORD);
  for (const k of Object.keys(v)) if (!OWN_METHODS.has(k)) out[k] = plainData(v[k], depth + 1);
  return out;
}

function sizeText(bytes) { return fmtBytes(bytes, true); }

// This page's own report, made plain the same way once: it travels in the
// same kind of file.
let plainThis = null;
function thisReport(R) {
  if (!plainThis) plainThis = plainData(R, 0);
  return plainThis;
}

function comparisonFailed(e) {
  closeComparison();
  window.alert(shown('Não deu para comparar: ' + (e && e.message !== undefined ? String(e.message) : String(e))));
}

// Compares this report with the text of another file; false when it failed.
function compareWithText(R, text, fileName) {
  try {
    showComparison(thisReport(R), reportFromText(text), fileName);
    return true;
  } catch (e) {
    comparisonFailed(e);
    return false;
  }
}

function installCompare(R) {
  const input = document.getElementById('cmp-file');
  // The chooser opens once the event that pressed the button is over:
  // Chromium drops a file dialog asked for while Enter is being handled.
  document.getElementById('btn-cmp').addEventListener('click', () => setTimeout(() => input.click(), 0));
  input.addEventListener('change', () => {
    const file = input.files && input.files[0];
    // The same file can be chosen again.
    input.value = '';
    if (!file) return;
    const name = file.name;
    if (file.size > CMP_MAX_BYTES) {
      comparisonFailed(new Error('o arquivo tem ' + sizeText(file.size) + ', mais do que um relatório do quorvex chega a ter (o limite é ' +
        sizeText(CMP_MAX_BYTES) + ')'));
      return;
    }
    file.text().then(text => compareWithText(R, text, name), comparisonFailed);
  });
}
