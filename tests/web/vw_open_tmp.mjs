import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { serveSite } from '/work/wt/viewer/scripts/lib/serve.mjs';
const site = await serveSite('/tmp/vw_site', 0);
const browser = await chromium.launch({ executablePath: execFileSync('sh', ['-c', 'command -v chromium']).toString().trim() });
const base = `http://127.0.0.1:${site.server.address().port}/index.html`;
for (const q of process.argv.slice(2)) {
  const page = await browser.newPage();
  const t0 = Date.now();
  await page.goto(base + q);
  await page.waitForFunction(() => window.farhavenNow && window.farhavenNow() && window.farhavenNow().frame > 0, null, { timeout: 60000 }).catch(() => {});
  await page.waitForTimeout(300);
  console.log(q, (Date.now() - t0) / 1000, 's', JSON.stringify(await page.evaluate(() => window.farhavenNow())), await page.evaluate(() => document.getElementById('notice')?.textContent));
  await page.close();
}
await browser.close(); site.server.close();
