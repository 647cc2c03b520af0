// Reads the drawn cards of a section back as plain data, for the section tests.
export function cardsOf(page, sec) {
  return page.$$eval(`#sec-${sec} .card`, cards => cards.map(c => {
    const h = c.querySelector('h3');
    const tag = h && h.querySelector('.tag');
    const out = {
      kind: [...c.classList].find(k => k.startsWith('card-')).slice(5),
      title: h ? h.firstChild.textContent : '',
      tag: tag ? tag.textContent : null,
      tagCls: tag ? tag.className.replace('tag ', '') : null,
    };
    if (out.kind === 'kv') {
      out.rows = [...c.querySelectorAll('tr')].map(tr => [tr.cells[0].textContent, tr.cells[1].textContent]);
      out.copies = [...c.querySelectorAll('tr')].map(tr => tr.querySelector('button.copy')?.dataset.copy ?? null);
    } else if (out.kind === 'grid') {
      out.columns = [...c.querySelectorAll('thead th')].map(th => th.textContent).slice(0, -1);
      out.num = [...c.querySelectorAll('thead th')].map((th, i) => th.classList.contains('num') ? i : -1).filter(i => i >= 0);
      out.rows = [...c.querySelectorAll('tbody tr')].map(tr => [...tr.cells].filter(td => !td.classList.contains('c')).map(td => td.textContent));
    } else {
      out.text = c.textContent.slice(out.title.length + (out.tag || '').length);
    }
    return out;
  }));
}

export const byTitle = (cards, title) => cards.find(c => c.title === title);
export const rowsOf = card => new Map(card.rows);
