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
const withoutStamp = html => html.replace(/Gerado em \d\d\/\d\d\/\d{4} \d\d:\d\d/, 'Gerado em <hora>');

test('the Windows program writes the same page as the native one', { skip: !haveWindows && 'no Windows build' }, () => {
  const native = render(fixture('full.json'), 'native');
  const json = native.replace(/\.html$/, '.json');
  const out = path.join(workDir, 'windows.html');
  execFileSync(WINE, [EXE, '-render', winPath(json), '-o', winPath(out), '-no-open'], { stdio: 'pipe', timeout: 300000 });
  assert.equal(withoutStamp(fs.readFileSync(out, 'utf8')), withoutStamp(fs.readFileSync(native, 'utf8')));
});
