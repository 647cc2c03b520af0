// Shared by the browser tests: pages are written by the program itself
// (quorvex -render), then opened from disk in headless Chromium.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const DATA = path.resolve(here, '../data/report');
const BIN = process.env.QUORVEX_NATIVE_BIN;
if (!BIN) throw new Error('QUORVEX_NATIVE_BIN must name the native quorvex program');
const CHROMIUM = process.env.QUORVEX_CHROMIUM || '/usr/bin/chromium';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvex-web-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));
export const workDir = work;

export function fixture(name) {
  return JSON.parse(fs.readFileSync(path.join(DATA, name), 'utf8'));
}

let serial = 0;
// Writes the report as JSON and has the program render it; returns the page's path.
export function render(report, name = 'r') {
  const base = path.join(work, `${name}-${++serial}`);
  fs.writeFileSync(base + '.json', typeof report === 'string' ? report : JSON.stringify(report));
  execFileSync(BIN, ['-render', base + '.json', '-o', base + '.html', '-no-open'], { stdio: 'pipe' });
  return base + '.html';
}

// The text between an element's opening tag and the next closing script tag.
function replaceElement(html, open, text) {
  const a = html.indexOf(open) + open.length;
  const b = html.indexOf('</script>', a);
  return html.slice(0, a) + text + html.slice(b);
}

// A copy of a program-written page whose data element holds other JSON text,
// for data the program itself would never write (older or partial reports).
// Like a page the program wrote, it gets a notes key of its own unless one is
// given (a hex text, or null for a page without one).
export function withData(htmlFile, jsonText, name = 'd', { key = crypto.randomBytes(32).toString('hex') } = {}) {
  let html = fs.readFileSync(htmlFile, 'utf8');
  html = replaceElement(html, '<script id="report-data" type="application/json">', jsonText);
  html = replaceElement(html, '<script id="notes-key" type="application/json">', JSON.stringify(key));
  const out = path.join(work, `${name}-${++serial}.html`);
  fs.writeFileSync(out, html);
  return out;
}

// The moment the pages of a context with the clock start at (see launch).
const CLOCK_START = new Date('2026-12-16T21:05:00-03:00');

// extraArgs: further Chromium switches (fake camera and microphone, for
// example). Every context runs in São Paulo's time zone with Brazilian
// Portuguese formats, so a date the page prints is one known text. With
// clock, its pages run on Playwright's clock from CLOCK_START, at the pace of
// the wall clock until a test stops it (withPausedClock).
export async function launch(extraArgs = [], { clock = false } = {}) {
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const ctx = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    acceptDownloads: true,
    timezoneId: 'America/Sao_Paulo',
    locale: 'pt-BR',
    viewport: { width: 1280, height: 900 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...extraArgs],
  });
  if (clock) await ctx.clock.install({ time: CLOCK_START });
  return ctx;
}

// Stops the clock of every page of the context, so that the page's timers
// fire only when the test moves time on (page.clock.runFor). The clock keeps
// running while this call travels to the browser, so it stops a minute ahead
// of the time just read: a timer due within that minute fires once on the way.
// Run the test's steps through this so that the clock runs again afterwards,
// even when a step fails.
export async function withPausedClock(page, steps) {
  await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 60_000);
  try {
    return await steps();
  } finally {
    await page.clock.resume();
  }
}

// Reports every breach of the page's Content-Security-Policy as a console error.
export function watchPolicy() {
  document.addEventListener('securitypolicyviolation', e =>
    console.error(`securitypolicyviolation: ${e.violatedDirective} ${e.blockedURI} ${e.sample}`));
}

// Opens a page file and records what a test checks afterwards: uncaught
// errors, console errors (breaches of the page's policy among them), dialogs
// and every request the page made.
export async function open(ctx, file, { init, initArg, hash = '' } = {}) {
  const page = await ctx.newPage();
  const log = { errors: [], dialogs: [], requests: [] };
  page.on('pageerror', e => log.errors.push(String(e.message || e)));
  page.on('console', m => { if (m.type() === 'error') log.errors.push(m.text()); });
  await page.addInitScript(watchPolicy);
  page.on('request', r => log.requests.push(r.url()));
  page.on('dialog', d => { log.dialogs.push({ type: d.type(), message: d.message(), value: d.defaultValue() }); d.dismiss().catch(() => {}); });
  if (init) await page.addInitScript(init, initArg);
  const url = pathToFileURL(file).href;
  await page.goto(url + hash);
  return { page, log, url };
}

export const SECTION_ORDER = ['resumo', 'windows11', 'upgrades', 'sistema', 'cpu', 'memoria', 'armazenamento', 'pastas',
  'placa-mae', 'gpu', 'rede', 'instalados', 'usuarios', 'perifericos', 'compra', 'diagnostico'];
export const SECTION_TITLES = {
  resumo: 'Resumo', windows11: 'Windows 11', upgrades: 'Upgrades', sistema: 'Sistema', cpu: 'CPU', memoria: 'Memória RAM',
  armazenamento: 'Armazenamento', pastas: 'Espaço em disco', 'placa-mae': 'Placa-mãe / BIOS', gpu: 'GPU', rede: 'Rede',
  instalados: 'Programas instalados', usuarios: 'Usuários', perifericos: 'Periféricos', compra: 'Comprar usado',
  diagnostico: 'Diagnóstico',
};

// The report with n installed programs and m notes, for size and speed checks.
export function largeReport(programs, notes) {
  const r = fixture('full.json');
  r.software.programs = Array.from({ length: programs }, (_, i) => ({
    name: `Programa de teste ${i} ${i % 7 === 0 ? 'Editor de Imagens' : 'Utilitário'}`, version: `${i % 13}.${i % 100}.${i}`,
    publisher: `Editora Número ${i % 50} Ltda.`, installDate: `2025-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')}`,
    sizeBytes: 1000 * (i + 1) * 977, scope: i % 2 ? 'todos' : 'usuário atual',
  }));
  r.notes = Array.from({ length: notes }, (_, i) => `Aviso número ${i}: coletor ${i % 19} demorou mais que o esperado (ação não concluída)`);
  return r;
}
