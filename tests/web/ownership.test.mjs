import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, open, render, fixture, workDir } from './helpers.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const EXE = process.env.QUORVEX_EXE, WINE = process.env.QUORVEX_WINE_RUN;
const haveWindows = EXE && WINE && fs.existsSync(EXE) && fs.existsSync(WINE);
const ITEM = 'Vínculos do dono anterior';

// An ex-corporate notebook as the collector records it.
function corporate() {
  const r = fixture('full.json');
  Object.assign(r.ownership, {
    autopilot: { state: 'present', tenantDomain: 'contoso.onmicrosoft.com', tenantId: '', disabled: 0, source: 'registro A' },
    mdm: { state: 'present', source: 'registro B',
      enrollments: [{ provider: 'MS DM Server', upn: 'ana.souza@contoso.com', enrollmentState: 1, enrollmentType: 6, live: true }] },
    firmwarePasswords: { powerOn: 'unknown', admin: 'present', detail: 'SMBIOS: inicialização desconhecida, administrador ativada', source: 'SMBIOS' },
    bitlocker: { state: 'present', source: 'shell', volumes: [{ drive: 'C:', state: 'present', protection: 'ativado', code: 1 }] },
    assetTag: { state: 'present', value: 'PAT-0042', source: 'SMBIOS tipo 3' },
  });
  return r;
}

let ctx;
before(async () => { ctx = await launch(); });
after(async () => { await ctx.close(); });

// The card's rows as label → value.
async function cardRows(page, section) {
  const card = page.locator(`#sec-${section} .card:has(h3:text-is("${ITEM}"))`);
  return new Map(await card.locator('tr').evaluateAll(trs => trs.map(tr => [tr.cells[0].textContent, tr.cells[1].textContent])));
}

function clipboardSpy() {
  window.__copied = [];
  Object.defineProperty(navigator, 'clipboard', {
    value: { writeText: t => { window.__copied.push(t); return Promise.resolve(); } }, configurable: true,
  });
}

async function copiedLaudo(page) {
  await page.click('#laudo-copy');
  await page.waitForFunction(() => window.__copied.length > 0);
  return page.evaluate(() => window.__copied[window.__copied.length - 1]);
}

