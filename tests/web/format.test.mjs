import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, render } from './helpers.mjs';

let ctx, page;
before(async () => {
  ctx = await launch();
  ({ page } = await open(ctx, render({}, 'fmt')));
});
after(async () => { await ctx.close(); });

test('formatting functions', async () => {
  const got = await page.evaluate(() => ({
    bytes: [fmtBytes(1536), fmtBytes(1.5e12, true), fmtBytes(0), fmtBytes(1023), fmtBytes(17179869184), fmtBytes(2 ** 60),
      fmtBytes(null), fmtBytes('')],
    mhz: [fmtMHz(999), fmtMHz(3400), fmtMHz(2904), fmtMHz(0), fmtMHz(null), fmtMHz(999.94)],
    pct: [fmtPct(12.34), fmtPct(0), fmtPct(NaN), fmtPct(undefined)],
    dur: [fmtDur(59.6), fmtDur(3600), fmtDur(86400 + 3600 + 60), fmtDur(45), fmtDur(0), fmtDur(3599), fmtDur(null)],
    date: [fmtDate('não é data'), fmtDate(''), fmtDate(null), fmtDate('2026-03-10T09:15:42Z'), fmtDate('2026-12-31T23:59:59-03:00')],
    esc: esc('<a href="x">O\'Neil & cia</a>'),
    norm: norm('MEMÓRIA Ação ç'),
    empty: [undefined, null, '', [], NaN, 0, false, ' ', [0]].map(isEmpty),
    tag: ['ok', 'fix', 'warn', 'no', 'unknown', 'limited', 'outra', '', undefined, 'constructor'].map(tagClsOf),
  }));
  assert.deepEqual(got, {
    bytes: ['1,5 KiB', '1,5 TB', '0 B', '1.023 B', '16 GiB', '1.024 PiB', '', ''],
    mhz: ['999 MHz', '3,4 GHz', '2,9 GHz', '', '', '999,9 MHz'],
    pct: ['12,3 %', '0 %', '', ''],
    dur: ['1 min', '1 h 0 min', '1 d 1 h', '45 s', '0 s', '59 min', ''],
    date: ['não é data', '', '', '10/03/2026, 06:15:42', '31/12/2026, 23:59:59'],
    esc: '&lt;a href=&quot;x&quot;&gt;O&#39;Neil &amp; cia&lt;/a&gt;',
    norm: 'memoria acao c',
    empty: [true, true, true, true, true, false, false, false, false],
    tag: ['ok', 'warn', 'warn', 'bad', 'off', 'warn', 'off', 'off', 'off', 'off'],
  });
});

test('every card kind is drawn, with its searchable rows marked', async () => {
  const got = await page.evaluate(() => {
    const draw = c => renderCard(c);
    const kvCard = draw(kv('K', [row('a', 'x', { raw: 'copiar' }), row('b', ''), row('c', 'y', { small: true }),
      row('d', 'z', { html: [meter(80), scell('span', '80 %')] })], { tag: 'T', tagCls: 'warn' }));
    const gridCard = draw(grid('G', ['A', 'B'], [['1', ''], ['2', '3']], { numCols: [1] }));
    const emptyGrid = draw(grid('G', ['A', 'B'], []));
    const checksCard = draw(checks('C', [{ item: 'TPM', need: '2.0', found: '', level: 'no', advice: 'ative' },
      { item: 'CPU', need: '', found: 'i5', level: 'ok', advice: '' }],
    { verdict: 'Não', level: 'no', lead: 'falta TPM', current: 'Windows 10', notes: ['n1', 'n2'], labels: { ok: 'Bom' }, needLabel: 'Esperado: ' }));
    const duoCard = draw(duo('D', { title: 'L', sub: 's', items: [{ name: 'a', value: 100, text: '100', sub: 'x' }, { name: 'b', value: 1, text: '1' }] },
      { title: 'R', alt: true, items: [] }, 'pé'));
    const barsCard = draw(bars('B', [{ label: 'CPU 0', pct: 95, text: '95 %' }]));
    const tm = draw({ kind: 'treemap', title: 'M', index: 2 });
    const htmlCard = draw({ kind: 'html', title: 'H', html: document.createTextNode('feito') });
    return {
      kv: [kvCard.querySelector('.tag').className, kvCard.querySelectorAll('[data-sr]').length, kvCard.querySelectorAll('[data-sc]').length,
        kvCard.querySelectorAll('button.copy').length, kvCard.querySelector('button.copy').dataset.copy, kvCard.querySelector('.meter-fill').className],
      grid: [gridCard.querySelectorAll('tbody [data-sr]').length, gridCard.querySelectorAll('td.num').length, emptyGrid.querySelector('tbody').textContent,
        emptyGrid.querySelectorAll('[data-sr]').length],
      checks: checksCard.textContent,
      checksCls: [checksCard.querySelector('.verdict').className, ...[...checksCard.querySelectorAll('.badge')].map(b => b.className)],
      duo: [...duoCard.querySelectorAll('.duo-fill')].map(f => f.style.width).concat(duoCard.querySelector('.pane.alt .pane-empty').textContent,
        duoCard.querySelector('li').title, duoCard.querySelectorAll('[data-sr]').length),
      bars: [barsCard.querySelectorAll('[data-sr]').length, barsCard.querySelector('.meter-fill').className],
      tm: [...tm.querySelectorAll('[data-tm="2"]')].map(e => e.className),
      html: htmlCard.textContent,
    };
  });
  assert.deepEqual(got.kv, ['tag warn', 4, 7, 3, 'copiar', 'meter-fill warn']);
  assert.deepEqual(got.grid, [2, 2, '—', 0]);
  assert.equal(got.checks, 'CNão falta TPMWindows 10NãoTPM —Esperado: 2.0ativeBomCPU i5n1 n2');
  assert.deepEqual(got.checksCls, ['verdict bad', 'badge bad', 'badge ok']);
  assert.deepEqual(got.duo, ['100%', '1.5%', 'nenhum programa', 'x', 3]);
  assert.deepEqual(got.bars, [0, 'meter-fill bad']);
  assert.deepEqual(got.tm, ['tm', 'tm-crumbs', 'tm-map', 'tm-list']);
  assert.equal(got.html, 'Hfeito');
});
