// ---- Boxes that scroll ---------------------------------------------------------------
// A table wider than its card (most of them on a phone) scrolls inside it.
// Keyboard users reach such a box with Tab and scroll it with the arrow keys;
// it takes focus only while it does scroll, so a box that fits adds no stop.
// Its name, for screen readers, is the title of its card.

const SCROLL_BOXES = '.grid-wrap, .cmp-wrap';
const scrollBoxes = { observer: null };

function scrollBoxName(el) {
  const holder = el.closest('.card, #cmp');
  const title = holder && holder.querySelector('.card-h, h2');
  return title ? title.textContent.trim() : '';
}

function updateScrollBox(el) {
  const scrolls = el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1;
  if (scrolls === el.hasAttribute('tabindex')) return;
  if (scrolls) {
    el.tabIndex = 0;
    el.setAttribute('role', 'group');
    el.setAttribute('aria-label', attrText(scrollBoxName(el)) || 'Tabela');
  } else {
    for (const a of ['tabindex', 'role', 'aria-label']) el.removeAttribute(a);
  }
}

// Watches the boxes inside root: a box and its content change size when the
// window does, when its card is first drawn, when a search hides rows.
function watchScrollBoxes(root) {
  const boxes = root.querySelectorAll(SCROLL_BOXES);
  if (!('ResizeObserver' in window)) {
    for (const el of boxes) updateScrollBox(el);
    return;
  }
  if (!scrollBoxes.observer) {
    scrollBoxes.observer = new ResizeObserver(changes => {
      for (const c of changes) {
        const box = c.target.matches(SCROLL_BOXES) ? c.target : c.target.parentElement;
        if (box) updateScrollBox(box);
      }
    });
  }
  for (const el of boxes) {
    scrollBoxes.observer.observe(el);
    if (el.firstElementChild) scrollBoxes.observer.observe(el.firstElementChild);
  }
}

// The page's boxes now, and those of every comparison shown later.
function installScrollBoxes() {
  watchScrollBoxes(document.getElementById('content'));
  const cmp = document.getElementById('cmp');
  new MutationObserver(() => watchScrollBoxes(cmp)).observe(cmp, { childList: true });
}
