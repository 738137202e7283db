// The browser build in Debian's chromium, driven by playwright-core, against
// the site served on 127.0.0.1: the virtual clock gives what farhaven-render
// gives; the real clock shows the menu, takes a key, reaches a mode 13h scene
// in the time the timeline gives and plays the music; a page that cannot load
// what it needs says so.
//
// FARHAVEN_WEB_DIST (the site, default build-web/dist), FARHAVEN_RENDER (the
// native renderer, default build/farhaven-render) and CHROMIUM (default: the
// chromium on PATH) say where things are.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { serveSite } from '../../scripts/lib/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.FARHAVEN_WEB_DIST || join(root, 'build-web/dist');
const renderer = process.env.FARHAVEN_RENDER || join(root, 'build/farhaven-render');
const chromiumPath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'])
  .toString().trim();
const kFrameSeconds = 1000 / 70086;

let site, browser;

before(async () => {
  site = await serveSite(dist, 0);
  browser = await chromium.launch({ executablePath: chromiumPath });
});

after(async () => {
  await browser?.close();
  site?.server.close();
});

// farhaven-render with `args`: its exit code, stdout, --hashes and --timeline.
function render(args) {
  const dir = mkdtempSync(join(tmpdir(), 'farhaven-web-test-'));
  try {
    const hashes = join(dir, 'run.hashes'), timeline = join(dir, 'run.jsonl');
    let exitCode = 0, stdout;
    try {
      stdout = execFileSync(renderer, [...args, '--hashes', hashes, '--timeline', timeline],
                            { cwd: dir, maxBuffer: 1 << 24 });
    } catch (error) {
      if (typeof error.status !== 'number') throw error;
      exitCode = error.status;
      stdout = error.stdout;
    }
    const chapters = Object.fromEntries(readFileSync(timeline, 'utf8').trim().split('\n')
      .map((line) => JSON.parse(line)).map(({ chapter, frame }) => [chapter, frame]));
    return { exitCode, stdout: stdout.toString(), hashes: readFileSync(hashes, 'utf8'), chapters };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The picture hashes of frames first to last of a --hashes list.
function pictureHashes(list, first, last) {
  const found = new Set();
  for (const line of list.split('\n')) {
    const [frame, picture] = line.split(' ');
    if (/^\d+$/.test(frame) && Number(frame) >= first && Number(frame) <= last) found.add(picture);
  }
  return found;
}

// Where two frame lists first differ, for a short message.
function firstDifference(want, got) {
  const a = want.split('\n'), b = got.split('\n');
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (a[i] !== b[i]) return `line ${i + 1}: farhaven-render "${a[i]}", the page "${b[i]}"`;
  }
  return 'none';
}

// A page of the site; every error it raises or logs is kept in `errors`.
async function openPage(query, { viewport } = {}) {
  const page = await browser.newPage(viewport ? { viewport } : {});
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (entry) => {
    if (entry.type() === 'error') errors.push(`console: ${entry.text()}`);
  });
  await page.goto(`${site.url}index.html${query}`);
  return { page, errors };
}

async function waitForResult(page) {
  await page.waitForFunction(() => window.farhavenResult, null, { timeout: 120_000 });
  return page.evaluate(() => window.farhavenResult);
}

// What the canvas shows: its size on the page, and how many different
// colours a sample of its pixels holds.
function canvasView(page) {
  return page.evaluate(canvasViewInPage);
}

// The page counts a picture as it puts it on the canvas, and a view read back
// at once on a busy machine has been seen blank. Waits (up to `seconds`) for
// the canvas to show more than one colour.
async function shownCanvas(page, seconds = 5) {
  await page.waitForFunction(`(${canvasViewInPage})().colours > 1`, null,
                             { timeout: seconds * 1000 }).catch(() => {});
  return canvasView(page);
}

// Runs in the page.
function canvasViewInPage() {
  const canvas = document.getElementById('screen');
  const box = canvas.getBoundingClientRect();
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const colours = new Set();
  for (let i = 0; i < pixels.length; i += 4 * 97) {
    colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
  }
  return { left: box.left, top: box.top, width: box.width, height: box.height,
           colours: colours.size };
}

