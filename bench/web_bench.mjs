// The browser build's figures, in Debian's chromium through playwright-core
// (installed in tests/web/): run by scripts/web-bench.sh.
//   - the whole run on the virtual clock against farhaven-render with the
//     same options, both writing the frame hashes, taken in turns;
//   - the site's download, raw and compressed;
//   - the time from the start of the page's load to the menu on the canvas;
//   - with --real: the whole run on the real clock: the CPU of the tab (and of
//     the browser's other processes), the boundaries kept, and how far the
//     sound heard and the frames drifted apart.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { serveSite } from '../scripts/lib/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(root, 'tests/web/package.json'));
const { chromium } = require('playwright-core');

const dist = process.env.FARHAVEN_WEB_DIST || join(root, 'build-web/dist');
const renderer = process.env.FARHAVEN_RENDER || join(root, 'build/farhaven-render');
const chromiumPath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'])
  .toString().trim();
const runs = Number(process.env.RUNS || 3);
const real = process.argv.includes('--real');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fixed = (value, digits = 2) => value.toFixed(digits);

function nativeRun(args) {
  const dir = mkdtempSync(join(tmpdir(), 'farhaven-web-bench-'));
  try {
    const start = process.hrtime.bigint();
    execFileSync(renderer, [...args, '--hashes', join(dir, 'run.hashes')],
                 { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
    return Number(process.hrtime.bigint() - start) / 1e9;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// One page load on the virtual clock: the seconds from the start of the load
// to the result, and of the run alone.
async function pageRun(browser, url) {
  const context = await browser.newContext();  // nothing cached from an earlier load
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.farhavenResult, null, { timeout: 300_000 });
  const status = await page.evaluate(() => window.farhavenStatus);
  await context.close();
  return { total: status.runEndMs / 1000, run: (status.runEndMs - status.runStartMs) / 1000 };
}

async function menuTime(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 30_000 });
  const ms = await page.evaluate(() => window.farhavenStatus.firstPictureMs);
  await context.close();
  return ms;
}

function downloadSizes() {
  const rows = readdirSync(dist).sort().map((name) => {
    const bytes = readFileSync(join(dist, name));
    return { name, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
  });
  rows.push(rows.reduce((sum, r) => ({ name: 'total', raw: sum.raw + r.raw, gzip: sum.gzip + r.gzip }),
                        { raw: 0, gzip: 0 }));
  return rows;
}

// CPU seconds of each of the browser's processes so far, by kind.
async function processTimes(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  const times = {};
  for (const { type, cpuTime } of processInfo) times[type] = (times[type] || 0) + cpuTime;
  return times;
}

async function realRun(browser, url) {
  const cdp = await browser.newBrowserCDPSession();
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 30_000 });
  await page.keyboard.press('Space');
  const before = await processTimes(cdp);
  const start = Date.now();
  await page.waitForFunction(() => window.farhavenResult, null, { timeout: 600_000, polling: 1000 });
  const seconds = (Date.now() - start) / 1000;
  const after = await processTimes(cdp);
  const status = await page.evaluate(() => window.farhavenStatus);
  await page.close();
  const cpu = {};
  for (const type of Object.keys(after)) cpu[type] = (after[type] - (before[type] || 0)) / seconds;
  return { seconds, cpu, status };
}

const { server, url } = await serveSite(dist, 0);
const browser = await chromium.launch({ executablePath: chromiumPath });
try {
  console.log(`chromium ${browser.version()}, ${runs} runs each, taken in turns`);
  const cases = [
    { name: 'with sound', query: '?clock=virtual', args: [] },
    { name: '--no-sound --key 700', query: '?clock=virtual&nosound&key=700',
      args: ['--no-sound', '--key', '700'] },
  ];
  for (const { name, query, args } of cases) {
    const native = [], total = [], run = [];
    for (let i = 0; i < runs; ++i) {
      native.push(nativeRun(args));
      const r = await pageRun(browser, `${url}index.html${query}`);
      total.push(r.total);
      run.push(r.run);
    }
    const n = median(native), t = median(total), r = median(run);
    console.log(`whole run ${name}: farhaven-render --hashes ${fixed(n)} s; page ${fixed(t)} s from the` +
                ` start of its load (${fixed(t / n, 1)}x), the run alone ${fixed(r)} s (${fixed(r / n, 1)}x)`);
  }

  console.log('download (bytes, raw and gzip -9):');
  for (const { name, raw, gzip } of downloadSizes()) {
    console.log(`  ${name.padEnd(12)} ${String(raw).padStart(9)} ${String(gzip).padStart(9)}`);
  }

  const menus = [];
  for (let i = 0; i < 5; ++i) menus.push(await menuTime(browser, `${url}index.html`));
  console.log(`menu on the canvas after the start of the load: median ${fixed(median(menus), 0)} ms,` +
              ` most ${fixed(Math.max(...menus), 0)} ms (5 loads)`);

  if (real) {
    const { seconds, cpu, status } = await realRun(browser, `${url}index.html`);
    const s = status.statistics;
    console.log(`real clock, ${fixed(seconds, 1)} s from the menu's key to the end:`);
    console.log(`  CPU, share of one core: ${Object.entries(cpu).map(([k, v]) => `${k} ${fixed(v * 100, 1)} %`).join(', ')}`);
    console.log(`  boundaries ${s.boundaries}, missed ${s.missed}, pictures shown ${s.presents},` +
                ` late by ${fixed(s.lateMeanMs)} ms on average, ${fixed(s.lateMaxMs)} ms at most`);
    console.log(`  sound heard against the frames over ${s.driftBoundaries} boundaries: at most` +
                ` ${fixed(s.driftMaxMs)} ms, at the end ${fixed(s.driftLastMs)} ms (a frame is 14.27 ms);` +
                ` underruns ${status.audio.underruns}`);
  }
} finally {
  await browser.close();
  server.close();
}
