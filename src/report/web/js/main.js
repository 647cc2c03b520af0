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

// The title and the host line come from the program: they are shown as
// every other report text is.
function showPageTexts() {
  document.title = attrText(document.title);
  const host = document.querySelector('.brand-host');
  if (host) host.replaceChildren(textNodes(host.textContent));
}

// The two marks let anyone time the page in the browser's performance panel.
function buildPage() {
  performance.mark('quorvex-start');
  showPageTexts();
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
  const opening = openingSection(R, links);
  if (opening) requestAnimationFrame(() => jumpToSection(opening));
  scheduleSearchIndex(content, links);
  installSearch();
  installActions(R);
  installPurchase(R);
  installCompare(R);
  installAnonymous(R);
  installNav(sections, links);
  installScrollBoxes();
  performance.mark('quorvex-built');
}

buildPage();
