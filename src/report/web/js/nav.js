// ---- Navigation ----------------------------------------------------------------------
// A jump puts its target's top just under the sticky bar, at once and the first
// time. Cards out of sight are not laid out (content-visibility) and stand at
// an estimated height until they are, so the target moves while the cards
// around it are drawn: the jump holds it in place over the next frames, until
// it stays put or the user scrolls. The target's own cards are drawn before the
// jump, so the screen it lands on is never empty.

// jump: the current jump's number; holding: the section it holds; near: the
// cards it drew ahead.
const nav = { links: new Map(), sections: [], jump: 0, holding: '', near: new Set() };
// Frames a jump keeps watching, and how many quiet ones end it.
const JUMP_FRAMES = 90, JUMP_QUIET_FRAMES = 4;

// Where a target's top belongs: the scroll padding, which keeps it clear of the bar.
function jumpOffset() { return parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop) || 0; }

function markActive(id) {
  for (const [key, a] of nav.links) {
    a.classList.toggle('active', key === id);
    if (key === id) a.setAttribute('aria-current', 'location');
    else a.removeAttribute('aria-current');
  }
}

// Jumps to el (a section, a card), keeping it there until the page around it
// settles. sectionId, when given, is the navigation entry to mark meanwhile.
function jumpTo(el, sectionId) {
  const token = ++nav.jump;
  nav.holding = sectionId || '';
  if (sectionId) markActive(sectionId);
  const near = cardsFrom(el);
  nav.near = new Set(near);
  for (const c of near) c.classList.add('drawn');
  const want = jumpOffset();
  roomBelow(el, want);
  const align = () => {
    const off = el.getBoundingClientRect().top - want;
    if (Math.abs(off) > 0.5) window.scrollBy({ top: off, behavior: 'instant' });
  };
  align();
  let frames = 0, quiet = 0;
  // A later jump keeps the cards it drew itself.
  const done = () => {
    const current = nav.jump === token;
    for (const c of near) if (current || !nav.near.has(c)) c.classList.remove('drawn');
    if (current) nav.holding = '';
  };
  const watch = () => {
    if (nav.jump !== token) { done(); return; }
    const before = window.scrollY;
    align();
    quiet = window.scrollY === before ? quiet + 1 : 0;
    if (quiet >= JUMP_QUIET_FRAMES || ++frames >= JUMP_FRAMES) done();
    else requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
}

// A target near the end of a short page (the last section, a search that
// hides the rest) gets room below it to reach the top of the window.
function roomBelow(el, want) {
  const content = document.getElementById('content');
  content.style.paddingBottom = '';
  const top = el.getBoundingClientRect().top + window.scrollY;
  const missing = top - want + window.innerHeight - document.documentElement.scrollHeight;
  if (missing > 0) content.style.paddingBottom = Math.ceil(missing) + 'px';
}

// The cards from el's first one on that fill a window, at their estimated heights.
function cardsFrom(el) {
  const cards = [...document.querySelectorAll('#content .card')];
  const first = cards.findIndex(c => el.contains(c) || (el.compareDocumentPosition(c) & Node.DOCUMENT_POSITION_FOLLOWING));
  const out = [];
  let height = 0;
  for (let i = Math.max(first, 0); first >= 0 && i < cards.length && height < window.innerHeight; i++) {
    out.push(cards[i]);
    height += cards[i].getBoundingClientRect().height;
  }
  return out;
}

// Brings el's top under the bar when it lies above it.
function revealTop(el) {
  if (el.getBoundingClientRect().top < jumpOffset() - 1) jumpTo(el);
}

function jumpToSection(id) {
  const el = document.getElementById('sec-' + id);
  if (el && !el.hidden) jumpTo(el, id);
}

// The user's own scrolling ends a jump that is still holding its target.
function installJumpRelease() {
  const release = () => { nav.jump++; nav.holding = ''; nav.near = new Set(); };
  for (const type of ['wheel', 'touchstart', 'mousedown']) window.addEventListener(type, release, { passive: true });
  const keys = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', ' ']);
  window.addEventListener('keydown', ev => { if (keys.has(ev.key)) release(); });
}

// Links to a section, in the navigation and in an address (#sec-cpu), jump
// there; the back button returns to the section left.
function installNav(sections, links) {
  nav.sections = sections;
  nav.links = links;
  installJumpRelease();
  document.getElementById('nav').addEventListener('click', ev => {
    const a = ev.target.closest('a[data-sec]');
    if (!a || ev.button !== 0 || ev.ctrlKey || ev.metaKey || ev.shiftKey || ev.altKey) return;
    ev.preventDefault();
    if (location.hash !== a.getAttribute('href')) history.pushState(null, '', a.getAttribute('href'));
    jumpToSection(a.dataset.sec);
    // As a followed link would: the next Tab goes on from the section's title.
    const title = document.querySelector('#sec-' + a.dataset.sec + ' h2');
    if (title) {
      title.tabIndex = -1;
      title.focus({ preventScroll: true });
    }
  });
  window.addEventListener('popstate', () => {
    const id = sectionOfHash(nav.links);
    if (id) jumpToSection(id);
  });
  installNavHighlight();
}

function sectionOfHash(links) {
  const m = /^#sec-(.+)$/.exec(location.hash);
  return m && links.has(m[1]) ? m[1] : '';
}

// The section a page opens on: the one its address names, else the purchase
// section in a purchase run; none for the top.
function openingSection(R, links) {
  return sectionOfHash(links) || (obj(R.tool).mode === 'usado' && !location.hash ? 'compra' : '');
}

// The first section in page order that crosses the band near the top of the
// window marks its link; a jump marks its target until it lands.
function installNavHighlight() {
  if (!('IntersectionObserver' in window)) return;
  const inBand = new Set();
  // The band starts just below where a jump puts a section's top, so that the
  // section above, which ends there, is out of it.
  const top = Math.round(jumpOffset()) + 4;
  const io = new IntersectionObserver(entries => {
    for (const en of entries) {
      if (en.isIntersecting) inBand.add(en.target.dataset.sec);
      else inBand.delete(en.target.dataset.sec);
    }
    if (nav.holding) return;
    const first = nav.sections.find(s => inBand.has(s.id));
    markActive(first ? first.id : '');
  }, { rootMargin: '-' + top + 'px 0px -60% 0px' });
  for (const s of nav.sections) io.observe(document.getElementById('sec-' + s.id));
}
