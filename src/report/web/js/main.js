// ---- Building the page ---------------------------------------------------------------

function loadReport() {
  const data = JSON.parse(document.getElementById('report-data').textContent);
  return obj(data);
}

function drawSection(R, s) {
  const el = h('section', { id: 'sec-' + s.id, cls: 'sec', 'data-sec': s.id });
  let nodes;
  try {
    if (s.block) {
      nodes = s.block(R);
    } else {
      nodes = [h('h2', { cls: 'sec-h' }, h('span', { cls: 'sec-ico' }, icon(s.icon)), s.title)];
      const disclaimer = s.id === 'upgrades' ? str(obj(R.upgrades).disclaimer) : '';
      if (disclaimer) nodes.push(h('p', { cls: 'disclaimer' }, disclaimer));
      for (const card of (s.build ? arr(s.build(R)) : [])) nodes.push(renderCard(card));
    }
  } catch (e) {
    nodes = [h('h2', { cls: 'sec-h' }, h('span', { cls: 'sec-ico' }, icon(s.icon)), s.title),
      renderCard(notice(s.title, 'erro ao renderizar: ' + (e && e.message !== undefined ? e.message : String(e))))];
  }
  add(el, nodes);
  return el;
}

function navLink(s) {
  return h('a', { href: '#sec-' + s.id, 'data-sec': s.id },
    h('span', { cls: 'ico' }, icon(s.icon)), h('span', { cls: 't' }, s.title), h('span', { cls: 'cnt' }));
}

// The first section in page order that crosses the band near the top of the
// window marks its link.
function installNavHighlight(sections, links) {
  if (!('IntersectionObserver' in window)) return;
  const inBand = new Set();
  const io = new IntersectionObserver(entries => {
    for (const en of entries) {
      if (en.isIntersecting) inBand.add(en.target.dataset.sec);
      else inBand.delete(en.target.dataset.sec);
    }
    const first = sections.find(s => inBand.has(s.id));
    for (const [id, a] of links) a.classList.toggle('active', !!first && first.id === id);
  }, { rootMargin: '-70px 0px -60% 0px' });
  for (const s of sections) io.observe(document.getElementById('sec-' + s.id));
}

// The two marks let anyone time the page in the browser's performance panel.
function buildPage() {
  performance.mark('quorvex-start');
  applyStoredTheme();
  drawStaticIcons();
  const R = loadReport();
  const sections = sectionList(R);
  const content = document.getElementById('content');
  const nav = document.getElementById('nav');
  const links = new Map();
  const secFrag = document.createDocumentFragment(), navFrag = document.createDocumentFragment();
  for (const s of sections) {
    secFrag.append(drawSection(R, s));
    const a = navLink(s);
    links.set(s.id, a);
    navFrag.append(a);
  }
  content.append(secFrag);
  nav.append(navFrag);
  drawFolderMaps(R);
  if (obj(R.tool).mode === 'usado' && !location.hash) {
    requestAnimationFrame(() => document.getElementById('sec-compra').scrollIntoView());
  }
  scheduleSearchIndex(content, links);
  installSearch();
  installActions(R);
  installPurchase(R);
  installCompare(R);
  installAnonymous(R);
  installNavHighlight(sections, links);
  performance.mark('quorvex-built');
}

buildPage();
