import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, render, withData, fixture } from './helpers.mjs';

const PAYLOADS = [
  '<img src=x onerror="window.__pwned=(window.__pwned||0)+1">',
  '</script><script>window.__pwned=(window.__pwned||0)+1</script>',
  '"\'><svg onload="window.__pwned=(window.__pwned||0)+1"></svg>',
  'javascript:window.__pwned=(window.__pwned||0)+1',
  '<!-- {{.Title}} <a href="javascript:alert(1)">x</a>',
];

// Every text of the report, at any depth, replaced by one of the payloads.
function poison(v, n = { i: 0 }) {
  if (typeof v === 'string') return PAYLOADS[n.i++ % PAYLOADS.length];
  if (Array.isArray(v)) return v.map(x => poison(x, n));
  if (v && typeof v === 'object') return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, poison(x, n)]));
  return v;
}

let ctx;
before(async () => { ctx = await launch(); });
after(async () => { await ctx.close(); });

test('report texts holding markup and script are shown as text and run nothing', async () => {
  const r = poison(fixture('full.json'));
  r.system.hostname = PAYLOADS[0];
  r.summary.win11 = PAYLOADS[1];
  r.license.status = '';
  r.license.state = PAYLOADS[2];
  r.license.level = PAYLOADS[4];
  r.notes = PAYLOADS;
  // Later views link report addresses; the link helper must refuse these.
  r.upgrades.items = [{ area: 'x', verdict: 'y', level: 'ok', summary: '', facts: [], advice: [],
    links: [{ label: PAYLOADS[0], url: 'javascript:window.__pwned=1' }] }];
  const { page, log, url } = await open(ctx, render(r, 'xss'));
  await page.waitForTimeout(200);

  assert.equal(await page.title(), 'Inventário de hardware – ' + PAYLOADS[0]);
  assert.equal(await page.textContent('.brand-host'), PAYLOADS[0]);
  // Shown visibly, as the very texts of the report.
  await page.locator('#sec-diagnostico .list').scrollIntoViewIfNeeded();
  // Off-screen cards are drawn lazily: wait until the scrolled-to ones are.
  await page.waitForFunction(() => [...document.querySelectorAll('#sec-diagnostico .list li')].every(l => l.innerText !== ''));
  assert.deepEqual(await page.$$eval('#sec-diagnostico .list li', ls => ls.map(l => l.innerText)), PAYLOADS);
  await page.locator('#sec-sistema').scrollIntoViewIfNeeded();
  await page.waitForFunction(() => [...document.querySelectorAll('#sec-sistema div.card:nth-of-type(1) tr')].every(tr => tr.cells[1].innerText !== ''));
  const sysRows = new Map(await page.$$eval('#sec-sistema div.card:nth-of-type(1) tr', trs => trs.map(tr => [tr.cells[0].textContent, tr.cells[1].innerText])));
  assert.equal(sysRows.get('Nome da máquina'), PAYLOADS[0]);
  assert.equal(await page.textContent('#sec-sistema div.card:nth-of-type(2) .tag'), PAYLOADS[2]);
  const S = await page.evaluate(() => JSON.parse(document.getElementById('report-data').textContent).summary);
  const shown = await page.$$eval('.scard-value', vs => vs.map(v => v.innerText));
  assert.deepEqual(shown.slice(0, 4), [S.cpu, '16 GiB', S.storage, S.gpu].map(v => v || '—'));
  assert.ok(shown.some(v => v.includes('<')), shown.join('|'));

  // Searching redraws cells from the same texts, still as text.
  await page.fill('#search', 'onerror');
  await page.waitForFunction(() => document.querySelectorAll('#content mark').length > 0);
  await page.keyboard.press('Escape');

  const dom = await page.evaluate(() => ({
    pwned: window.__pwned,
    elements: document.querySelectorAll(['img', 'script', 'iframe', 'object', 'embed', 'svg svg'].flatMap(t => ['#main ' + t, '#nav ' + t]).join(',')).length,
    scripts: document.scripts.length,
    jsLinks: [...document.querySelectorAll('[href], [src]')].filter(e => /^\s*javascript:/i.test(e.getAttribute('href') || e.getAttribute('src'))).length,
    handlers: [...document.querySelectorAll('*')].filter(e => [...e.attributes].some(a => /^on/i.test(a.name))).length,
    links: webLink('javascript:alert(1)', 'x').tagName + ' ' + webLink(' HTTPS://exemplo.com.br/a ', 'y').getAttribute('href'),
  }));
  assert.deepEqual(dom, { pwned: undefined, elements: 0, scripts: 3, jsLinks: 0, handlers: 0, links: 'SPAN HTTPS://exemplo.com.br/a' });
  assert.deepEqual(log.errors, []);
  assert.deepEqual(log.dialogs, []);
  assert.deepEqual(log.requests, [url]);
  await page.close();
});

// What a payload could have created anywhere in the page, and whether it ran.
const damage = () => ({
  pwned: window.__pwned,
  elements: document.querySelectorAll(['img', 'script', 'iframe', 'object', 'embed', 'svg svg', 'svg foreignObject']
    .flatMap(t => ['#main ' + t, '#nav ' + t]).join(',')).length,
  scripts: document.scripts.length,
  jsLinks: [...document.querySelectorAll('[href], [src]')].filter(e => /^\s*javascript:/i.test(e.getAttribute('href') || e.getAttribute('src'))).length,
  handlers: [...document.querySelectorAll('*')].filter(e => [...e.attributes].some(a => /^on/i.test(a.name))).length,
});

