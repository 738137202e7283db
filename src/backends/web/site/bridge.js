// The program (intro.js, intro.wasm) and everything that passes between it
// and the page, declared here alone: its arguments and files, the calls it
// makes into the page (Module.page, from the program's EM_JS functions) with
// what they carry, and its end. JSON from the program is read here; the
// rest of the page sees objects.

// The calls of a run, given the page's `handlers`:
//   show(memory, address, width, height, hash)  a picture at a frame boundary
//   takeKey()              the next key's USB HID usage, 0 when none waits
//   takeCommand()          the next command, {kind, frame?, step?} or null:
//                          pause, resume, toggle-pause, restart,
//                          seek {frame}, chapter {step: -1 or 1}
//   audioAvailable(), audioHeard(rate), audioRestart(), audioPush(samples,
//   start), audioStop()    the sound (audio.js)
//   statistics(object)     the real clock's figures
//   notice(text), line(text)  the program's and the viewer's lines
//   now({frame, chapter, picture, paused})  what is on view
//   chapters({total, chapters: [{chapter, frame}]})  the default run
//   ended(code, hashes)    the run is over; on the virtual clock its frame list
// A run that is left stops at its next call into the page: 'unwind' leaves
// the program quietly, as the runtime's own unwinding to the event loop does.
function pageCalls(handlers, isLeft) {
  const calls = {
    show: handlers.show,
    takeKey: handlers.takeKey,
    takeCommand: handlers.takeCommand,
    audioAvailable: handlers.audioAvailable,
    audioHeard: handlers.audioHeard,
    audioRestart: handlers.audioRestart,
    audioPush: handlers.audioPush,
    audioStop: handlers.audioStop,
    statistics: (json) => handlers.statistics(JSON.parse(json)),
    notice: handlers.notice,
    line: handlers.line,
    now: (json) => handlers.now(JSON.parse(json)),
    chapters: (json) => handlers.chapters(JSON.parse(json)),
    ended: (code, hashes) => handlers.ended(code, hashes || ''),
  };
  return Object.fromEntries(Object.entries(calls).map(([name, call]) => [name, (...values) => {
    if (isLeft()) throw 'unwind';
    return call(...values);
  }]));
}

// The program's files: the site's assets.pack with the default run that the
// page knows for it (/default-run: the frame count, then "FRAME NAME" for
// each chapter), so that the program needs no survey; or files the viewer
// gave, in the working folder /files, one of them also as /assets.pack.
function writeFiles(FS, { assets, timeline, files }) {
  if (!files) {
    FS.writeFile('/assets.pack', assets);
    const { total, chapters } = timeline;
    FS.writeFile('/default-run', `${total}\n${chapters.map(({ chapter, frame }) => `${frame} ${chapter}\n`).join('')}`);
    return;
  }
  FS.mkdir('/files');
  for (const { name, data } of files) FS.writeFile(`/files/${name.replace(/\//g, '_')}`, data);
  FS.writeFile('/assets.pack', files.length === 1 ? files[0].data : new Uint8Array(0));
  FS.chdir('/files');
}

// The program's own rules that the page follows (web_bridge.cpp): the looks'
// layout and the viewer's keys. They are those of the program of the latest
// run, whose exports stay callable once it has ended; until the first program
// has started there are none, and `ready()` is false.
let rulesOf = null;  // the latest program, once it can be called

// A NUL-terminated string of the program's memory at `at`.
function stringAt(module, at) {
  const bytes = module.HEAPU8;
  let end = at;
  while (bytes[end]) ++end;
  return new TextDecoder().decode(bytes.subarray(at, end));
}

// `call(module, scratch)` with `bytes` bytes of the program's memory at
// `scratch`, freed after.
function withMemory(bytes, call) {
  const module = rulesOf;
  const scratch = module._malloc(bytes);
  try {
    return call(module, scratch);
  } finally {
    module._free(scratch);
  }
}

