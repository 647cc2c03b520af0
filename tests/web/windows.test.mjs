import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { render, fixture, workDir } from './helpers.mjs';

const EXE = process.env.QUORVEX_EXE, WINE = process.env.QUORVEX_WINE_RUN;
const haveWindows = EXE && WINE && fs.existsSync(EXE) && fs.existsSync(WINE);

// Wine sees the Linux root as drive Z:.
const winPath = p => 'Z:' + p.replaceAll('/', '\\');
// The generation time and the notes key, new for every page, left out.
const KEY = /(<script id="notes-key" type="application\/json">)"[0-9a-f]{64}"(<\/script>)/;
const withoutStamp = html => html.replace(/Gerado em \d\d\/\d\d\/\d{4} \d\d:\d\d/, 'Gerado em <hora>').replace(KEY, '$1<chave>$2');

// Same bytes, so the same policy hashes: what holds for the native page in
// the browser holds for this one.
test('the Windows program writes the same page as the native one, with a key of its own', { skip: !haveWindows && 'no Windows build' }, () => {
  const native = render(fixture('full.json'), 'native');
  const json = native.replace(/\.html$/, '.json');
  const out = path.join(workDir, 'windows.html');
  execFileSync(WINE, [EXE, '-render', winPath(json), '-o', winPath(out), '-no-open'], { stdio: 'pipe', timeout: 300000 });
  const win = fs.readFileSync(out, 'utf8'), nat = fs.readFileSync(native, 'utf8');
  assert.match(win, KEY);
  assert.notEqual(win.match(KEY)[0], nat.match(KEY)[0]);
  assert.equal(withoutStamp(win), withoutStamp(nat));
});
