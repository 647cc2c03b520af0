// ---- Temperature test: result cards and chart ------------------------------------
// Shown in "CPU" and in the purchase section.

const STRESS_NOT_DONE = 'Não foi feito nesta auditoria. Para fazer, rode o quorvex de novo e escolha "Vou comprar este computador" ' +
  '(ou use quorvex -temperatura). O processador fica 1 minuto em carga total, medindo temperatura e frequência.';

function ghz(m) { return num(m) === 0 ? '' : nf2.format(num(m) / 1000) + ' GHz'; }
function degrees(c) { return num(c) === 0 ? '' : nf1.format(num(c)) + ' °C'; }

// The temperature test ran to a verdict.
function stressRan(st) { return isEmpty(st.status) && !isEmpty(st.verdict); }

function stressCards(R) {
  const st = obj(R.stress);
  if (!stressRan(st)) {
    const own = !isEmpty(st.status) && st.status !== 'não solicitado';
    return [notice('Teste de temperatura', own ? st.status : STRESS_NOT_DONE)];
  }
  const secs = num(st.seconds);
  const span = secs >= 59 && secs <= 61 ? '1 minuto' : nf1.format(secs) + ' s';
  const base = num(obj(R.cpu).baseMHz);
  const findings = arr(st.findings).map(str);
  const sources = [isEmpty(st.tempSource) ? '' : 'temperatura: ' + st.tempSource,
    isEmpty(st.freqSource) ? '' : 'frequência: ' + st.freqSource].filter(Boolean).join(' · ');
  return [
    { kind: 'html', title: 'Teste de temperatura — ' + span + ' em carga total', html: stressChart(st) },
    kv('Resultado do teste de temperatura', [
      row('Resultado', st.verdict),
      row('Temperatura parado', degrees(st.idleTempC)),
      row('Temperatura máxima em carga', num(st.maxTempC) === 0 ? st.tempStatus : degrees(st.maxTempC)),
      row('Temperatura no fim', degrees(st.endTempC)),
      row('Frequência parado', ghz(st.idleMHz)),
      row('Frequência máxima em carga', ghz(st.peakMHz)),
      row('Frequência nos últimos 15 s', ghz(st.endMHz) + (ghz(st.endMHz) && base ? ' (base ' + ghz(base) + ')' : '')),
      row('Carga', nf1.format(secs) + ' s com ' + num(st.threads) + ' threads em uso total'),
      ...findings.map((f, i) => row(i === 0 ? 'O que o teste mostrou' : '', f)),
      row('Origem', sources, { small: true }),
    ], { tag: st.verdict, tagCls: tagClsOf(str(st.level)) }),
  ];
}

// ---- Chart ---------------------------------------------------------------------

const SVG_NS = 'http://www.w3.org/2000/svg';
function svg(tag, attrs, text) {
  const el = document.createElementNS(SVG_NS, tag);
  for (const k in attrs) el.setAttribute(k, String(attrs[k]));
  if (text !== undefined) el.textContent = text;
  return el;
}

// Plot area of the 600 × 210 canvas.
const CH = { w: 600, h: 210, left: 40, right: 46, top: 12, bottom: 26 };
CH.pw = CH.w - CH.left - CH.right;
CH.ph = CH.h - CH.top - CH.bottom;
const CH_TEMP_MIN = 20, CH_TEMP_SPAN = 85;