export const rules = {
  ready: () => rulesOf !== null,

  // The look named `name` in any case (its number), or -1 for none.
  look(name) {
    const text = new TextEncoder().encode(name);
    return withMemory(text.length + 1, (module, at) => {
      module.HEAPU8.set(text, at);
      module.HEAPU8[at + text.length] = 0;
      return module._FarhavenLookOfName(at);
    });
  },

  lookName: (look) => stringAt(rulesOf, rulesOf._FarhavenLookName(look)),
  nextLook: (look) => rulesOf._FarhavenNextLook(look),
  // The names, for a line that refuses any other: "sharp, pixels or crt".
  lookNames: () => stringAt(rulesOf, rulesOf._FarhavenLookNames()),

  // How look number `look` shows a sourceWidth x sourceHeight picture on a
  // width x height screen: {canvas: {width, height}, rect: {x, y, width, height},
  // nearest, levels}: the canvas the picture is drawn into with nearest
  // neighbour, where it goes, whether the screen scales it with nearest
  // neighbour too (else smoothed), and for crt the level of each screen row
  // of the rect (a Uint8Array, in 1/255), else null.
  lookLayout(look, sourceWidth, sourceHeight, width, height) {
    return withMemory(8 * 4, (module, at) => {
      module._FarhavenLookLayout(look, sourceWidth, sourceHeight, width, height, at);
      const [canvasWidth, canvasHeight, x, y, rectWidth, rectHeight, lines, nearest] =
        module.HEAP32.subarray(at >> 2, (at >> 2) + 8);
      const levels = lines === 0 ? null : withMemory(rectHeight, (_, rows) => {
        module._FarhavenCrtRowLevels(lines, rectHeight, rows);
        return module.HEAPU8.slice(rows, rows + rectHeight);
      });
      return { canvas: { width: canvasWidth, height: canvasHeight },
               rect: { x, y, width: rectWidth, height: rectHeight }, nearest: nearest !== 0, levels };
    });
  },

  // A key pressed (`down`) or let go, with its USB HID usage, as the window
  // takes it: {toIntro: the usages for the intro, in order, command: null or
  // one of 'fullscreen', 'pause', 'previous-chapter', 'next-chapter',
  // 'restart', 'next-look'}. `pauseKeys`: Space and K pause (past the menu).
  takeKey(usage, { down, repeat, alt, pauseKeys }) {
    return withMemory(2 * 4, (module, at) => {
      const flags = (down ? 1 : 0) | (repeat ? 2 : 0) | (alt ? 4 : 0) | (pauseKeys ? 8 : 0);
      const taken = module._FarhavenTakeKey(usage, flags, at);
      const kCommands = [null, 'fullscreen', 'pause', 'previous-chapter', 'next-chapter', 'restart',
                         'next-look'];
      return { toIntro: [...module.HEAP32.subarray(at >> 2, (at >> 2) + (taken & 3))],
               command: kCommands[taken >> 2] ?? null };
    });
  },

  // Forgets an Alt held back.
  forgetKeys() {
    rulesOf._FarhavenForgetKeys();
  },
};

// Starts a run of the program: `wasm` compiled, `args` its arguments, `files`
// as writeFiles takes them, `handlers` the page's side of its calls.
// `onExit(code, stdout, stderr)` hears of its end, `onAbort(what, stdout,
// stderr)` of a crash, `onFailure(error)` of a program that cannot be instantiated.
// Returns {leave()}, which drops the run: it hears nothing more.
export function startProgram({ wasm, args, files, handlers, onExit, onAbort, onFailure }) {
  let left = false;
  const stdout = [], stderr = [];
  const output = () => [stdout, stderr].map((bytes) => new TextDecoder().decode(new Uint8Array(bytes)));
  // intro.js (built with -sMODULARIZE) makes a program with createIntro.
  const module = {
    arguments: args,
    page: pageCalls(handlers, () => left),
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(wasm, imports).then(done, onFailure);
      return {};
    },
    onRuntimeInitialized: () => { rulesOf = module; },
    preRun: [(module) => {
      writeFiles(module.FS, files);
      module.FS.init(null, (c) => { if (c !== null) stdout.push(c); },
                     (c) => { if (c !== null) stderr.push(c); });
    }],
    onExit: (code) => { if (!left) onExit(code, ...output()); },
    onAbort: (what) => { if (!left) onAbort(what, ...output()); },
  };
  globalThis.createIntro(module);
  return { leave() { left = true; } };
}
