// The browser build's figures, in Debian's chromium through playwright-core
// (installed in tests/web/): run by scripts/web-bench.sh.
//   - the whole run on the virtual clock against farhaven-render with the
//     same options, both writing the frame hashes, taken in turns;
//   - the site's download, raw and compressed;
//   - the time from the start of the page's load to the menu on the canvas;
//   - with --real: the whole run on the real clock: the CPU of the tab (and of
//     the browser's other processes), the boundaries kept, and how far the
//     sound heard and the frames drifted apart;
//   - with --seek: moves by the seek bar to frames all over the run, on a
//     page opened held at the start: the time from the move to its frame on
//     view (the program replays the run up to it);
//   - with --floor: the same CPU figure for a minute on a page without the
//     program that only puts up a new 320x200 picture at 70 Hz on a canvas
//     styled as the site's: what the browser alone costs for such a page.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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
const floor = process.argv.includes('--floor');
const seek = process.argv.includes('--seek');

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

// Milliseconds from a move of the seek bar to the frame on view, for frames
// a tenth of the run apart, each from the one before, and back to the first
// tenth from the last.
async function seekTimes(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.farhavenNow() && document.getElementById('seek').max > 0,
                             null, { timeout: 30_000 });
  const last = Number(await page.$eval('#seek', (bar) => bar.max));
  const times = [];
  for (const i of [1, 2, 3, 4, 5, 6, 7, 8, 9, 1]) {
    const frame = Math.round((last * i) / 10);
    times.push(await page.evaluate((n) => new Promise((done, fail) => {
      const bar = document.getElementById('seek');
      const start = performance.now();
      bar.value = String(n);
      bar.dispatchEvent(new Event('change'));
      const poll = () => {
        if (window.farhavenNow()?.frame === n) done(performance.now() - start);
        else if (performance.now() - start > 30_000) fail(new Error(`frame ${n} never came`));
        else setTimeout(poll, 1);
      };
      poll();
    }), frame));
  }
  await page.close();
  return times;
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

// CPU seconds of each of the browser's processes so far, by process id.
async function processTimes(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return new Map(processInfo.map(({ id, type, cpuTime }) => [id, { type, cpuTime }]));
}

// The tab's share is what the page costs wherever it runs: its renderer runs
// the page and the program, the GPU process composites the page and its
// pictures (in software where there is no GPU), the audio service plays the
// AudioWorklet's output.
const tabKinds = ['renderer', 'GPU', 'audio.mojom.AudioService'];

// The share of one core of each kind of process from `before` to `after`,
// by process, so that one that ends or starts meanwhile does not take its
// time from another of its kind; one that started meanwhile counts from its
// start.
function shares(before, after, seconds) {
  const cpu = {};
  for (const [id, { type, cpuTime }] of after) {
    cpu[type] = (cpu[type] || 0) + (cpuTime - (before.get(id)?.cpuTime || 0)) / seconds;
  }
  return { cpu, tab: tabKinds.reduce((sum, kind) => sum + (cpu[kind] || 0), 0) };
}

const cpuLine = ({ cpu, tab }) =>
  `the tab ${fixed(tab * 100, 1)} % (${tabKinds.join(' + ')}); by kind: ` +
  Object.entries(cpu).map(([k, v]) => `${k} ${fixed(v * 100, 1)} %`).join(', ');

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
  return { seconds, ...shares(before, after, seconds), status };
}

// The floor's page: the site's canvas and style, a new picture of one colour
// put up at each of 70.086 boundaries a second, nothing else.
const floorPage = `<!doctype html>
<html><head><meta charset="utf-8"><style>
  html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
  #stage { position: fixed; inset: 0; display: flex; align-items: center; justify-content: center; }
  #screen { display: block; width: min(100vw, 100vh * 4 / 3); height: min(100vh, 100vw * 3 / 4);
            image-rendering: pixelated; }
</style></head><body><div id="stage"><canvas id="screen" width="320" height="200"></canvas></div>
<script>
  const screen = document.getElementById('screen').getContext('2d', { alpha: false, desynchronized: true });
  const image = new ImageData(320, 200);
  const words = new Uint32Array(image.data.buffer);
  const start = performance.now();
  let k = 0;
  window.pictures = 0;
  (function boundary() {
    words.fill(0xFF000000 | (++k * 0x010305) & 0xFFFFFF);
    screen.putImageData(image, 0, 0);
    ++window.pictures;
    setTimeout(boundary, Math.max(0, start + (k + 1) * 1000 / 70.086 - performance.now()));
  })();
</script></body></html>
`;

async function floorRun(browser, seconds) {
  const dir = mkdtempSync(join(tmpdir(), 'farhaven-web-floor-'));
  writeFileSync(join(dir, 'index.html'), floorPage);
  const { server, url } = await serveSite(dir, 0);
  try {
    const cdp = await browser.newBrowserCDPSession();
    const page = await browser.newPage();
    await page.goto(`${url}index.html`);
    await page.waitForFunction(() => window.pictures > 0);
    const before = await processTimes(cdp);
    const start = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const elapsed = (Date.now() - start) / 1000;
    const after = await processTimes(cdp);
    const pictures = await page.evaluate(() => window.pictures);
    await page.close();
    return { seconds: elapsed, pictures, ...shares(before, after, elapsed) };
  } finally {
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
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
    const run = await realRun(browser, `${url}index.html`);
    const s = run.status.statistics;
    console.log(`real clock, ${fixed(run.seconds, 1)} s from the menu's key to the end:`);
    console.log(`  CPU, share of one core: ${cpuLine(run)}`);
    console.log(`  boundaries ${s.boundaries}, missed ${s.missed}, pictures shown ${s.presents},` +
                ` late by ${fixed(s.lateMeanMs)} ms on average, ${fixed(s.lateMaxMs)} ms at most`);
    console.log(`  sound heard against the frames over ${s.driftBoundaries} boundaries: at most` +
                ` ${fixed(s.driftMaxMs)} ms, at the end ${fixed(s.driftLastMs)} ms (a frame is 14.27 ms);` +
                ` underruns ${run.status.audio.underruns}`);
  }
  if (seek) {
    const times = await seekTimes(browser, `${url}index.html?t=start&paused`);
    console.log(`seek bar to ${times.length} frames all over the run, the frame on view after:` +
                ` median ${fixed(median(times), 0)} ms, most ${fixed(Math.max(...times), 0)} ms`);
  }
  if (floor) {
    const run = await floorRun(browser, 60);
    console.log(`floor: a page without the program putting up a 320x200 picture at 70 Hz,` +
                ` ${fixed(run.seconds, 1)} s, ${run.pictures} pictures:`);
    console.log(`  CPU, share of one core: ${cpuLine(run)}`);
  }
} finally {
  await browser.close();
  server.close();
}
