// The site as a site, in Debian's chromium through playwright-core: the page
// in one file plays from the disk, a second visit plays with the network
// gone (the service worker), the server sends the compressed copies, and a
// page without JavaScript says why and shows no control.
//
// FARHAVEN_WEB_DIST (the site, default build-web/dist), FARHAVEN_RENDER (the
// native renderer, default build/farhaven-render) and CHROMIUM (default: the
// chromium on PATH) say where things are.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { chromium } from 'playwright-core';

import { serveSite } from '../../scripts/lib/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.FARHAVEN_WEB_DIST || join(root, 'build-web/dist');
const renderer = process.env.FARHAVEN_RENDER || join(root, 'build/farhaven-render');
const chromiumPath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'])
  .toString().trim();
const kRun = '?clock=virtual&nosound&key=700';

let site, browser, want;

before(async () => {
  site = await serveSite(dist, 0);
  browser = await chromium.launch({ executablePath: chromiumPath });
  const dir = mkdtempSync(join(tmpdir(), 'farhaven-site-test-'));
  try {
    execFileSync(renderer, ['--no-sound', '--key', '700', '--hashes', join(dir, 'run.hashes')],
                 { cwd: dir, stdio: 'ignore' });
    want = readFileSync(join(dir, 'run.hashes'), 'utf8');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

after(async () => {
  await browser?.close();
  site?.server.close();
});

// A page in `context` at `url`; what it raises or logs as an error is kept.
async function open(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (entry) => {
    if (entry.type() === 'error') errors.push(`console: ${entry.text()}`);
  });
  await page.goto(url);
  return { page, errors };
}

async function result(page) {
  await page.waitForFunction(() => window.farhavenResult, null, { timeout: 180_000 });
  return page.evaluate(() => window.farhavenResult);
}

test('farhaven.html from the disk plays the run farhaven-render gives', async () => {
  const context = await browser.newContext();
  const url = `${pathToFileURL(join(dist, 'farhaven.html')).href}${kRun}`;
  const { page, errors } = await open(context, url);
  const got = await result(page);
  assert.equal(got.exitCode, 0);
  assert.ok(got.hashes === want, 'the frames differ from farhaven-render --no-sound --key 700');
  assert.deepEqual(errors, []);
  await context.close();
});

test('farhaven.html from the disk plays its sound on the real clock', async () => {
  const context = await browser.newContext();
  const { page, errors } = await open(context, pathToFileURL(join(dist, 'farhaven.html')).href);
  await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 10_000 });
  await page.keyboard.press('Space');  // the gesture that lets the sound start, and the menu's key
  await page.waitForFunction(() => window.farhavenStatus.audio.played > 22000 &&
                                   window.farhavenStatus.audio.peakPlayed > 1000, null, { timeout: 20_000 });
  assert.doesNotMatch(await page.textContent('#notice'), /No sound/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('index.html from the disk says why it cannot play, and what would', async () => {
  const context = await browser.newContext();
  const { page } = await open(context, pathToFileURL(join(dist, 'index.html')).href);
  await page.waitForFunction(() => window.farhavenStatus.error, null, { timeout: 10_000 });
  assert.match(await page.textContent('#message'), /Cannot load .*open farhaven\.html/);
  await context.close();
});

test('a second visit plays with the network gone', async () => {
  const context = await browser.newContext();
  const first = await open(context, `${site.url}index.html`);
  // The first visit's service worker has every file once it is active.
  await first.page.evaluate(() => navigator.serviceWorker.ready);
  await first.page.close();
  await context.setOffline(true);
  const { page, errors } = await open(context, `${site.url}index.html${kRun}`);
  const got = await result(page);
  assert.equal(got.exitCode, 0);
  assert.ok(got.hashes === want, 'the offline run\'s frames differ from farhaven-render\'s');
  assert.deepEqual(errors, []);
  // The manifest a phone reads to put the site on its home screen.
  const manifest = JSON.parse(await page.evaluate(
    () => fetch('manifest.webmanifest').then((response) => response.text())));
  assert.equal(manifest.start_url, './');
  await context.close();
});

test('the first visit takes each file from the server once', async () => {
  // What the server sends in full (200) on a visit, by path, with the bytes.
  const sent = [];
  const log = (request, response) => {
    const writeHead = response.writeHead;
    response.writeHead = (status, headers) => {
      if (status === 200) {
        sent.push({ path: new URL(request.url, site.url).pathname, bytes: Number(headers['Content-Length']) });
      }
      return writeHead.call(response, status, headers);
    };
  };
  site.server.on('request', log);
  try {
    const context = await browser.newContext();
    const { page, errors } = await open(context, `${site.url}index.html`);
    await page.waitForFunction(() => window.farhavenStatus.pictures > 0, null, { timeout: 10_000 });
    await page.evaluate(() => navigator.serviceWorker.ready);  // it has every file then
    const paths = sent.map(({ path }) => path);
    const twice = paths.filter((path, i) => paths.indexOf(path) !== i);
    assert.deepEqual(twice, [], `sent more than once: ${twice}`);
    // The large files went, each once, compressed as the build made them.
    const total = sent.reduce((sum, { bytes }) => sum + bytes, 0);
    const largest = ['intro.wasm', 'assets.pack', 'intro.js', 'page.js']
      .reduce((sum, name) => sum + readFileSync(join(dist, `${name}.br`)).length, 0);
    assert.ok(total >= largest && total < largest + 64 * 1024,
              `the visit took ${total} bytes; its largest files are ${largest}`);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    site.server.off('request', log);
  }
});

test('the server\'s validators: the same bytes again are 304, other bytes are not', async () => {
  const { headers } = await get('intro.wasm', 'br');
  assert.ok(headers.etag && headers['last-modified']);
  const cases = [
    { accept: 'br', ask: { 'If-None-Match': headers.etag }, status: 304 },
    { accept: 'br', ask: { 'If-None-Match': `W/${headers.etag}, "other"` }, status: 304 },
    { accept: 'gzip', ask: { 'If-None-Match': headers.etag }, status: 200 },  // another copy
    { accept: 'br', ask: { 'If-None-Match': '"other"' }, status: 200 },
    { accept: 'br', ask: { 'If-Modified-Since': headers['last-modified'] }, status: 304 },
    { accept: 'br', ask: { 'If-Modified-Since': new Date(0).toUTCString() }, status: 200 },
  ];
  for (const { accept, ask, status } of cases) {
    const got = await get('intro.wasm', accept, ask);
    assert.equal(got.status, status, `${accept} ${JSON.stringify(ask)}`);
    if (status === 304) assert.equal(got.body.length, 0);
  }
});

test('while it loads the page says how far it has come', async () => {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  await context.addInitScript(() => {
    window.farhavenSaid = [];
    new MutationObserver(() => {
      const line = document.getElementById('message')?.textContent;
      if (line && window.farhavenSaid.at(-1) !== line) window.farhavenSaid.push(line);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  const { page } = await open(context, `${site.url}index.html${kRun}`);
  await result(page);
  const said = await page.evaluate(() => window.farhavenSaid);
  assert.ok(said.some((line) => /^Loading… \d+ (%|KB)$/.test(line)), `the page said ${said}`);
  await context.close();
});

test('without JavaScript the page says so and shows no control', async () => {
  const context = await browser.newContext({ javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(`${site.url}index.html`);
  assert.match(await page.innerText('body'), /with JavaScript/);
  assert.equal(await page.locator('button:visible').count(), 0);
  await context.close();
});

// A GET of `name` with Accept-Encoding `accept` and the `more` headers: the
// status, the headers and the body.
function get(name, accept, more = {}) {
  return new Promise((done, failed) => {
    request(`${site.url}${name}`, { headers: { ...(accept ? { 'Accept-Encoding': accept } : {}), ...more } },
            (response) => {
              const pieces = [];
              response.on('data', (piece) => pieces.push(piece));
              response.on('end', () => done({ status: response.statusCode, headers: response.headers,
                                              body: Buffer.concat(pieces) }));
            }).on('error', failed).end();
  });
}

describe('the server sends the compressed copies', () => {
  const cases = [
    { accept: 'gzip, deflate, br', encoding: 'br', decode: brotliDecompressSync },
    { accept: 'gzip', encoding: 'gzip', decode: gunzipSync },
    { accept: 'br;q=0, gzip', encoding: 'gzip', decode: gunzipSync },
    { accept: 'br;q=0, gzip;q=0', encoding: undefined, decode: (body) => body },
    { accept: '', encoding: undefined, decode: (body) => body },
  ];
  for (const { accept, encoding, decode } of cases) {
    test(`Accept-Encoding "${accept}": ${encoding || 'the file as it is'}`, async () => {
      const raw = readFileSync(join(dist, 'intro.wasm'));
      const { headers, body } = await get('intro.wasm', accept);
      assert.equal(headers['content-encoding'], encoding);
      assert.equal(headers['content-type'], 'application/wasm');
      assert.equal(Number(headers['content-length']), body.length);
      assert.ok(decode(body).equals(raw), 'the file sent is not intro.wasm');
    });
  }

  test('a small file has no copies and goes as it is', async () => {
    const { headers, body } = await get('sw.js', 'gzip, br');
    assert.equal(headers['content-encoding'], undefined);
    assert.ok(body.equals(readFileSync(join(dist, 'sw.js'))));
  });
});
