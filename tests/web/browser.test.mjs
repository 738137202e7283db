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
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { serveSite } from '../../scripts/lib/serve.mjs';

// A wait's bound only catches a page that hangs: ten times what a busy two-core
// machine needs for any one step.
const kHangMs = 60_000;

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.FARHAVEN_WEB_DIST || join(root, 'build-web/dist');
const renderer = process.env.FARHAVEN_RENDER || join(root, 'build/farhaven-render');
const chromiumPath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'])
  .toString().trim();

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
// With `files`, it reads them as the page does files given to it: one file
// as the linked files, several as the separate files in its working folder.
function render(args, files = null) {
  const dir = mkdtempSync(join(tmpdir(), 'farhaven-web-test-'));
  try {
    if (files) {
      for (const file of files) copyFileSync(file, join(dir, basename(file)));
      const source = files.length === 1 ? basename(files[0]) : 'no-directory';
      if (files.length !== 1) writeFileSync(join(dir, source), '');
      args = [...args, '--assets', source];
    }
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
    const chapters = Object.fromEntries(readFileSync(timeline, 'utf8').split('\n').filter(Boolean)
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

// The picture hash of `frame` in a --hashes list.
function pictureOf(list, frame) {
  const line = list.split('\n').find((l) => l.startsWith(`${frame} `));
  return line && line.split(' ')[1];
}

// A page of the site; every error it raises or logs is kept in `errors`.
// `options` are the browser context's (viewport, touch); `init` runs in the
// page before its own scripts.
async function openPage(query, options = {}, init = null) {
  const page = await browser.newPage(options);
  if (init) await page.addInitScript(init);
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
  // The scene begins (frames from the key to the opening scene) later: waited
  // for, with a bound that only catches a page that never gets there.
  await page.waitForFunction(() => window.farhavenStatus.picture.width === 320, null,
                             { timeout: kHangMs });
  assert.ok((await shownCanvas(page)).colours > 1, 'the canvas shows no scene');

  // The music starts with the scenes: the worklet plays what it is sent.
  await page.waitForFunction(() => window.farhavenStatus.audio.peakPlayed > 0, null,
                             { timeout: kHangMs });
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

test('on a touch screen the page says to tap, and a tap starts the intro and its sound', async () => {
  const want = render([]);
  const menu = [...pictureHashes(want.hashes, 0, want.chapters.OpeningSweep - 1)];
  // An iPhone's browser plays through the ringer switch for a session of type "playback".
  const { page, errors } = await openPage('', { viewport: { width: 390, height: 844 },
                                                hasTouch: true, isMobile: true },
                                          () => { navigator.audioSession = { type: 'auto' }; });
  await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 10_000 });
  assert.match(await page.textContent('#notice'), /Tap to start/);
  assert.equal(await page.evaluate(() => window.farhavenStatus.audio.state), 'none');

  await page.touchscreen.tap(100, 400);  // on the picture
  await page.waitForFunction((hashes) => !hashes.includes(window.farhavenStatus.picture.hash), menu,
                             { timeout: kHangMs });
  await page.waitForFunction(() => window.farhavenStatus.audio.state === 'running', null,
                             { timeout: kHangMs });
  assert.doesNotMatch(await page.textContent('#notice'), /Tap to start/);
  assert.equal(await page.evaluate(() => navigator.audioSession.type), 'playback');
  assert.deepEqual(errors, []);
  await page.close();
});

test('pause stops the sound at once, and play goes on from the same sample', async () => {
  const { page, errors } = await openPage('');
  const audio = () => page.evaluate(() => window.farhavenStatus.audio);
  await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 10_000 });
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.farhavenStatus.audio.peakPlayed > 0, null, { timeout: 15_000 });

  await page.click('#pause');
  assert.equal(await page.textContent('#pause'), 'Play');
  await page.waitForFunction(() => window.farhavenStatus.audio.state === 'suspended', null,
                             { timeout: kHangMs });
  const held = (await audio()).played;
  await page.waitForTimeout(500);
  assert.equal((await audio()).played, held, 'the worklet played on while paused');

  await page.keyboard.press('Pause');
  await page.waitForFunction((at) => window.farhavenStatus.audio.played > at, held, { timeout: kHangMs });
  assert.equal((await audio()).state, 'running');
  assert.equal(await page.textContent('#pause'), 'Pause');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a bad choice in the address gives a line beside the picture; the intro plays from the start', async () => {
  const want = render([]);
  const { page, errors } = await openPage('?separation=lots');
  await page.waitForFunction(() => /separation/.test(document.getElementById('notice').textContent),
                             null, { timeout: 10_000 });
  const menu = [...pictureHashes(want.hashes, 0, want.chapters.OpeningSweep - 1)];
  await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 10_000 });
  assert.ok(menu.includes(await page.evaluate(() => window.farhavenStatus.picture.hash)), 'not at the menu');
  await page.keyboard.press('Space');
  await page.waitForFunction((hashes) => !hashes.includes(window.farhavenStatus.picture.hash), menu,
                             { timeout: kHangMs });
  assert.deepEqual(errors, []);
  await page.close();
});

