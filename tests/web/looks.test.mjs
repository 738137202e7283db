// The page's looks (?look=), read back from chromium's screenshots of the
// menu, which holds still until a key: pixels shows only the colours of the
// picture on #screen, in whole blocks; crt draws 400 lines, each with a darker
// last row, at least 80 % as bright as sharp, on the text-mode menu and on a
// mode 13h scene held by a link; an unknown look is refused with a line and
// the page shows sharp; Alt+L and the Look button go to the next look.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

import { chromium } from 'playwright-core';

import { serveSite } from '../../scripts/lib/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.FARHAVEN_WEB_DIST || join(root, 'build-web/dist');
const chromiumPath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'])
  .toString().trim();
const kViewport = { width: 1600, height: 1200 };  // 3 rows for each of 400 lines

let site, browser;

before(async () => {
  site = await serveSite(dist, 0);
  browser = await chromium.launch({ executablePath: chromiumPath });
});

after(async () => {
  await browser?.close();
  site?.server.close();
});

// An 8-bit RGB or RGBA PNG as chromium writes it: { width, height, rgb }.
function decodePng(buffer) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at), type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'an 8-bit PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, 'an RGB or RGBA PNG');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data)), stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (line[x] + predictor) & 0xFF;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) rows.copy(rgb, 3 * i, channels * i, channels * i + 3);
  return { width, height, rgb };
}

// The menu in `look`: the screenshot, the colours of the picture on #screen,
// the look the page took and its line.
async function menuIn(query) {
  const page = await browser.newPage({ viewport: kViewport, deviceScaleFactor: 1 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${site.url}index.html${query}`);
  await page.waitForFunction(() => window.farhavenStatus?.pictures > 0, null, { timeout: 20_000 });
  await page.waitForTimeout(500);  // the next display refresh draws it
  // The cursor blinks: the colours of the picture as it is at the shot.
  const colours = await page.evaluate(() => {
    const screen = document.getElementById('screen');
    const pixels = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    const found = new Set([0]);
    for (let i = 0; i < pixels.length; i += 4) found.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    return [...found];
  });
  const controlsTop = await page.evaluate(() => document.getElementById('bar').getBoundingClientRect().top);
  const shot = decodePng(await page.screenshot());
  const look = await page.evaluate(() => window.farhavenLook());
  const picture = await page.evaluate(() => window.farhavenStatus.picture);
  const line = await page.evaluate(() => document.getElementById('look-refused')?.textContent ?? '');
  await page.close();
  assert.deepEqual(errors, []);
  return { shot, colours: new Set(colours), look, line, controlsTop, picture };
}

// The sum of red, green and blue of row y over the middle 1200 columns.
function rowBrightness(shot, y) {
  let sum = 0;
  for (let x = 200; x < 1400; ++x) for (let c = 0; c < 3; ++c) sum += shot.rgb[3 * (y * shot.width + x) + c];
  return sum;
}

describe('the looks', () => {
  test('pixels shows only the picture\'s colours', async () => {
    const { shot, colours, look, controlsTop } = await menuIn('?look=pixels');
    assert.equal(look, 'pixels');
    // The controls are drawn over the picture's foot: leave their strip out.
    let off = 0;
    for (let y = 0; y < Math.floor(controlsTop); ++y) {
      for (let x = 0; x < shot.width; ++x) {
        const i = 3 * (y * shot.width + x);
        if (!colours.has((shot.rgb[i] << 16) | (shot.rgb[i + 1] << 8) | shot.rgb[i + 2])) ++off;
      }
    }
    assert.equal(off, 0, `${off} pixels of colours the picture does not have`);
  });

  // The menu is text mode (720x400); the moment in the rotozoomer is mode 13h
  // (320x200), whose rows the look doubles before it draws its lines. Both
  // are held (&paused), so that crt and sharp show the same picture: the
  // menu's cursor blinks while it plays.
  const crtCases = [
    { name: 'the text-mode menu', query: '&paused', width: 720, height: 400 },
    { name: 'a mode 13h scene', query: '&t=1:32&paused', width: 320, height: 200 },
  ];
  for (const { name, query, width, height } of crtCases) {
    test(`crt draws 400 lines with a darker gap each on ${name} (those above the controls), at least 80 % as bright as sharp`, async () => {
      const crt = await menuIn(`?look=crt${query}`);
      const sharp = await menuIn(`?look=Sharp${query}`);
      assert.equal(sharp.look, 'sharp');
      assert.deepEqual([crt.picture.width, crt.picture.height], [width, height]);
      assert.equal(crt.picture.hash, sharp.picture.hash);
      let lines = 0, darker = 0, crtSum = 0, sharpSum = 0;
      for (let line = 0; line < 400 && 3 * line + 3 <= crt.controlsTop; ++line) {
        const rows = [0, 1, 2].map((r) => rowBrightness(crt.shot, 3 * line + r));
        for (let r = 0; r < 3; ++r) sharpSum += rowBrightness(sharp.shot, 3 * line + r);
        crtSum += rows[0] + rows[1] + rows[2];
        const core = Math.max(rows[0], rows[1]);
        if (core < 3 * 16 * 1200 / 100) continue;  // next to nothing to show
        ++lines;
        if (rows[2] < 0.75 * core) ++darker;
      }
      assert.ok(lines > 50, `only ${lines} lines show anything`);
      assert.equal(darker, lines, `${lines - darker} of ${lines} lines have no darker last row`);
      assert.ok(crtSum >= 0.8 * sharpSum, `crt is ${(100 * crtSum / sharpSum).toFixed(1)} % of sharp`);
    });
  }

  test('an unknown look is refused with a line and the page shows sharp', async () => {
    const { look, line } = await menuIn('?look=blur');
    assert.equal(look, 'sharp');
    assert.match(line, /sharp, pixels or crt/);
  });

  // As in the window: Alt+L is the viewer's, and neither the Alt nor the L
  // reaches the intro; the key after it does, alone.
  test('Alt+L and the Look button go to the next look; no key of Alt+L reaches the intro', async () => {
    const page = await browser.newPage({ viewport: kViewport, deviceScaleFactor: 1 });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${site.url}index.html`);
    await page.waitForFunction(() => window.farhavenStatus?.pictures > 0, null, { timeout: 20_000 });
    await page.keyboard.press('Alt+KeyL');
    assert.equal(await page.evaluate(() => window.farhavenLook()), 'pixels');
    await page.click('#look');
    assert.equal(await page.evaluate(() => window.farhavenLook()), 'crt');
    assert.equal(await page.textContent('#look'), 'Look: crt');
    await page.keyboard.press('Alt+KeyL');
    assert.equal(await page.evaluate(() => window.farhavenLook()), 'sharp');
    await page.keyboard.press('KeyN');
    await page.waitForFunction(() => window.farhavenStatus.keysSent > 0, null, { timeout: 20_000 });
    assert.equal(await page.evaluate(() => window.farhavenStatus.keysSent), 1);
    await page.close();
    assert.deepEqual(errors, []);
  });
});
