// The guided test windows, with Chromium's fake camera and microphone.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, render, fixture, withPausedClock } from './helpers.mjs';

const FAKE_DEVICES = '--use-fake-device-for-media-stream';
let ctx, file;
before(async () => {
  ctx = await launch([FAKE_DEVICES, '--use-fake-ui-for-media-stream', '--autoplay-policy=no-user-gesture-required'], { clock: true });
  file = render(fixture('full.json'), 'guided');
});
after(async () => { await ctx.close(); });

const start = (page, id) => page.click(`button[data-gt="${id}"][data-gt-act="start"]`);
const overlayCount = page => page.locator('.test-overlay').count();

test('the keyboard test marks physical keys, lists others, and closes on two quick Escapes', async () => {
  const { page, log } = await open(ctx, file);
  await start(page, 'teclado');
  assert.equal(await page.textContent('.test-overlay h2'), 'Aperte cada tecla');
  assert.equal(await page.textContent('.kb-count'), '0 teclas testadas');
  assert.deepEqual(await page.$$eval('.kb-row', rs => rs.map(r => r.children.length)), [14, 14, 14, 13, 14, 11]);
  assert.deepEqual(await page.$$eval('.kb-row:nth-child(4) .kb-key', ks => ks.map(k => k.textContent).slice(-3)), ['ç', '~', ']']);
  assert.equal(await page.textContent('.kb-key[data-code="IntlRo"]'), '/');

  await page.keyboard.press('q');
  assert.equal(await page.textContent('.kb-count'), '1 tecla testada');
  await page.keyboard.press('q');
  await page.keyboard.press('Digit1');
  await page.keyboard.press('Shift');
  // The search shortcut and other page handlers do not see the keys.
  await page.keyboard.press('Slash');
  assert.equal(await page.evaluate(() => document.activeElement.id), '');
  assert.equal(await page.textContent('.kb-count'), '4 teclas testadas');
  assert.deepEqual(await page.$$eval('.kb-key.on', ks => ks.map(k => k.dataset.code)), ['Digit1', 'KeyQ', 'ShiftLeft', 'Slash']);
  await page.keyboard.press('AudioVolumeMute');
  await page.keyboard.press('NumpadAdd');
  assert.equal(await page.textContent('.kb-others'), 'Outras teclas: AudioVolumeMute NumpadAdd');

  await withPausedClock(page, async () => {
    // A single Escape only marks the key.
    await page.keyboard.press('Escape');
    await page.clock.runFor(600);
    assert.equal(await overlayCount(page), 1);
    assert.equal(await page.locator('.kb-key.on[data-code="Escape"]').count(), 1);
    assert.equal(await page.textContent('.kb-count'), '7 teclas testadas');
    // 600 ms after the first: still open; a third 599 ms after that closes.
    await page.keyboard.press('Escape');
    assert.equal(await overlayCount(page), 1, 'Escapes 600 ms apart do not close');
    await page.clock.runFor(599);
    await page.keyboard.press('Escape');
    assert.equal(await overlayCount(page), 0, 'Escapes 599 ms apart close');
  });
  // Its key handler left with the window: "/" reaches the search again.
  await page.keyboard.press('Slash');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'search');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('the screen test cycles its colours by click and Space, and Escape closes it', async () => {
  const { page, log } = await open(ctx, file);
  await withPausedClock(page, async () => {
    await start(page, 'tela');
    const bg = () => page.$eval('.test-overlay', el => getComputedStyle(el).backgroundColor);
    const seen = [await bg()];
    for (let i = 0; i < 3; i++) { await page.mouse.click(300, 300); seen.push(await bg()); }
    for (let i = 0; i < 3; i++) { await page.keyboard.press('Space'); seen.push(await bg()); }
    assert.deepEqual(seen, ['rgb(255, 255, 255)', 'rgb(0, 0, 0)', 'rgb(255, 0, 0)', 'rgb(0, 255, 0)', 'rgb(0, 0, 255)',
      'rgb(128, 128, 128)', 'rgb(255, 255, 255)']);
    assert.equal(await page.textContent('.screen-hint'),
      'Clique ou aperte espaço para trocar a cor (branco, preto, vermelho, verde, azul e cinza). Esc fecha.');
    assert.equal(await page.locator('.screen-hint.gone').count(), 0);
    await page.clock.runFor(2499);
    assert.equal(await page.locator('.screen-hint.gone').count(), 0, 'still shown 2499 ms after opening');
    await page.clock.runFor(1);
    assert.equal(await page.locator('.screen-hint.gone').count(), 1, 'faded at 2500 ms');
  });
  await page.keyboard.press('Escape');
  assert.equal(await overlayCount(page), 0);
  assert.equal(await page.evaluate(() => document.fullscreenElement), null);
  // The Space handler went with the window.
  await page.keyboard.press('Space');
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('camera and microphone run on the fake devices, and closing stops their tracks', async () => {
  const { page, log } = await open(ctx, file);
  await start(page, 'camera');
  assert.equal(await page.textContent('.test-overlay h2'), 'Câmera');
  await page.waitForFunction(() => document.querySelector('video.cam').videoWidth > 0);
  assert.equal(await page.textContent('.test-hint'), 'Confira se a imagem aparece, está nítida e sem manchas. Nada é gravado.');
  await page.evaluate(() => { window.__tracks = document.querySelector('video.cam').srcObject.getTracks(); });
  // Opening another test closes this one first, stopping the camera.
  await page.evaluate(() => openTest('som'));
  assert.equal(await overlayCount(page), 1);
  assert.equal(await page.textContent('.test-overlay h2'), 'Alto-falantes');
  assert.deepEqual(await page.evaluate(() => window.__tracks.map(t => t.readyState)), ['ended']);
  await page.click('.test-close');

  await start(page, 'microfone');
  assert.equal(await page.textContent('.test-overlay h2'), 'Microfone');
  const rec = page.locator('.test-overlay button:not(.test-close)');
  assert.equal(await rec.textContent(), 'Gravar 3 segundos e ouvir');
  // The fake microphone plays a beep: the bar moves.
  await page.waitForFunction(() => parseFloat(document.querySelector('.mic-fill').style.width) > 5);
  await page.waitForFunction(() => !document.querySelector('.test-overlay button:not(.test-close)').disabled);
  await withPausedClock(page, async () => {
    await rec.click();
    assert.equal(await rec.textContent(), 'Gravando...');
    assert.equal(await rec.isDisabled(), true);
    await page.clock.runFor(2999);
    assert.equal(await rec.textContent(), 'Gravando...', 'still recording at 2999 ms');
    await page.clock.runFor(1);
    await page.waitForFunction(() => document.querySelector('.test-overlay button:not(.test-close)').textContent === 'Gravar de novo');
  });
  assert.equal(await rec.isDisabled(), false);
  assert.equal(await page.locator('.test-overlay audio').isVisible(), true);
  assert.match(await page.getAttribute('.test-overlay audio', 'src'), /^blob:/);
  await page.keyboard.press('Escape');
  assert.equal(await overlayCount(page), 0);

  // Closed in the very moment the recording reaches the player: the player
  // lets go of it before it is freed, or the browser refuses the player's
  // late fetch of a freed recording (an error in the console).
  await start(page, 'microfone');
  await page.waitForFunction(() => !document.querySelector('.test-overlay button:not(.test-close)').disabled);
  await page.evaluate(() => {
    const seen = new MutationObserver(() => { seen.disconnect(); document.querySelector('.test-close').click(); });
    seen.observe(document.querySelector('.test-overlay audio'), { attributes: true, attributeFilter: ['src'] });
  });
  await withPausedClock(page, async () => {
    await rec.click();
    await page.clock.runFor(3000);
    await page.waitForSelector('.test-overlay', { state: 'detached' });
  });
  // Whatever the player would still fetch comes within a few frames.
  await page.evaluate(() => new Promise(done => setTimeout(done, 300)));
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('refused, missing and unsupported camera access keep the window open with the reason', async () => {
  const noApi = () => { Object.defineProperty(Navigator.prototype, 'mediaDevices', { get: () => undefined, configurable: true }); };
  const cases = [
    ['permission refused', [FAKE_DEVICES, '--use-fake-ui-for-media-stream=deny'], null, 'Não deu para abrir: a permissão foi negada.'],
    ['no device', ['--use-fake-ui-for-media-stream'], null, 'Não deu para abrir: nenhum dispositivo encontrado.'],
    ['no media access at all', [], noApi,
      'Este navegador não dá acesso à câmera e ao microfone nesta página. Abra o relatório no Chrome, no Edge ou no Firefox.'],
  ];
  for (const [name, args, init, want] of cases) {
    const c = await launch(args);
    for (const id of ['camera', 'microfone']) {
      const { page, log } = await open(c, file, { init });
      await start(page, id);
      await page.waitForFunction(w => document.querySelector('.test-hint').textContent === w, want)
        .catch(async () => assert.fail(`${name}/${id}: ${await page.textContent('.test-hint')}`));
      assert.equal(await overlayCount(page), 1, name);
      if (id === 'microfone') assert.equal(await page.isDisabled('.test-overlay button:not(.test-close)'), true, name);
      assert.deepEqual(log.errors, [], name);
      await page.close();
    }
    await c.close();
  }
});

test('the speaker test plays its four tones through oscillator, gain and panner', async () => {
  // Records the audio graph's settings with their absolute times; the tones
  // themselves still play.
  const spy = () => {
    window.__tones = [];
    const P = AudioContext.prototype;
    const wrap = (param, log) => {
      for (const m of ['setValueAtTime', 'exponentialRampToValueAtTime']) {
        const orig = param[m].bind(param);
        param[m] = (v, at) => { log.push([m === 'setValueAtTime' ? 'set' : 'ramp', v, at]); return orig(v, at); };
      }
    };
    const osc = P.createOscillator, pan = P.createStereoPanner, gain = P.createGain;
    P.createOscillator = function () {
      const o = osc.call(this), t = { f: [], gain: [], pan: [] };
      window.__tones.push(t);
      wrap(o.frequency, t.f);
      const stop = o.stop.bind(o);
      o.stop = at => { t.stop = at; return stop(at); };
      return o;
    };
    const last = () => window.__tones[window.__tones.length - 1];
    P.createGain = function () { const g = gain.call(this); wrap(g.gain, last().gain); return g; };
    P.createStereoPanner = function () { const p = pan.call(this); wrap(p.pan, last().pan); return p; };
  };
  const { page, log } = await open(ctx, file, { init: spy });
  await start(page, 'som');
  assert.equal(await page.textContent('.test-overlay h2'), 'Alto-falantes');
  const buttons = page.locator('.snd-btns button');
  assert.deepEqual(await buttons.allTextContents(), ['Lado esquerdo', 'Lado direito', 'Os dois', 'Grave ao agudo']);
  for (let i = 0; i < 4; i++) await buttons.nth(i).click();
  // Times relative to each tone's start.
  const rel = t => {
    const t0 = t.f[0][2], r = ([k, v, at]) => [k, v, +(at - t0).toFixed(3)];
    return { f: t.f.map(r), gain: t.gain.map(r), pan: t.pan.map(r), stop: +(t.stop - t0).toFixed(3) };
  };
  const tones = (await page.evaluate(() => window.__tones)).map(rel);
  const env = d => [['set', 0.0001, 0], ['ramp', 0.3, 0.05], ['set', 0.3, +(d - 0.1).toFixed(3)], ['ramp', 0.0001, d]];
  assert.deepEqual(tones, [
    { f: [['set', 440, 0]], pan: [['set', -1, 0]], stop: 1.2, gain: env(1.2) },
    { f: [['set', 440, 0]], pan: [['set', 1, 0]], stop: 1.2, gain: env(1.2) },
    { f: [['set', 440, 0]], pan: [['set', 0, 0]], stop: 1.2, gain: env(1.2) },
    { f: [['set', 80, 0], ['ramp', 8000, 3]], pan: [['set', 0, 0]], stop: 3, gain: env(3) },
  ]);
  await page.keyboard.press('Escape');
  assert.equal(await overlayCount(page), 0);
  assert.deepEqual(log.errors, []);
  await page.close();

  const none = await open(ctx, file, { init: () => { delete window.AudioContext; delete window.webkitAudioContext; } });
  await start(none.page, 'som');
  assert.equal(await none.page.textContent('.test-hint'), 'Este navegador não toca sons gerados pela página.');
  await none.page.click('.snd-btns button >> nth=0');
  assert.deepEqual(none.log.errors, []);
  await none.page.close();
});