test('the card tells each fact in Sistema and in the purchase section, searchable and copyable', async () => {
  const { page, log } = await open(ctx, render(corporate(), 'own'), { init: clipboardSpy });
  for (const section of ['sistema', 'compra']) {
    const rows = await cardRows(page, section);
    assert.equal(rows.get('Autopilot'), 'registrado pela empresa contoso.onmicrosoft.com', section);
    assert.equal(rows.get('Gerenciamento (MDM)'), 'MS DM Server (ana.souza@contoso.com)', section);
    assert.equal(rows.get('Domínio'), 'não (grupo de trabalho WORKGROUP)', section);
    assert.equal(rows.get('Microsoft Entra ID'), 'não', section);
    assert.equal(rows.get('Senha da BIOS/UEFI'), 'inicialização: não verificado · administrador: sim', section);
    assert.equal(rows.get('Antifurto no firmware'), 'não encontrado', section);
    assert.equal(rows.get('BitLocker'), 'C: ativado', section);
    assert.equal(rows.get('Etiqueta de patrimônio'), 'PAT-0042', section);
    assert.equal(rows.get('Organização registrada'), 'nenhuma', section);
    const tag = page.locator(`#sec-${section} .card:has(h3:text-is("${ITEM}")) .tag`);
    assert.equal(await tag.textContent(), 'Problema', section);
    assert.match(await tag.getAttribute('class'), /bad/, section);
  }
  // In the purchase section the card follows the automatic checks.
  assert.deepEqual((await page.locator('#sec-compra .card-h').evaluateAll(hs => hs.map(h => h.firstChild.textContent))).slice(0, 2),
    ['Verificações automáticas', ITEM]);
  const check = page.locator('#sec-compra .check:has(.check-item:text-is("Vínculos do dono anterior"))');
  assert.equal(await check.locator('.badge').textContent(), 'Problema');

  await page.fill('#search', 'CONTOSO.onmicrosoft');
  await page.waitForFunction(() => search.lastQ === 'contoso.onmicrosoft');
  assert.equal(await page.locator('#sec-sistema tr:has(td:text-is("Autopilot"))').isVisible(), true);
  assert.equal(await page.locator('#sec-sistema tr:has(td:text-is("Domínio"))').isVisible(), false);
  await page.fill('#search', '');
  await page.waitForFunction(() => search.lastQ === '');

  await page.locator('#sec-sistema tr:has(td:text-is("Etiqueta de patrimônio")) button.copy').click();
  await page.waitForFunction(() => window.__copied.includes('PAT-0042'));

  // The laudo carries the check's line, never the enrolled user's e-mail.
  const laudo = await copiedLaudo(page);
  assert.match(laudo, /\n- \[Problema\] Vínculos do dono anterior: Autopilot da empresa contoso\.onmicrosoft\.com · gerenciado por MS DM Server · senha na BIOS \(administrador\) · BitLocker em C: · etiqueta de patrimônio na BIOS · não foi possível ler: senha de inicialização — Este computador ainda pertence à empresa contoso\.onmicrosoft\.com\./);
  assert.doesNotMatch(laudo, /ana\.souza|PAT-0042/);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('a report from a version that did not look shows no card and no check', async () => {
  const r = fixture('full.json');
  delete r.ownership;
  const { page, log } = await open(ctx, render(r, 'older'));
  assert.equal(await page.locator(`.card:has(h3:text-is("${ITEM}"))`).count(), 0);
  assert.equal(await page.locator('.check-item:text-is("Vínculos do dono anterior")').count(), 0);
  assert.deepEqual(log.errors, []);
  await page.close();
});

// The Windows program itself, under Wine, in a prefix whose registry holds an
// Autopilot registration and an enrollment (tests/e2e/ownership_wine.sh).
test('under Wine, planted Autopilot and enrollment keys reach the JSON, the page and the laudo',
  { skip: !haveWindows && 'no Windows build' }, async () => {
    const out = path.join(workDir, 'wine-ownership');
    execFileSync('sh', [path.join(here, '../e2e/ownership_wine.sh'), WINE, EXE, out, 'planted'],
      { stdio: 'pipe', timeout: 300000 });
    const json = JSON.parse(fs.readFileSync(path.join(out, 'r.json'), 'utf8'));
    assert.equal(json.ownership.autopilot.tenantDomain, 'contoso-e2e.onmicrosoft.com');
    const { page, log } = await open(ctx, path.join(out, 'r.html'), { init: clipboardSpy });
    const rows = await cardRows(page, 'sistema');
    assert.equal(rows.get('Autopilot'), 'registrado pela empresa contoso-e2e.onmicrosoft.com');
    assert.equal(rows.get('Gerenciamento (MDM)'), 'MS DM Server (ana.souza@contoso-e2e.com)');
    assert.equal(rows.get('Microsoft Entra ID'), 'não verificado');
    const check = page.locator('#sec-compra .check:has(.check-item:text-is("Vínculos do dono anterior"))');
    assert.equal(await check.locator('.badge').textContent(), 'Problema');
    assert.match(await check.locator('.check-found').textContent(), /^Autopilot da empresa contoso-e2e\.onmicrosoft\.com · gerenciado por MS DM Server/);
    const laudo = await copiedLaudo(page);
    assert.match(laudo, /\n- \[Problema\] Vínculos do dono anterior: Autopilot da empresa contoso-e2e\.onmicrosoft\.com/);
    assert.doesNotMatch(laudo, /ana\.souza/);
    assert.deepEqual(log.errors, []);
    await page.close();
  });