// The temperature and frequency of the test over time as an inline SVG with
// its legend; null when there are fewer than two samples to draw.
function stressChart(st) {
  const samples = arr(obj(st).samples).map(obj)
    .map(s => ({ t: Number(s.t), c: num(s.c), mhz: num(s.mhz) }))
    .filter(s => Number.isFinite(s.t));
  if (samples.length < 2) return null;
  const t0 = samples[0].t, t1 = samples[samples.length - 1].t;
  const fTop = samples.reduce((m, s) => Math.max(m, s.mhz), 1000);
  const fMax = 1.1 * fTop;
  const x = t => CH.left + (t - t0) / (t1 - t0 || 1) * CH.pw;
  const yT = c => CH.top + (1 - (c - CH_TEMP_MIN) / CH_TEMP_SPAN) * CH.ph;
  const yF = f => CH.top + (1 - f / fMax) * CH.ph;
  const hasTemp = samples.some(s => s.c > 0), hasFreq = samples.some(s => s.mhz > 0);
  const r = (v) => Math.round(v * 10) / 10;

  const chart = svg('svg', { viewBox: `0 0 ${CH.w} ${CH.h}`, role: 'img', 'aria-label': 'Temperatura e frequência durante o teste', class: 'chart' });
  const right = CH.left + CH.pw, bottom = CH.top + CH.ph;
  chart.append(svg('rect', { x: CH.left, y: CH.top, width: CH.pw, height: CH.ph, class: 'ch-frame' }));
  for (const c of [40, 60, 80, 100]) {
    chart.append(svg('line', { x1: CH.left, x2: right, y1: r(yT(c)), y2: r(yT(c)), class: 'ch-grid' }));
    if (hasTemp) chart.append(svg('text', { x: CH.left - 6, y: r(yT(c)) + 4, 'text-anchor': 'end', class: 'ch-lbl' }, c + ' °C'));
  }
  if (hasFreq) {
    for (const part of [0.25, 0.5, 0.75, 1]) {
      const f = part * fTop;
      chart.append(svg('text', { x: right + 6, y: r(yF(f)) + 4, class: 'ch-lbl' }, nf1.format(f / 1000) + ' GHz'));
    }
  }
  if (t0 < 0) {
    const x0 = r(x(0));
    chart.append(svg('line', { x1: x0, x2: x0, y1: CH.top, y2: bottom, class: 'ch-start' }));
    chart.append(svg('text', { x: x0 + 4, y: CH.top + 11, class: 'ch-lbl' }, 'início da carga'));
  }
  for (const t of [0, 15, 30, 45, 60, 90, 120]) {
    if (t > t1 || t < t0) continue;
    chart.append(svg('text', { x: r(x(t)), y: bottom + 16, 'text-anchor': 'middle', class: 'ch-lbl' }, t + ' s'));
  }
  const line = (pts, cls) => {
    if (pts.length < 2) return;
    chart.append(svg('polyline', { points: pts.map(p => r(p[0]) + ',' + r(p[1])).join(' '), class: cls }));
  };
  line(samples.filter(s => s.c > 0).map(s => [x(s.t), yT(s.c)]), 'ch-temp');
  line(samples.filter(s => s.mhz > 0).map(s => [x(s.t), yF(s.mhz)]), 'ch-freq');

  const legend = h('div', { cls: 'ch-legend' },
    hasTemp ? h('span', null, h('i', { cls: 'sw temp' }), 'temperatura do processador') : null,
    hasFreq ? h('span', null, h('i', { cls: 'sw freq' }), 'frequência média') : null);
  const desc = h('p', { cls: 'vh', id: 'ch-desc-' + (++chartCount) }, chartFigures(st, samples));
  chart.setAttribute('aria-describedby', desc.id);
  // On a phone the chart scrolls sideways; the box takes focus so that it
  // can be scrolled from the keyboard too.
  return h('div', { cls: 'ch-wrap', tabindex: '0', role: 'group', 'aria-label': 'Gráfico do teste de temperatura' }, chart, desc, legend);
}

let chartCount = 0;

// The chart in words for screen readers: the figures a sighted reader takes
// from it. The test's own figures come first; where one is missing, the
// samples stand in (first, highest and last reading).
function chartFigures(st, samples) {
  const pick = (own, key, fmt) => {
    const vals = samples.map(s => s[key]).filter(v => v > 0);
    const alt = [vals[0], vals.length ? Math.max(...vals) : 0, vals[vals.length - 1]];
    return own.map((v, k) => fmt(num(v) || num(alt[k])));
  };
  const say = (name, [rest, peak, end], endWords) => {
    const parts = [rest && rest + ' parado', peak && peak + ' no pico', end && end + endWords].filter(Boolean);
    return name + ': ' + (parts.length ? parts.join(', ') : 'sem leituras') + '.';
  };
  return [
    say('Temperatura do processador', pick([st.idleTempC, st.maxTempC, st.endTempC], 'c', degrees), ' no fim'),
    say('Frequência média', pick([st.idleMHz, st.peakMHz, st.endMHz], 'mhz', ghz), ' nos últimos 15 s'),
  ].join(' ');
}
