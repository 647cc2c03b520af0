import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, render, fixture, largeReport, withPausedClock } from './helpers.mjs';

let ctx, page;
before(async () => {
  ctx = await launch([], { clock: true });
  ({ page } = await open(ctx, render(fixture('full.json'), 'search')));
});
after(async () => { await ctx.close(); });

// Types the query and waits for the debounced search to have run.
async function find(q) {
  await page.fill('#search', q);
  await page.waitForFunction(want => search.lastQ === want, norm(q.trim()));
  return page.evaluate(() => ({
    status: document.getElementById('search-status').textContent,
    empty: !document.getElementById('empty').hidden,
    rows: [...document.querySelectorAll('#content [data-sr]')].filter(r => r.offsetParent !== null).map(r => r.textContent),
    marks: [...document.querySelectorAll('#content mark')].filter(m => m.offsetParent !== null).map(m => m.textContent),
    sections: [...document.querySelectorAll('#content > section')].filter(s => !s.hidden).map(s => s.dataset.sec),
    counts: Object.fromEntries([...document.querySelectorAll('#nav a')].map(a => [a.dataset.sec, a.querySelector('.cnt').textContent])),
    dimmed: [...document.querySelectorAll('#nav a.dim')].map(a => a.dataset.sec),
  }));
}
function norm(s) { return s.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase(); }

test('search ignores accents and case and highlights the displayed letters', async () => {
  const r = await find('memoria');
  assert.ok(r.rows.length >= 2, r.rows.join('|'));
  assert.ok(r.rows.every(t => norm(t).includes('memoria')));
  assert.ok(r.marks.includes('Memória'), r.marks.join('|'));
  assert.equal(r.status, `${r.rows.length} campo(s) encontrado(s)`);
  const upper = await find('  MEMÓRIA ');
  assert.deepEqual(upper.rows, r.rows);
  assert.ok(upper.marks.every(m => norm(m) === 'memoria'), upper.marks.join('|'));
});

test('all terms must be in the same row, in any order and any cells', async () => {
  const r = await find('esgotado REDE');
  assert.deepEqual(r.rows, ['rede5 mserro: tempo esgotado']);
  assert.deepEqual(r.sections, ['diagnostico']);
  assert.equal(r.counts.diagnostico, '1');
  assert.equal(r.counts.sistema, '0');
  assert.ok(r.dimmed.includes('sistema') && !r.dimmed.includes('diagnostico'));
  assert.deepEqual(r.marks.sort(), ['esgotado', 'rede']);
  // Only the collectors grid is left in the section; the other cards have no match.
  assert.equal(await page.locator('#sec-diagnostico .card:visible').count(), 1);
  // A term never spans two cells of a row.
  assert.equal((await find('rede5')).rows.length, 0);
});

test('nothing found hides every section; Escape clears and restores everything', async () => {
  const r = await find('xyzzy-nada');
  assert.deepEqual(r.sections, []);
  assert.ok(r.empty);
  assert.equal(await page.textContent('#empty'), 'Nenhum campo corresponde à busca.');
  assert.equal(r.status, '0 campo(s) encontrado(s)');

  await page.focus('#search');
  await page.keyboard.press('Escape');
  assert.equal(await page.inputValue('#search'), '');
  assert.equal(await page.evaluate(() => document.activeElement.id), '');
  const after = await page.evaluate(() => ({
    hidden: document.querySelectorAll('#content [hidden]').length,
    marks: document.querySelectorAll('#content mark').length,
    status: document.getElementById('search-status').textContent,
    empty: document.getElementById('empty').hidden,
    counts: [...document.querySelectorAll('#nav .cnt')].map(c => c.textContent).join(''),
    dim: document.querySelectorAll('#nav a.dim').length,
  }));
  assert.deepEqual(after, { hidden: 0, marks: 0, status: '', empty: true, counts: '', dim: 0 });
  // The highlighted cells got their plain text back.
  assert.equal(await page.textContent('#sec-diagnostico tbody tr:nth-child(4) td:nth-child(3)'), 'erro: tempo esgotado');
});

test('"/" focuses the search box and selects its text, but not while typing elsewhere', async () => {
  await find('sala');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('/');
  assert.deepEqual(await page.evaluate(() => [document.activeElement.id, getSelection().toString() || document.activeElement.value.slice(document.activeElement.selectionStart, document.activeElement.selectionEnd)]), ['search', 'sala']);
  await page.evaluate(() => { const t = document.createElement('textarea'); t.id = 'other'; document.body.append(t); });
  await page.focus('#other');
  await page.keyboard.type('a/b');
  assert.equal(await page.inputValue('#other'), 'a/b');
  await page.evaluate(() => document.getElementById('other').remove());
});