describe('the virtual clock', () => {
  const cases = [
    { query: '?clock=virtual', args: [] },
    { query: '?clock=virtual&nosound&key=700', args: ['--no-sound', '--key', '700'] },
  ];
  for (const { query, args } of cases) {
    test(`index.html${query} runs as farhaven-render ${args.join(' ')}`, async () => {
      const want = render(args);
      const { page, errors } = await openPage(query);
      const got = await waitForResult(page);
      assert.equal(got.exitCode, want.exitCode);
      assert.equal(got.stdout, want.stdout);
      assert.ok(got.hashes === want.hashes, `the frame lists differ at ${firstDifference(want.hashes, got.hashes)}`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('playing again runs the intro afresh, with the same frames', async () => {
    const { page, errors } = await openPage('?clock=virtual&nosound&key=700');
    const first = await waitForResult(page);
    await page.evaluate(() => { window.farhavenResult = undefined; });
    await page.click('#again');
    const second = await waitForResult(page);
    assert.equal(first.exitCode, 0);
    assert.deepEqual(second, first);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a bad setting in the address ends the run with a reason on the page', async () => {
    const { page } = await openPage('?clock=virtual&key=soon');
    const result = await waitForResult(page);
    assert.equal(result.exitCode, 2);
    assert.match(await page.textContent('#message'), /key needs a frame number, not "soon"/);
    await page.close();
  });
});

test('the real clock: menu, key, a mode 13h scene in time, the music playing', async () => {
  const want = render([]);
  const menu = pictureHashes(want.hashes, 0, want.chapters.OpeningSweep - 1);
  const { page, errors } = await openPage('', { viewport: { width: 1000, height: 500 } });
  const status = () => page.evaluate(() => window.farhavenStatus);

  await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 10_000 });
  let now = await status();
  assert.equal(now.picture.width, 720);
  assert.ok(menu.has(now.picture.hash), `the first picture ${now.picture.hash} is not a menu frame`);
  const view = await shownCanvas(page);
  assert.ok(view.colours > 1, 'the canvas shows nothing');
  // The largest 4:3 box of a 1000 x 500 window, in its middle.
  assert.deepEqual([view.left, view.top, view.width, view.height].map(Math.round),
                   [167, 0, 667, 500]);

  // Alt+Enter is the page's: the menu still waits.
  await page.keyboard.press('Alt+Enter');
  await page.waitForTimeout(300);
  now = await status();
  assert.ok(menu.has(now.picture.hash), 'Alt+Enter passed the menu');

  await page.keyboard.press('KeyN');
  const pressed = Date.now();
  // The scene begins (frames from the key to the opening scene) later; the
  // loading and the page's timers get a second and a half more.
  const due = (want.chapters.OpeningScene - want.chapters.OpeningSweep) * kFrameSeconds + 1.5;
  await page.waitForFunction(() => window.farhavenStatus.picture.width === 320, null,
                             { timeout: due * 1000 });
  const seconds = (Date.now() - pressed) / 1000;
  assert.ok(seconds <= due, `the scene came ${seconds} s after the key`);
  assert.ok((await shownCanvas(page)).colours > 1, 'the canvas shows no scene');

  // The music starts with the scenes: the worklet plays what it is sent.
  await page.waitForFunction(() => window.farhavenStatus.audio.peakPlayed > 0, null,
                             { timeout: 5_000 });
  now = await status();
  assert.equal(now.audio.state, 'running');
  assert.ok(now.audio.peakSent > 0);
  assert.deepEqual(errors, []);
  await page.close();
});

describe('a page that cannot load what it needs says so', () => {
  for (const name of ['assets.pack', 'intro.wasm', 'intro.js', 'keys.json']) {
    test(name, async () => {
      const page = await browser.newPage();
      await page.route(`**/${name}`, (route) => route.fulfill({ status: 404, body: 'missing' }));
      await page.goto(`${site.url}index.html`);
      await page.waitForFunction(() => window.farhavenStatus.error, null, { timeout: 10_000 });
      assert.match(await page.textContent('#message'), new RegExp(`Cannot load ${name.replace('.', '\\.')}`));
      await page.close();
    });
  }
});
