// Texts that would run script if a page ever parsed a report text as markup;
// every one that runs bumps window.__pwned.
export const PAYLOADS = [
  '<img src=x onerror="window.__pwned=(window.__pwned||0)+1">',
  '</script><script>window.__pwned=(window.__pwned||0)+1</script>',
  '"\'><svg onload="window.__pwned=(window.__pwned||0)+1"></svg>',
  '</title><style>*{display:none}</style><iframe src="javascript:parent.__pwned=1">',
  '<!-- <a href="javascript:window.__pwned=1">x</a>',
];

// Every text of the report, at any depth, replaced by one of the payloads.
export function poison(v, n = { i: 0 }) {
  if (typeof v === 'string') return PAYLOADS[n.i++ % PAYLOADS.length];
  if (Array.isArray(v)) return v.map(x => poison(x, n));
  if (v && typeof v === 'object') return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, poison(x, n)]));
  return v;
}
