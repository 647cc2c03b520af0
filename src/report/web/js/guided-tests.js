// ---- Guided test windows -------------------------------------------------------------
// One window at a time covers the page. Whatever a test starts (camera and
// microphone tracks, key handlers, animation, audio) registers its clean-up,
// and closing runs them all.

const overlay = { el: null, cleanups: [], back: null };

function closeTest() {
  if (!overlay.el) return;
  const jobs = overlay.cleanups;
  overlay.cleanups = [];
  for (const fn of jobs) {
    try { fn(); } catch (e) { /* the others still run */ }
  }
  try {
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  } catch (e) { /* not in full screen after all */ }
  overlay.el.remove();
  overlay.el = null;
  setPageInert(false);
  // Back to the button that opened the window.
  if (overlay.back && overlay.back.isConnected) overlay.back.focus();
  overlay.back = null;
}

function onClose(fn) { overlay.cleanups.push(fn); }

// While a test window is open, the page under it takes neither focus nor
// clicks, so that Tab stays inside the window.
function setPageInert(on) {
  for (const id of ['sidebar', 'main']) {
    const el = document.getElementById(id);
    if (el) el.inert = on;
  }
}

function listen(target, type, fn, capture) {
  target.addEventListener(type, fn, capture);
  onClose(() => target.removeEventListener(type, fn, capture));
}

function openTest(id) {
  const run = TEST_WINDOWS[id];
  if (!run) return;
  closeTest();
  const box = h('div', { cls: 'test-box' });
  const test = GUIDED_TESTS.find(t => t.id === id);
  const el = h('div', { cls: 'test-overlay', role: 'dialog', 'aria-modal': 'true', 'aria-label': test ? test.name : null,
    tabindex: '-1', 'data-test': id },
    h('button', { type: 'button', cls: 'btn test-close' }, 'Fechar (Esc)'), box);
  el.firstChild.addEventListener('click', closeTest);
  overlay.back = document.activeElement;
  overlay.el = el;
  document.body.append(el);
  setPageInert(true);
  // Keys go to the window, not to the button under it that opened it.
  el.focus();
  if (id !== 'teclado') {
    listen(document, 'keydown', ev => {
      if (ev.key === 'Escape') { ev.preventDefault(); closeTest(); }
    }, true);
  }
  run(box, el);
}

// Camera or microphone stream; null after writing the failure into the hint.
async function media(constraints, hint) {
  const md = navigator.mediaDevices;
  if (!md || !md.getUserMedia) {
    hint.textContent = 'Este navegador não dá acesso à câmera e ao microfone nesta página. Abra o relatório no Chrome, no Edge ou no Firefox.';
    return null;
  }
  const mine = overlay.el;
  try {
    const stream = await md.getUserMedia(constraints);
    const stop = () => stream.getTracks().forEach(t => t.stop());
    // The window may have closed while the browser asked.
    if (overlay.el !== mine) { stop(); return null; }
    onClose(stop);
    return stream;
  } catch (e) {
    const name = e && e.name;
    const why = name === 'NotAllowedError' || name === 'SecurityError' ? 'a permissão foi negada.'
      : name === 'NotFoundError' || name === 'OverconstrainedError' ? 'nenhum dispositivo encontrado.'
        : str(e && e.message) || String(e);
    hint.textContent = 'Não deu para abrir: ' + why;
    return null;
  }
}

const SCREEN_COLOURS = ['#ffffff', '#000000', '#ff0000', '#00ff00', '#0000ff', '#808080'];

function testScreen(box, el) {
  el.classList.add('screen');
  let i = 0;
  el.style.background = SCREEN_COLOURS[0];
  const next = () => { i = (i + 1) % SCREEN_COLOURS.length; el.style.background = SCREEN_COLOURS[i]; };
  const band = h('div', { cls: 'screen-hint' },
    'Clique ou aperte espaço para trocar a cor (branco, preto, vermelho, verde, azul e cinza). Esc fecha.');
  box.append(band);
  const fade = setTimeout(() => band.classList.add('gone'), 2500);
  onClose(() => clearTimeout(fade));
  el.addEventListener('click', ev => { if (!ev.target.closest('.test-close')) next(); });
  listen(document, 'keydown', ev => {
    if (ev.code === 'Space' || ev.key === ' ') { ev.preventDefault(); next(); }
  }, true);
  try {
    const p = el.requestFullscreen && el.requestFullscreen();
    if (p && p.catch) p.catch(() => {});
  } catch (e) { /* full screen refused: the colours still fill the window */ }
}

