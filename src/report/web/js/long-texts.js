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

// The nodes that show a long text cut: the first stands for the whole text
// (as shown) in the search, the others for nothing.
function keepWhole(nodes, whole) {
  const walk = document.createTreeWalker(nodes, NodeFilter.SHOW_TEXT);
  let n = nodes.nodeType === Node.TEXT_NODE ? nodes : walk.nextNode();
  for (let first = true; n; n = walk.nextNode(), first = false) fullTexts.set(n, first ? shown(whole) : '');
  textsCut++;
  return nodes;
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