test('typing runs one search 60 ms after the last keystroke', async () => {
  await page.fill('#search', '');
  await page.evaluate(() => runSearch());
  await page.evaluate(() => {
    window.__runs = 0;
    const orig = runSearch;
    window.__orig = orig;
    runSearch = () => { window.__runs++; orig(); };
  });
  await page.focus('#search');
  const runs = () => page.evaluate(() => [window.__runs, search.lastQ]);
  await withPausedClock(page, async () => {
    // Each key restarts the wait, however long the gaps up to 59 ms.
    for (const key of 'diagno') {
      await page.keyboard.type(key);
      await page.clock.runFor(59);
    }
    await page.keyboard.type('stico');
    assert.deepEqual(await runs(), [0, ''], 'no search while keys come in');
    await page.clock.runFor(59);
    assert.deepEqual(await runs(), [0, ''], 'no search 59 ms after the last key');
    await page.clock.runFor(1);
    assert.deepEqual(await runs(), [1, 'diagnostico']);
    await page.clock.runFor(1000);
    assert.deepEqual(await runs(), [1, 'diagnostico']);
  });
  await page.evaluate(() => { runSearch = window.__orig; });
});

test('highlight marks each occurrence once, left to right, on the displayed characters', async () => {
  const html = await page.evaluate(() => {
    const cases = [['Memória RAM', ['memoria']], ['Memória', ['mem', 'ria']], ['aaa', ['aa']], ['🖥 SISTEMA ímã', ['sis', 'ima']],
      ['<b>&amp;</b>', ['amp']], ['Ação', []]];
    return cases.map(([t, terms]) => { const d = document.createElement('div'); d.append(highlight(t, terms)); return d.innerHTML; });
  });
  assert.deepEqual(html, ['<mark>Memória</mark> RAM', '<mark>Mem</mark>ó<mark>ria</mark>', '<mark>aa</mark>a',
    '🖥 <mark>SIS</mark>TEMA <mark>ímã</mark>', '&lt;b&gt;&amp;<mark>amp</mark>;&lt;/b&gt;', 'Ação']);
});

test('search works on a large report', async () => {
  const big = await open(ctx, render(largeReport(1000, 2000), 'big'));
  await big.page.fill('#search', 'aviso número 1234:');
  await big.page.waitForFunction(() => document.getElementById('search-status').textContent !== '');
  assert.equal(await big.page.textContent('#search-status'), '1 campo(s) encontrado(s)');
  assert.deepEqual(big.log.errors, []);
  await big.page.close();
});

test('on a large report the rows in view are highlighted at once and the others follow, for the latest query only', async () => {
  const big = await open(ctx, render(largeReport(3000, 0), 'bigmarks'));
  const p = big.page;
  await p.evaluate(() => {
    window.__rowsInView = () => [...document.querySelectorAll('#sec-instalados tbody tr')].filter(tr => {
      const r = tr.getBoundingClientRect();
      return r.bottom >= 0 && r.top <= innerHeight;
    });
    document.getElementById('sec-instalados').scrollIntoView();
  });
  // Blocks of rows are laid out once the browser has drawn them in sight.
  await p.waitForFunction(() => window.__rowsInView().length > 5);
  const inView = await p.evaluate(() => {
    const input = document.getElementById('search');
    input.value = 'programa';
    runSearch();
    const rows = window.__rowsInView();
    const marked = rows.filter(tr => tr.querySelector('mark')).length;
    // A second query before the first one's highlights are done.
    input.value = 'editora';
    runSearch();
    return { rows: rows.length, marked, pending: search.pending };
  });
  assert.ok(inView.rows > 5 && inView.marked === inView.rows, JSON.stringify(inView));
  assert.equal(inView.pending, true);
  await p.waitForFunction(() => !search.pending);
  const marks = await p.evaluate(() => {
    const all = [...document.querySelectorAll('#sec-instalados mark')].map(m => m.textContent.toLowerCase());
    return { count: all.length, other: all.filter(t => t !== 'editora').length };
  });
  assert.deepEqual(marks, { count: 3000, other: 0 });
  await p.evaluate(() => { document.getElementById('search').value = ''; runSearch(); });
  await p.waitForFunction(() => !search.pending);
  assert.equal(await p.locator('#sec-instalados mark').count(), 0);

  // The long grid is drawn in blocks whose columns line up with its header;
  // a block without matches takes no room.
  const cols = await p.evaluate(() => {
    const sec = document.getElementById('sec-instalados');
    const left = els => [...els].map(e => Math.round(e.getBoundingClientRect().left));
    return { blocks: sec.querySelectorAll('.rows-block').length,
      head: left(sec.querySelectorAll('thead th')), row: left(sec.querySelector('tbody tr').cells) };
  });
  assert.equal(cols.blocks, 30);
  assert.deepEqual(cols.row, cols.head);
  await p.evaluate(() => {
    window.__shownBlocks = () => [...document.querySelectorAll('#sec-instalados .rows-block')]
      .map((b, i) => [i, b.getBoundingClientRect().height > 0]).filter(([, shown]) => shown).map(([i]) => i).join();
    document.getElementById('search').value = 'teste 2999 ';
    runSearch();
  });
  // Which blocks are in sight is decided at rendering updates, so a block laid
  // out before the search may keep its height for a frame or two. A predicate
  // given as text would be compiled in the page, which its policy forbids.
  await p.waitForFunction(() => window.__shownBlocks() === '29').catch(() => {});
  assert.equal(await p.evaluate(() => window.__shownBlocks()), '29');
  assert.deepEqual(big.log.errors, []);
  await big.page.close();
});
