// A static server for the browser build's site, on 127.0.0.1 only: the files
// of one folder, nothing outside it, GET and HEAD only. Where the build left
// a compressed copy beside a file (FILE.br, FILE.gz) and the browser takes
// that encoding, the copy is sent as it is, with Content-Encoding. Every
// file goes with its validators (ETag, Last-Modified), and a request that
// has it already (If-None-Match, If-Modified-Since) gets 304 and no body.
//   node scripts/lib/serve.mjs DIR [PORT]   serves DIR (port 0: any free one)
// The browser tests import serveSite() from here.
import { createReadStream } from 'node:fs';
import { realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.pack': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// The encodings a request's Accept-Encoding takes (those with q=0 refused),
// of those the build makes.
function acceptedEncodings(header) {
  const taken = new Set();
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (q && !(Number(q.slice(2)) > 0)) continue;
    taken.add(name.trim());
  }
  return ['br', 'gzip'].filter((name) => taken.has(name) || taken.has('*'));
}

const kSuffixes = { br: '.br', gzip: '.gz' };

// The compressed copy of `found` to send for `accepted`, or null.
async function encodedCopy(found, accepted) {
  for (const encoding of accepted) {
    try {
      const info = await stat(found.file + kSuffixes[encoding]);
      if (info.isFile()) {
        return { file: found.file + kSuffixes[encoding], size: info.size, mtimeMs: info.mtimeMs, encoding };
      }
    } catch {
      // none of this encoding
    }
  }
  return null;
}

// The file under `root` that `urlPath` names, or null when there is none or
// the name would lead outside it.
async function resolveFile(root, urlPath) {
  let name;
  try {
    name = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (name.includes('\0')) return null;
  if (name.endsWith('/')) name += 'index.html';
  try {
    const file = await realpath(join(root, name));
    if (!file.startsWith(root + sep)) return null;
    const info = await stat(file);
    return info.isFile() ? { file, size: info.size, mtimeMs: info.mtimeMs } : null;
  } catch {
    return null;
  }
}

// The validator of the bytes sent: their size and time, and the encoding,
// so that the copies of one file have different tags.
function entityTag(sent, encoding) {
  return `"${sent.size.toString(16)}-${Math.floor(sent.mtimeMs).toString(16)}-${encoding || 'identity'}"`;
}

// True when the request's validators say it has these bytes already.
function notModified(request, tag, modified) {
  const match = request.headers['if-none-match'];
  if (match !== undefined) {
    return match.split(',').map((t) => t.trim().replace(/^W\//, '')).some((t) => t === tag || t === '*');
  }
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(modified / 1000) <= Math.floor(since / 1000);
}

// Serves `dir` on 127.0.0.1:`port`; resolves to {server, url} once it listens.
export async function serveSite(dir, port = 0) {
  const root = await realpath(dir);
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const found = await resolveFile(root, path);
    if (!found) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Not found\n');
      return;
    }
    const copy = await encodedCopy(found, acceptedEncodings(request.headers['accept-encoding']));
    const sent = copy || found;
    const tag = entityTag(sent, copy?.encoding);
    // Any change to the file makes its copies stale as well: the newer time.
    const modified = Math.max(found.mtimeMs, sent.mtimeMs);
    const validators = {
      'Cache-Control': 'no-cache',
      ETag: tag,
      'Last-Modified': new Date(modified).toUTCString(),
      Vary: 'Accept-Encoding',
    };
    if (notModified(request, tag, modified)) {
      response.writeHead(304, validators).end();
      return;
    }
    const headers = {
      'Content-Type': kTypes[extname(found.file)] || 'application/octet-stream',
      'Content-Length': sent.size,
      ...validators,
    };
    if (copy) headers['Content-Encoding'] = copy.encoding;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    createReadStream(sent.file).on('error', () => response.destroy()).pipe(response);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, portText = '8086'] = process.argv.slice(2);
  const port = Number(portText);
  if (!dir || !/^\d+$/.test(portText) || port > 65535) {
    console.error('usage: node scripts/lib/serve.mjs DIR [PORT]  (PORT from 0 to 65535)');
    process.exit(2);
  }
  try {
    const { url } = await serveSite(dir, port);
    console.log(`Serving ${dir} at ${url} (Ctrl+C stops)`);
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  }
}