test('every section view shows hostile report texts as text and runs nothing', async () => {
  const r = poison(fixture('complete.json'));
  // Sections that would only show their status notice draw their cards instead.
  for (const sec of ['stress', 'folders', 'processes', 'software', 'users', 'board', 'gpu', 'storage']) {
    for (const k of ['status', 'disksStatus']) if (k in r[sec]) r[sec][k] = '';
  }
  r.stress.seconds = 60;
  r.folders.partial = true;
  const rendered = render(r, 'xss-views');
  // The analysis the program runs again rewrites verdicts and upgrade items:
  // the page also gets the raw hostile data, with links and chart values no
  // program would write.
  const { page: first } = await open(ctx, rendered);
  const data = await first.evaluate(() => JSON.parse(document.getElementById('report-data').textContent));
  await first.close();
  data.upgrades.items = [{ area: PAYLOADS[0], verdict: PAYLOADS[2], level: PAYLOADS[4], summary: PAYLOADS[1],
    facts: [{ label: PAYLOADS[2], value: PAYLOADS[0] }], advice: [PAYLOADS[1]],
    links: [{ label: PAYLOADS[0], url: 'javascript:window.__pwned=1' }, { label: 'x', url: ' JavaScript:window.__pwned=1' },
      { label: 'y', url: 'data:text/html,<script>window.__pwned=1</script>' }] }];
  Object.assign(data.stress, { status: '', verdict: PAYLOADS[0], level: PAYLOADS[1], seconds: PAYLOADS[2], threads: {},
    samples: [{ t: -2, c: PAYLOADS[0], mhz: '900' }, { t: 'x', c: 50, mhz: 1 }, { t: 0, c: 40, mhz: { a: 1 } },
      { t: 30, c: [70], mhz: null }, { t: 60, c: 80, mhz: 4000 }],
    findings: PAYLOADS, idleTempC: PAYLOADS[3], maxTempC: 'NaN' });
  data.windows11.verdict = PAYLOADS[0];
  data.windows11.checks = [{ item: PAYLOADS[1], need: PAYLOADS[2], found: PAYLOADS[0], level: PAYLOADS[4], advice: PAYLOADS[3] }];

  for (const file of [rendered, withData(rendered, JSON.stringify(data).replaceAll('<', '\\u003c'), 'xss-raw')]) {
    const { page, log } = await open(ctx, file);
    await page.waitForTimeout(100);
    assert.equal(await page.locator('text=erro ao renderizar').count(), 0, file);
    const texts = await page.evaluate(() => ({
      program: document.querySelector('#sec-instalados tbody td').textContent,
      user: document.querySelector('#sec-usuarios tbody td').textContent,
      monitor: document.querySelector('#sec-perifericos h3').firstChild.textContent,
      iface: document.querySelector('#sec-rede h3').firstChild.textContent,
      folder: [...document.querySelectorAll('#sec-pastas .card-grid')].pop()?.querySelector('tbody td').textContent,
      flags: [...document.querySelectorAll('#sec-cpu td.v')].pop().textContent,
    }));
    for (const [k, v] of Object.entries(texts)) {
      assert.ok(PAYLOADS.some(p => v && v.includes(p.slice(0, 12))), `${k}: ${v}`);
    }
    // Searching redraws the cells of every view from the same texts.
    await page.fill('#search', 'onerror');
    await page.waitForFunction(() => document.querySelectorAll('#content mark').length > 0);
    await page.keyboard.press('Escape');
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await page.waitForTimeout(100);
    assert.deepEqual(await page.evaluate(damage), { pwned: undefined, elements: 0, scripts: 3, jsLinks: 0, handlers: 0 }, file);
    assert.deepEqual(log.errors, [], file);
    assert.deepEqual(log.dialogs, [], file);
    await page.close();
  }
});

test('the page makes no request beyond its own file, whatever the user does', async () => {
  const outside = [];
  await ctx.route('**/*', route => {
    const u = route.request().url();
    if (u.startsWith('file:') && u.endsWith('.html')) return route.continue();
    outside.push(u);
    return route.abort();
  });
  const { page, log, url } = await open(ctx, render(fixture('full.json'), 'net'));
  await page.click('#btn-theme');
  await page.fill('#search', 'memória');
  await page.waitForFunction(() => search.lastQ === 'memoria');
  await page.keyboard.press('Escape');
  await page.click('#sec-sistema button.copy >> nth=0');
  await Promise.all([page.waitForEvent('download'), page.click('#btn-json')]);
  await page.click('#nav a[data-sec="diagnostico"]');
  await page.emulateMedia({ media: 'print' });
  await page.setViewportSize({ width: 600, height: 800 });
  await page.waitForTimeout(300);
  assert.deepEqual(outside, []);
  assert.deepEqual(log.requests.filter(u => u !== url && !u.startsWith('blob:')), []);
  assert.deepEqual(log.errors, []);
  await ctx.unroute('**/*');
  await page.close();
});