const KEY_ROWS = [
  ['Escape', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12', 'Delete'],
  ['Backquote', 'Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7', 'Digit8', 'Digit9', 'Digit0', 'Minus', 'Equal', 'Backspace'],
  ['Tab', 'KeyQ', 'KeyW', 'KeyE', 'KeyR', 'KeyT', 'KeyY', 'KeyU', 'KeyI', 'KeyO', 'KeyP', 'BracketLeft', 'BracketRight', 'Enter'],
  ['CapsLock', 'KeyA', 'KeyS', 'KeyD', 'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK', 'KeyL', 'Semicolon', 'Quote', 'Backslash'],
  ['ShiftLeft', 'IntlBackslash', 'KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB', 'KeyN', 'KeyM', 'Comma', 'Period', 'Slash', 'IntlRo', 'ShiftRight'],
  ['ControlLeft', 'MetaLeft', 'AltLeft', 'Space', 'AltRight', 'ContextMenu', 'ControlRight', 'ArrowLeft', 'ArrowUp', 'ArrowDown', 'ArrowRight'],
];
// The Brazilian ABNT2 arrangement of the character keys.
const KEY_LABELS = {
  Escape: 'Esc', Backquote: "'", Minus: '-', Equal: '=', Backspace: '⌫', Tab: 'Tab', BracketLeft: '´', BracketRight: '[',
  Enter: 'Enter', CapsLock: 'Caps', Semicolon: 'ç', Quote: '~', Backslash: ']', ShiftLeft: 'Shift', IntlBackslash: '\\',
  Comma: ',', Period: '.', Slash: ';', IntlRo: '/', ShiftRight: 'Shift', ControlLeft: 'Ctrl', MetaLeft: 'Win', AltLeft: 'Alt',
  Space: 'Espaço', AltRight: 'AltGr', ContextMenu: 'Menu', ControlRight: 'Ctrl', ArrowLeft: '←', ArrowUp: '↑',
  ArrowDown: '↓', ArrowRight: '→', Delete: 'Del',
};
const KEY_WIDE = { Backspace: 'w2', Tab: 'w2', Enter: 'w2', CapsLock: 'w2', ShiftLeft: 'w2', ControlLeft: 'w2', ShiftRight: 'w3', Space: 'w4' };

function keyLabel(code) { return hasOwn(KEY_LABELS, code) ? KEY_LABELS[code] : code.replace(/^(Key|Digit)/, ''); }

// Keys whose label is a symbol are drawn; the label stays as text for screen
// readers.
const KEY_ICONS = { Backspace: 'backspace', ArrowLeft: 'left', ArrowUp: 'upArrow', ArrowDown: 'downArrow', ArrowRight: 'right' };
function keyCap(code) {
  if (!hasOwn(KEY_ICONS, code)) return keyLabel(code);
  return [icon(KEY_ICONS[code]), h('span', { cls: 'vh' }, keyLabel(code))];
}

function testKeyboard(box) {
  const caps = new Map();
  const rows = KEY_ROWS.map(r => h('div', { cls: 'kb-row' }, r.map(code => {
    const cap = h('span', { cls: 'kb-key' + (KEY_WIDE[code] ? ' ' + KEY_WIDE[code] : ''), 'data-code': code }, keyCap(code));
    caps.set(code, cap);
    return cap;
  })));
  const counter = h('p', { cls: 'kb-count' }, '0 teclas testadas');
  const others = h('p', { cls: 'kb-others' });
  box.append(h('h2', null, 'Aperte cada tecla'), counter, h('div', { cls: 'kb' }, rows), others,
    h('p', { cls: 'test-hint' }, 'Esc duas vezes seguidas fecha. Teclas de função do notebook (Fn, brilho, volume) nem sempre chegam ao navegador.'));
  const seen = new Set(), extra = [];
  let lastEsc = -Infinity;
  listen(window, 'keydown', ev => {
    ev.preventDefault();
    ev.stopImmediatePropagation();
    const code = ev.code || ev.key;
    if (!code) return;
    if (code === 'Escape' && !ev.repeat) {
      const now = performance.now();
      if (now - lastEsc < 600) { closeTest(); return; }
      lastEsc = now;
    }
    if (seen.has(code)) return;
    seen.add(code);
    const cap = caps.get(code);
    if (cap) cap.classList.add('on');
    else {
      extra.push(keyLabel(code));
      others.textContent = 'Outras teclas: ' + extra.join(' ');
    }
    counter.textContent = seen.size + (seen.size === 1 ? ' tecla testada' : ' teclas testadas');
  }, true);
}

function testCamera(box) {
  const video = h('video', { cls: 'cam', autoplay: true, playsinline: true, muted: true });
  video.muted = true;
  const hint = h('p', { cls: 'test-hint' }, 'Confira se a imagem aparece, está nítida e sem manchas. Nada é gravado.');
  box.append(h('h2', null, 'Câmera'), video, hint);
  media({ video: true }, hint).then(stream => {
    if (!stream) return;
    video.srcObject = stream;
    const p = video.play();
    if (p && p.catch) p.catch(() => {});
  });
}

function testMicrophone(box) {
  const fill = h('span', { cls: 'mic-fill' });
  const hint = h('p', { cls: 'test-hint' }, 'Fale perto do computador: a barra deve se mexer.');
  const rec = h('button', { type: 'button', cls: 'btn', disabled: true }, 'Gravar 3 segundos e ouvir');
  const player = h('audio', { controls: true, hidden: true });
  box.append(h('h2', null, 'Microfone'), h('div', { cls: 'mic-bar' }, fill), hint, rec, player);
  media({ audio: true }, hint).then(stream => {
    if (!stream) return;
    const AC = window.AudioContext || window.webkitAudioContext;
    if (AC) {
      const ac = new AC();
      onClose(() => ac.close());
      const analyser = ac.createAnalyser();
      ac.createMediaStreamSource(stream).connect(analyser);
      const buf = new Uint8Array(analyser.fftSize);
      let frame = 0;
      const draw = () => {
        analyser.getByteTimeDomainData(buf);
        let m = 0;
        for (const v of buf) m = Math.max(m, Math.abs(v - 128));
        fill.style.width = Math.min(100, m / 128 * 180) + '%';
        frame = requestAnimationFrame(draw);
      };
      frame = requestAnimationFrame(draw);
      onClose(() => cancelAnimationFrame(frame));
    }
    if (!window.MediaRecorder) return;
    let url = '';
    // The player lets go of the recording before it is freed: a player still
    // fetching a freed recording is refused by the browser.
    const release = old => {
      if (player.getAttribute('src') === old) { player.pause(); player.removeAttribute('src'); player.load(); }
      if (old) URL.revokeObjectURL(old);
    };
    onClose(() => release(url));
    rec.disabled = false;
    rec.addEventListener('click', () => {
      const recorder = new MediaRecorder(stream);
      const chunks = [];
      recorder.ondataavailable = ev => { if (ev.data && ev.data.size) chunks.push(ev.data); };
      recorder.onstop = () => {
        const old = url;
        url = URL.createObjectURL(new Blob(chunks, { type: recorder.mimeType || 'audio/webm' }));
        player.src = url;
        release(old);
        player.hidden = false;
        const p = player.play();
        if (p && p.catch) p.catch(() => {});
        rec.disabled = false;
        rec.textContent = 'Gravar de novo';
      };
      rec.disabled = true;
      rec.textContent = 'Gravando...';
      recorder.start();
      const timer = setTimeout(() => recorder.state !== 'inactive' && recorder.stop(), 3000);
      onClose(() => { clearTimeout(timer); recorder.onstop = null; if (recorder.state !== 'inactive') recorder.stop(); });
    });
  });
}

// One tone through oscillator, gain and (when there is one) a stereo panner.
function playTone(ac, pan, sweep) {
  const t = ac.currentTime, dur = sweep ? 3 : 1.2;
  const osc = ac.createOscillator(), gain = ac.createGain();
  osc.frequency.setValueAtTime(sweep ? 80 : 440, t);
  if (sweep) osc.frequency.exponentialRampToValueAtTime(8000, t + dur);
  gain.gain.setValueAtTime(0.0001, t);
  gain.gain.exponentialRampToValueAtTime(0.3, t + 0.05);
  gain.gain.setValueAtTime(0.3, t + dur - 0.1);
  gain.gain.exponentialRampToValueAtTime(0.0001, t + dur);
  osc.connect(gain);
  if (ac.createStereoPanner) {
    const p = ac.createStereoPanner();
    p.pan.setValueAtTime(pan, t);
    gain.connect(p);
    p.connect(ac.destination);
  } else gain.connect(ac.destination);
  osc.start(t);
  osc.stop(t + dur);
}

function testSpeakers(box) {
  const hint = h('p', { cls: 'test-hint' }, 'Use um volume médio. O som deve sair limpo, sem chiado, e só do lado escolhido.');
  const choices = [['Lado esquerdo', -1, false], ['Lado direito', 1, false], ['Os dois', 0, false], ['Grave ao agudo', 0, true]];
  const btns = h('div', { cls: 'snd-btns' }, choices.map(([label, pan, sweep]) =>
    h('button', { type: 'button', cls: 'btn', 'data-pan': pan, 'data-sweep': sweep ? '1' : null }, label)));
  box.append(h('h2', null, 'Alto-falantes'), btns, hint);
  const AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) {
    hint.textContent = 'Este navegador não toca sons gerados pela página.';
    return;
  }
  let ac = null;
  btns.addEventListener('click', ev => {
    const b = ev.target.closest('button');
    if (!b) return;
    // Made on the first press: browsers start audio only after a gesture.
    if (!ac) { ac = new AC(); onClose(() => ac.close()); }
    if (ac.state === 'suspended') ac.resume();
    playTone(ac, Number(b.dataset.pan), !!b.dataset.sweep);
  });
}

const TEST_WINDOWS = { tela: testScreen, teclado: testKeyboard, camera: testCamera, microfone: testMicrophone, som: testSpeakers };
