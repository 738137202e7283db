// Where the page's files come from. On a site they are fetched (with the
// progress of the large ones); in farhaven.html, the page in one file, the
// build has put them into the page itself (the element #farhaven-files: the
// base64 text of each file by name, as JSON, and intro.js as a script of the
// page). A site also registers its service worker (sw.js), which keeps every
// file for the next visit without the network.
const inline = (() => {
  const element = document.getElementById('farhaven-files');
  return element ? JSON.parse(element.textContent) : null;
})();

function bytesOfBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Fetches `name` whole; `progress(received, total)` hears of each piece
// (`total` is 0 when the server does not say how much is coming, as with
// a compressed transfer, whose length is not the file's).
async function fetchBytes(name, progress) {
  if (inline) {
    if (!(name in inline)) throw new Error(`Cannot load ${name}: it is not in the page`);
    const bytes = bytesOfBase64(inline[name]);
    progress(bytes.length, bytes.length);
    return bytes;
  }
  let response;
  try {
    response = await fetch(name);
  } catch (error) {
    const hint = location.protocol === 'file:'
      ? ' (a page opened from the disk cannot load its files: open farhaven.html, or serve the folder)'
      : '';
    throw new Error(`Cannot load ${name}: ${error.message}${hint}`);
  }
  if (!response.ok) {
    throw new Error(`Cannot load ${name}: HTTP ${response.status} ${response.statusText}`.trim());
  }
  const encoded = response.headers.get('Content-Encoding');
  const total = encoded && encoded !== 'identity' ? 0 : Number(response.headers.get('Content-Length')) || 0;
  if (!response.body) return new Uint8Array(await response.arrayBuffer());
  const reader = response.body.getReader();
  const pieces = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    pieces.push(value);
    received += value.length;
    progress(received, total);
  }
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}

// Runs the classic script `name` in the page (in farhaven.html it is there
// already).
function loadScript(name) {
  if (inline) return Promise.resolve();
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = name;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`Cannot load ${name}`));
    document.head.appendChild(script);
  });
}

// An address for the module `name` (the sound worklet): in farhaven.html a
// data: address of the text the page holds. (A page from the disk has an
// opaque origin, whose blob: addresses the worklet refuses to load.)
export function moduleUrl(name) {
  if (!inline) return name;
  return `data:text/javascript;base64,${inline[name]}`;
}

// A line for the page while its files load: how much of them has come.
function progressLine(parts) {
  let received = 0, total = 0, known = true;
  for (const part of parts.values()) {
    received += part.received;
    total += part.total;
    if (!part.total) known = false;
  }
  if (known && total > 0) return `Loading… ${Math.floor(100 * received / total)} %`;
  return `Loading… ${Math.round(received / 1024)} KB`;
}

function readJson(name, bytes) {
  try {
    return JSON.parse(new TextDecoder().decode(bytes));
  } catch (error) {
    throw new Error(`Cannot read ${name}: ${error.message}`);
  }
}

// The service worker serves a site's files again without the network. It
// can only be registered from http(s) (and the page in one file needs none).
// It is registered once the page's own files have come, so that what it
// keeps comes from the browser's cache (a revalidation, no second copy).
function keepOffline() {
  if (inline || !('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  navigator.serviceWorker.register('sw.js').catch((error) => {
    console.warn(`No offline copy: ${error.message}`);
  });
}

// Loads the files the intro needs at once; `say` shows the progress.
// Resolves to {wasm: the compiled program, assets: the asset bytes, keys:
// the key table (keys.json: KeyboardEvent.code to USB HID usage), timeline:
// the default run of these assets (timeline.json: {total, chapters})}.
export async function loadIntro(say) {
  const parts = new Map();
  let failed = false;  // then the reason stays on view, not the progress
  const show = (name) => (received, total) => {
    parts.set(name, { received, total });
    if (!failed) say(progressLine(parts));
  };
  say('Loading…');
  let wasmBytes, assets, keyBytes, timelineBytes;
  try {
    [wasmBytes, assets, keyBytes, timelineBytes] = await Promise.all([
      fetchBytes('intro.wasm', show('intro.wasm')),
      fetchBytes('assets.pack', show('assets.pack')),
      fetchBytes('keys.json', () => {}),
      fetchBytes('timeline.json', () => {}),
      loadScript('intro.js'),
    ]);
  } catch (error) {
    failed = true;
    throw error;
  }
  const keys = readJson('keys.json', keyBytes);
  const timeline = readJson('timeline.json', timelineBytes);
  keepOffline();
  let wasm;
  try {
    wasm = await WebAssembly.compile(wasmBytes);
  } catch (error) {
    throw new Error(`Cannot start intro.wasm: ${error.message}`);
  }
  return { wasm, assets, keys, timeline };
}
