// Finishes the browser build's site once its page and program are in place:
//   - the icons (from the native build's generated ones, where there are any)
//     and the web app manifest that names them;
//   - sw.js, the service worker, with the site's files and a version drawn
//     from their contents;
//   - farhaven.html, the page with everything it loads inside it, which plays
//     when opened from the disk;
//   - FILE.gz and FILE.br beside every file over 4 KB, for servers that send
//     them as they are (scripts/web.sh serve).
// Usage: node scripts/lib/finish-site.mjs DIST SW_TEMPLATE ICON_DIR
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, readdirSync, readFileSync, renameSync, rmSync, statSync,
         writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

import { bundleModules } from './bundle-modules.mjs';

const kCompressAbove = 4096;
const kIconSizes = [32, 192, 512];

const [dist, swTemplate, iconDir] = process.argv.slice(2);
if (!dist || !swTemplate || !iconDir) {
  console.error('usage: node scripts/lib/finish-site.mjs DIST SW_TEMPLATE ICON_DIR');
  process.exit(2);
}

// The page's modules: page.js and what it imports.
let bundle;
try {
  bundle = bundleModules(dist, 'page');
} catch (error) {
  console.error(`finish-site: ${error.message}`);
  process.exit(1);
}
const kPageFiles = ['index.html', ...bundle.modules.map((name) => `${name}.js`), 'sound.js', 'keys.json',
                    'timeline.json', 'intro.js', 'intro.wasm', 'assets.pack'];

// Written under a temporary name and renamed, so that no half-written file
// is ever served.
function write(name, content) {
  const path = join(dist, name);
  writeFileSync(`${path}.part`, content);
  renameSync(`${path}.part`, path);
}

function read(name) {
  return readFileSync(join(dist, name));
}

for (const name of kPageFiles) {
  if (!existsSync(join(dist, name))) {
    console.error(`finish-site: ${join(dist, name)} is missing`);
    process.exit(1);
  }
}

// Icons and manifest.
const icons = [];
for (const size of kIconSizes) {
  const from = join(iconDir, `farhaven-${size}.png`);
  if (!existsSync(from)) continue;
  copyFileSync(from, join(dist, `icon-${size}.png`));
  icons.push({ src: `icon-${size}.png`, sizes: `${size}x${size}`, type: 'image/png' });
}
write('manifest.webmanifest', `${JSON.stringify({
  name: 'Farhaven',
  short_name: 'Farhaven',
  description: 'A self-running PC intro from 1996: VGA scenes over a tracker tune.',
  start_url: './',
  scope: './',
  display: 'fullscreen',
  orientation: 'landscape',
  background_color: '#000000',
  theme_color: '#000000',
  icons: icons.filter(({ sizes }) => sizes !== '32x32'),
}, null, 2)}\n`);

// The service worker.
const cached = [...kPageFiles, 'manifest.webmanifest', ...icons.map(({ src }) => src)];
const version = createHash('sha256');
for (const name of cached) version.update(name).update('\0').update(read(name));
write('sw.js', readFileSync(swTemplate, 'utf8')
  .replace('@VERSION@', version.digest('hex').slice(0, 16))
  .replace('/* @FILES@ */', cached.map((name) => JSON.stringify(name)).join(', ')));

// The page in one file: its files as JSON in an element the loader reads,
// intro.js, and the page's modules as one module. Scripts go into the page
// as they are, but for any "</script" in them, which would end the element
// early.
const script = (text, attributes = '') =>
  `<script${attributes}>${text.replace(/<\/(script)/gi, '<\\/$1')}</script>`;
const files = Object.fromEntries(['intro.wasm', 'assets.pack', 'sound.js', 'keys.json', 'timeline.json']
  .map((name) => [name, read(name).toString('base64')]));
let page = read('index.html').toString();
const replace = (pattern, by) => {
  if (!pattern.test(page)) {
    console.error(`finish-site: index.html has no ${pattern}`);
    process.exit(1);
  }
  page = page.replace(pattern, () => by);
};
// A page from the disk has no manifest and no service worker; its icon is in it.
replace(/<link rel="manifest"[^>]*>\n?/, '');
replace(/<link rel="apple-touch-icon"[^>]*>\n?/, '');
const icon = existsSync(join(dist, 'icon-32.png'))
  ? `data:image/png;base64,${read('icon-32.png').toString('base64')}` : 'data:,';
replace(/<link rel="icon"[^>]*>/, `<link rel="icon" href="${icon}">`);
replace(/<script type="module" src="page.js"[^>]*><\/script>/,
        `${script(JSON.stringify(files), ' type="application/json" id="farhaven-files"')}\n` +
        `${script(read('intro.js').toString())}\n${script(bundle.script, ' type="module"')}`);
write('farhaven.html', page);

// Compressed copies, and none left of a file that is gone or small now.
for (const name of readdirSync(dist)) {
  const path = join(dist, name);
  if (/\.(gz|br)$/.test(name)) {
    const original = name.replace(/\.(gz|br)$/, '');
    if (!existsSync(join(dist, original)) || statSync(join(dist, original)).size <= kCompressAbove) {
      rmSync(path);
    }
    continue;
  }
  if (!statSync(path).isFile() || statSync(path).size <= kCompressAbove) continue;
  const content = readFileSync(path);
  write(`${name}.gz`, gzipSync(content, { level: 9 }));
  write(`${name}.br`, brotliCompressSync(content, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_SIZE_HINT]: content.length,
    },
  }));
}
