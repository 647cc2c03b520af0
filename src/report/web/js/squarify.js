// ---- Squarified layout ------------------------------------------------------------
// Pure: no DOM, so that it also runs under Node for its unit tests.

// The worst aspect ratio of a row of areas (sum s, largest mx, smallest mn)
// laid along a side of the given length.
function worstRatio(s, mx, mn, side) {
  const s2 = s * s, side2 = side * side;
  return Math.max(side2 * mx / s2, s2 / (side2 * mn));
}

// items: records with a numeric value, sorted largest first. Returns one
// rectangle { item, x, y, w, h } per item whose area is not zero, in order.
function squarify(items, x, y, w, h) {
  const out = [];
  let total = 0;
  for (const it of items) total += Math.max(0, Number(it.value) || 0);
  if (!(total > 0) || !(w > 0) || !(h > 0)) return out;
  const scale = w * h / total;
  const cells = [];
  for (const it of items) {
    const area = Math.max(0, Number(it.value) || 0) * scale;
    if (area > 0) cells.push({ item: it, area });
  }
  let i = 0;
  while (i < cells.length) {
    const side = Math.min(w, h);
    let s = cells[i].area, mx = s, mn = s, end = i + 1;
    while (end < cells.length) {
      const a = cells[end].area;
      const s2 = s + a, mx2 = Math.max(mx, a), mn2 = Math.min(mn, a);
      if (worstRatio(s2, mx2, mn2, side) > worstRatio(s, mx, mn, side)) break;
      s = s2; mx = mx2; mn = mn2; end++;
    }
    if (w >= h) {
      const cw = s / h;
      let top = y;
      for (let k = i; k < end; k++) {
        const ch = cells[k].area / cw;
        out.push({ item: cells[k].item, x, y: top, w: cw, h: ch });
        top += ch;
      }
      x += cw;
      w -= cw;
    } else {
      const rh = s / w;
      let left = x;
      for (let k = i; k < end; k++) {
        const rw = cells[k].area / rh;
        out.push({ item: cells[k].item, x: left, y, w: rw, h: rh });
        left += rw;
      }
      y += rh;
      h -= rh;
    }
    i = end;
  }
  return out;
}
