// ---- Long texts ---------------------------------------------------------------------
// A report made by hand, or read from a damaged system, may hold millions of
// characters in one field. The page shows the first SHOWN_TEXT_MAX of them and
// an ellipsis, so that no layout has to break a megabyte into lines; the
// search still reads the whole text, kept beside the node that shows it cut.

const SHOWN_TEXT_MAX = 2000;
const fullTexts = new WeakMap();  // text node -> the whole text it shows cut
let textsCut = 0;

// The text as shown: whole, or its start and "…", never half a surrogate pair.
function cutText(s) {
  if (s.length <= SHOWN_TEXT_MAX) return s;
  let end = SHOWN_TEXT_MAX - 1;
  const last = s.charCodeAt(end - 1);
  if (last >= 0xD800 && last <= 0xDBFF) end--;
  return s.slice(0, end) + '\u2026';
}

// A text node that shows s, cut when it is long.
function textNode(s) {
  const node = document.createTextNode(cutText(s));
  if (s.length > SHOWN_TEXT_MAX) {
    fullTexts.set(node, s);
    textsCut++;
  }
  return node;
}

// The whole text an element shows, long texts uncut.
function fullText(el) {
  if (!textsCut) return el.textContent;
  let out = '';
  const walk = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  for (let n = walk.nextNode(); n; n = walk.nextNode()) {
    const whole = fullTexts.get(n);
    out += whole === undefined ? n.data : whole;
  }
  return out;
}