test('a page on plain http from another machine says why it has no sound, and plays on', async () => {
  const page = await browser.newPage();
  await page.route('http://farhaven.test/**', (route) => {
    const name = new URL(route.request().url()).pathname.slice(1);
    route.fulfill({ path: join(dist, name) });
  });
  await page.goto('http://farhaven.test/index.html');
  await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 10_000 });
  assert.match(await page.textContent('#notice'), /No sound: .*https/);
  // The program's word: without sound the opening waits for a key.
  await page.waitForFunction(() => /waits for a key/.test(document.getElementById('notice').textContent),
                             null, { timeout: kHangMs });
  const menu = await page.evaluate(() => window.farhavenStatus.picture.hash);
  await page.keyboard.press('Space');
  await page.waitForFunction((hash) => window.farhavenStatus.picture.hash !== hash, menu,
                             { timeout: kHangMs });
  assert.equal(await page.evaluate(() => window.farhavenStatus.audio.state), 'none');
  await page.close();
});

describe('files given to the page play as farhaven-render plays them', () => {
  const native = dirname(renderer);
  const separateDir = join(native, 'prebuilt/assets');
  let separate, work, damaged, junk;

  before(() => {
    separate = readdirSync(separateDir).map((name) => join(separateDir, name));
    work = mkdtempSync(join(tmpdir(), 'farhaven-web-files-'));
    // The packed files with a stretch of one stream zeroed, the directory whole.
    const pack = readFileSync(join(dist, 'assets.pack'));
    pack.fill(0, 20_000, 21_000);
    damaged = join(work, 'damaged.pack');
    writeFileSync(damaged, pack);
    junk = join(work, 'junk.pack');
    writeFileSync(junk, 'not the intro');
  });

  after(() => rmSync(work, { recursive: true, force: true }));

  const cases = [
    { name: 'the packed files, one file', files: () => [join(dist, 'assets.pack')], exitCode: 0 },
    { name: 'the separate files', files: () => separate, exitCode: 0 },
    { name: 'the separate files but one', files: () => separate.filter((f) => !f.endsWith('TABLEAU.DAT')),
      line: 'File Not Found : TABLEAU.DAT' },
    { name: 'packed files with a damaged stream', files: () => [damaged], line: 'File Corrupt : ' },
  ];
  for (const { name, files, exitCode, line } of cases) {
    test(name, async () => {
      const want = render([], files());
      if (line) {
        assert.equal(want.exitCode, 1);
        assert.ok(want.stdout.includes(line), `farhaven-render says ${want.stdout.slice(-80)}`);
      } else {
        assert.equal(want.exitCode, exitCode);
      }
      const { page, errors } = await openPage('?clock=virtual');
      await waitForResult(page);
      await page.evaluate(() => { window.farhavenResult = undefined; });
      await page.setInputFiles('#files', files());
      const got = await waitForResult(page);
      assert.equal(got.exitCode, want.exitCode);
      assert.equal(got.stdout, want.stdout);
      assert.ok(got.hashes === want.hashes, `the frame lists differ at ${firstDifference(want.hashes, got.hashes)}`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('dropped names that are no files, folders and oversized files are refused; the others play', async () => {
    const want = render([], [join(dist, 'assets.pack')]);
    const { page, errors } = await openPage('?clock=virtual');
    await waitForResult(page);
    await page.evaluate(() => { window.farhavenResult = undefined; });
    const pack = readFileSync(join(dist, 'assets.pack')).toString('base64');
    await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const files = new DataTransfer();
      files.items.add(new File(['x'], '..'));
      files.items.add(new File(['x'], '.'));
      files.items.add(new File([new Uint8Array(65 * 1024 * 1024)], 'huge.pack'));
      files.items.add(new File([bytes], 'assets.pack'));
      const stage = document.getElementById('stage');
      stage.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, pack);
    const got = await waitForResult(page);
    assert.equal(got.exitCode, want.exitCode);
    assert.ok(got.hashes === want.hashes, `the frame lists differ at ${firstDifference(want.hashes, got.hashes)}`);
    // The line names each refusal and stays after the run.
    const line = await page.textContent('#notice');
    assert.match(line, /Playing "assets\.pack"/);
    for (const refused of [/Not played: "\.\.": not a file name/, /Not played: "\.": not a file name/,
                           /Not played: "huge\.pack": 65 MB/]) {
      assert.match(line, refused);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('files given while the intro plays stop it; the new run shows the intro\'s own line', async () => {
    const { page, errors } = await openPage('');
    await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 10_000 });
    const left = await page.evaluate(() => window.farhavenStatus.runStartMs);
    await page.setInputFiles('#files', [junk]);
    await page.waitForFunction((at) => window.farhavenStatus.runStartMs !== at, left, { timeout: kHangMs });
    const started = await page.evaluate(() => window.farhavenStatus.pictures);
    await page.waitForFunction((n) => window.farhavenStatus.pictures > n, started, { timeout: kHangMs });
    await page.keyboard.press('Space');  // the language menu comes before the loading
    const got = await waitForResult(page);

    // The final screen is composed at the exit, with the cursor on or off as
    // the frame of the exit has it, and that frame follows the key, which
    // came whenever the browser delivered it. The run to compare is the
    // renderer's that exits at the same frame: the one after the last on view.
    const exitFrame = (await page.evaluate(() => window.farhavenNow())).frame + 1;
    const keyToExit = render(['--key', '20'], [junk]).chapters.End - 20;
    const want = render(['--key', String(exitFrame - keyToExit)], [junk]);
    assert.equal(want.chapters.End, exitFrame);
    assert.match(want.stdout, /File Not Found : /);
    assert.equal(got.exitCode, 1);
    assert.equal(got.stdout, want.stdout);
    const finalScreen = pictureOf(want.hashes, exitFrame);
    const shown = await page.evaluate(() => window.farhavenStatus.picture.hash);
    assert.equal(shown, finalScreen, `the page shows ${shown}, not the final screen of an exit at frame ${exitFrame}`);
    // Nothing of the run that was left goes on.
    const pictures = await page.evaluate(() => window.farhavenStatus.pictures);
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.farhavenStatus.pictures), pictures);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// Waits for the page to have `frame` on view; gives farhavenNow().
async function frameOnView(page, frame, seconds = 10) {
  await page.waitForFunction((n) => window.farhavenNow()?.frame === n, frame,
                             { timeout: seconds * 1000 });
  return page.evaluate(() => window.farhavenNow());
}

describe('a link opens at its moment with that frame on view', () => {
  let want;
  before(() => { want = render([]); });
  const cases = [
    { t: '75', frame: () => Math.floor(75 * 70.086) },
    { t: 'tunnelscene', frame: () => want.chapters.TunnelScene, chapter: 'TunnelScene' },
    { t: '1:02.55', frame: () => Math.floor(62.55 * 70.086) },
  ];
  for (const { t, frame, chapter } of cases) {
    test(`?t=${t}&paused`, async () => {
      const n = frame();
      const { page, errors } = await openPage(`?t=${t}&paused`);
      const now = await frameOnView(page, n);
      assert.equal(now.picture, pictureOf(want.hashes, n), `frame ${n} on view is not farhaven-render's`);
      if (chapter) assert.equal(now.chapter, chapter);
      await page.waitForFunction((hash) => window.farhavenStatus.picture.hash === hash, now.picture,
                                 { timeout: kHangMs });
      // Held: neither the frame nor the canvas moves on, nor does a key start it.
      await page.keyboard.press('KeyN');
      const pictures = await page.evaluate(() => window.farhavenStatus.pictures);
      await page.waitForTimeout(500);
      assert.equal((await page.evaluate(() => window.farhavenNow())).frame, n);
      assert.equal(await page.evaluate(() => window.farhavenStatus.pictures), pictures);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('without &paused it waits for a gesture, plays on it, and copy link gives the moment', async () => {
    const n = Math.floor(75 * 70.086);
    const { page, errors } = await openPage('?t=75');
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await frameOnView(page, n);
    await page.mouse.click(400, 300);  // on the picture
    await page.waitForFunction((at) => window.farhavenNow().frame > at + 35, n, { timeout: kHangMs });
    await page.click('#pause');
    await page.waitForFunction(() => window.farhavenStatus.audio.state === 'suspended', null, { timeout: kHangMs });
    const held = await page.evaluate(() => window.farhavenNow());
    await page.waitForTimeout(300);
    assert.deepEqual(await page.evaluate(() => window.farhavenNow()), held, 'the frame moved on while paused');
    await page.click('#copy-link');
    const link = new URL(await page.evaluate(() => navigator.clipboard.readText()));
    assert.equal(link.searchParams.has('paused'), true);
    const copied = await openPage(link.search);
    const now = await frameOnView(copied.page, held.frame);
    assert.equal(now.picture, held.picture);
    assert.deepEqual([...errors, ...copied.errors], []);
    await copied.page.close();
    await page.close();
  });

  test('the seek bar goes to a frame exactly; its marks are the chapters', async () => {
    const { page, errors } = await openPage('?t=start&paused');
    await frameOnView(page, 0);
    const markCount = await page.$$eval('#marks .mark', (list) => list.length);
    assert.equal(markCount, Object.keys(want.chapters).length);
    const n = want.chapters.RippleScene + 100;
    await page.evaluate((frame) => {
      const bar = document.getElementById('seek');
      bar.value = String(frame);
      bar.dispatchEvent(new Event('change'));
    }, n);
    const now = await frameOnView(page, n);
    assert.equal(now.picture, pictureOf(want.hashes, n));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('Alt+Right and Alt+Home are the viewer\'s: the next chapter, the start', async () => {
    const { page, errors } = await openPage('?t=tunnelscene&paused');
    await frameOnView(page, want.chapters.TunnelScene);
    await page.keyboard.press('Alt+ArrowRight');
    let now = await frameOnView(page, want.chapters.RippleScene);
    assert.equal(now.picture, pictureOf(want.hashes, want.chapters.RippleScene));
    await page.keyboard.press('Alt+Home');
    now = await frameOnView(page, 0);
    assert.equal(now.picture, pictureOf(want.hashes, 0));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a bad moment gives a line naming what is accepted, and the intro plays from the start', async () => {
    const { page } = await openPage('?t=nowhere');
    await page.waitForFunction(() => /nowhere/.test(document.getElementById('notice').textContent),
                               null, { timeout: 10_000 });
    assert.equal((await page.evaluate(() => window.farhavenNow())).chapter, 'Start');
    assert.match(await page.textContent('#notice'), /TunnelScene/);
    await page.close();
  });
});

describe('the seek bar and the end of the run', () => {
  let want, total;
  before(() => {
    want = render([]);
    total = want.hashes.split('\n').filter((line) => /^\d+ /.test(line)).length;
  });

  test('the focused bar moves by the keyboard, shows the total and names its marks', async () => {
    const { page, errors } = await openPage('?t=tunnelscene&paused');
    const start = want.chapters.TunnelScene;
    await frameOnView(page, start);
    const minutes = (frames) => {
      const s = Math.floor(frames / 70.086);
      return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
    };
    assert.equal(await page.textContent('#time'), `${minutes(start)} / ${minutes(total - 1)}`);
    assert.equal(await page.textContent('#chapter'), 'Tunnel');
    await page.focus('#seek');
    const keys = [
      { key: 'ArrowRight', frame: start + 70 },
      { key: 'ArrowLeft', frame: start },
      { key: 'PageUp', frame: want.chapters.RippleScene },
      { key: 'PageDown', frame: want.chapters.TunnelScene },
      { key: 'Home', frame: 0 },
      { key: 'End', frame: total - 1 },
    ];
    for (const { key, frame } of keys) {
      const keysSent = await page.evaluate(() => window.farhavenStatus.keysSent);
      await page.keyboard.press(key);
      const now = await frameOnView(page, frame, 20);
      assert.equal(now.picture, pictureOf(want.hashes, frame), `${key}: frame ${frame} is not farhaven-render's`);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'seek', `${key} took the focus`);
      assert.equal(await page.evaluate(() => window.farhavenStatus.keysSent), keysSent, `${key} reached the intro`);
    }
    // Each mark names its chapter for people on focus (and on hover).
    const named = await page.$$eval('#marks .mark', (list) => list.map((mark) => {
      mark.focus();
      return { chapter: mark.dataset.chapter, shown: getComputedStyle(mark, '::after').content };
    }));
    assert.deepEqual(named.map(({ chapter }) => chapter), Object.keys(want.chapters));
    const shown = Object.fromEntries(named.map(({ chapter, shown }) => [chapter, shown]));
    assert.match(shown.CreditsScene, /^"Credits \d:\d\d"$/);
    assert.match(shown.FinalScene, /^"Finale /);
    assert.match(shown.FadeBackgroundToWhite, /^"Fade to white /);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A link at or past the end holds the final screen, as the frame asked for
  // or the last one farhaven-render gives, with a line that says so.
  const cases = [
    { t: 'End', frame: () => want.chapters.End },
    { t: 'end', frame: () => want.chapters.End },
    { t: '130', frame: () => total - 1 },
  ];
  for (const { t, frame } of cases) {
    test(`?t=${t} holds the final screen; Play plays no further, Play again plays from frame 0`, async () => {
      const n = frame();
      const { page, errors } = await openPage(`?t=${t}&paused`);
      const now = await frameOnView(page, n, 20);
      assert.equal(now.chapter, 'End');
      assert.equal(now.picture, pictureOf(want.hashes, n));
      await page.waitForFunction(() => window.farhavenStatus.picture?.hash === window.farhavenNow().picture);
      assert.match(await page.textContent('#notice'), /The run ends at 2:00\.\d: this is its final screen/);
      await page.click('#pause');  // Play: the run has ended there
      await page.waitForFunction(() => !document.getElementById('again').hidden, null, { timeout: kHangMs });
      await page.click('#again');
      await page.waitForFunction(() => window.farhavenNow()?.frame > 35 &&
                                       window.farhavenNow().chapter === 'Start', null, { timeout: kHangMs });
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe('the address and the keys on the real clock', () => {
  const cases = [
    { name: 'a refused moment', query: '?t=nowhere', line: /nowhere/ },
    { name: 'a repeated parameter, its name in any case', query: '?t=75&T=80', line: /^t: given more than once/m },
  ];
  for (const { name, query, line } of cases) {
    test(`${name}: its line, and the intro plays from the start, not held`, async () => {
      const { page, errors } = await openPage(query);
      await page.waitForFunction((source) => new RegExp(source, 'm').test(document.getElementById('notice').textContent),
                                 line.source, { timeout: 10_000 });
      await page.waitForFunction(() => window.farhavenNow()?.frame > 35, null, { timeout: kHangMs });
      assert.equal((await page.evaluate(() => window.farhavenNow())).chapter, 'Start');
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('Alt pressed and let go alone reaches the intro as one key: the menu goes on', async () => {
    const { page, errors } = await openPage('');
    await page.waitForFunction(() => window.farhavenNow()?.chapter === 'Start', null, { timeout: 10_000 });
    await page.keyboard.down('Alt');
    await page.keyboard.up('Alt');
    await page.waitForFunction(() => window.farhavenNow().chapter === 'OpeningSweep', null, { timeout: kHangMs });
    assert.equal(await page.evaluate(() => window.farhavenStatus.keysSent), 1);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('Space, K and M are the intro\'s at the menu and the viewer\'s after it', async () => {
    const { page, errors } = await openPage('?t=tunnelscene');
    await page.waitForFunction(() => window.farhavenNow()?.chapter === 'TunnelScene', null, { timeout: 10_000 });
    await page.mouse.click(400, 300);  // the gesture that plays a link
    await page.waitForFunction(() => !document.getElementById('stage').classList.contains('paused'));
    const keysSent = await page.evaluate(() => window.farhavenStatus.keysSent);
    for (const key of ['Space', 'KeyK']) {
      await page.keyboard.press(key);
      await page.waitForFunction(() => document.getElementById('stage').classList.contains('paused'));
      const held = await page.evaluate(() => window.farhavenNow().frame);
      await page.keyboard.press(key);
      await page.waitForFunction((at) => window.farhavenNow().frame > at, held, { timeout: kHangMs });
    }
    await page.keyboard.press('KeyM');
    assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'true');
    await page.keyboard.press('KeyM');
    assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'false');
    assert.equal(await page.evaluate(() => window.farhavenStatus.keysSent), keysSent);
    // At the menu the key is the intro's choice.
    await page.keyboard.press('Alt+Home');
    await page.waitForFunction(() => window.farhavenNow()?.chapter === 'Start', null, { timeout: 10_000 });
    await page.keyboard.press('KeyM');
    await page.waitForFunction((n) => window.farhavenStatus.keysSent === n + 1, keysSent, { timeout: kHangMs });
    assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'false');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('on a touch screen sideways the controls leave the picture free, fade, and a tap brings them back', async () => {
    const { page, errors } = await openPage('', { viewport: { width: 844, height: 390 }, hasTouch: true,
                                                   isMobile: true });
    await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 10_000 });
    const [screen, controls] = await page.evaluate(() => ['screen', 'timeline'].map((id) =>
      document.getElementById(id).getBoundingClientRect().toJSON()));
    assert.ok(controls.top >= screen.bottom, `the controls at ${controls.top} cover the picture down to ${screen.bottom}`);
    await page.waitForFunction(() => document.getElementById('stage').classList.contains('idle'), null,
                               { timeout: 10_000 });
    const keysSent = await page.evaluate(() => window.farhavenStatus.keysSent);
    await page.touchscreen.tap(400, 150);
    assert.equal(await page.evaluate(() => document.getElementById('stage').classList.contains('idle')), false);
    assert.equal(await page.evaluate(() => window.farhavenStatus.keysSent), keysSent, 'the waking tap was a key');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
