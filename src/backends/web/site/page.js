// The page around the intro: loads the program (intro.js, intro.wasm), its
// assets and the key table (keys.json), shows its pictures on the canvas
// with sharp pixels, passes it the keys, a click or a tap, plays its sound
// through an AudioWorklet (sound.js), and around it the viewer's controls:
// pause, the chapters and a seek bar, a link to the moment on view, other
// asset files, fullscreen, looks (look.js). The calls between the program and
// the page are in bridge.js.
//
// The address chooses the clock: index.html plays in real time;
// index.html?clock=virtual runs the whole intro as fast as the browser allows
// on the headless rules, where &key=N (repeatable) presses a key at frame N
// and &nosound takes the sound card away, and sets window.farhavenResult =
// {exitCode, stdout, hashes} when the run ends. On the real clock
// ?t=MOMENT opens at a moment (seconds, m:ss.s or a chapter's name) and plays
// on the first gesture, &paused holds it there; ?separation=, ?interpolation=,
// ?mixrate= and ?pace= choose the sound and the pace. The program checks the
// values: a bad one gives a line beside the picture and the run plays from
// the start. window.farhavenNow() gives {frame, chapter, picture} of the
// frame on view.
import { sound } from './audio.js';
import { startProgram } from './bridge.js';
import { gesture, onNow, setPaused, setTimeline } from './controls.js';
import { watchFiles } from './files.js';
import './keys.js';
import { loadIntro } from './loader.js';
import './look.js';
import { notice, say } from './notice.js';
import { address, elements, publishResult, state, status } from './state.js';

const { params, virtualClock } = address;
const touchScreen = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;

// Address options handed to the program as they stand: ?NAME=VALUE gives
// OPTION VALUE.
const kValueOptions = [
  ['separation', '--separation'],
  ['interpolation', '--interpolation'],
  ['mixrate', '--mix-rate'],
  ['pace', '--pace'],
];

// The arguments of a run; the moment of a link only for the first run,
// the viewer's choices not for a `plain` one. Without a gesture the
// browser plays no sound, so a link opens held at its moment and plays on
// the first gesture.
function settings(first, plain) {
  const args = [];
  if (params.has('clock')) args.push('--clock', params.get('clock').toLowerCase());
  for (const key of params.getAll('key')) args.push('--key', key);
  if (params.has('nosound')) args.push('--no-sound');
  if (plain) return args;
  for (const [name, option] of kValueOptions) {
    if (params.has(name)) args.push(option, params.get(name));
  }
  if (first && params.has('t')) args.push('--start', params.get('t'));
  if (first && (params.has('paused') || (params.has('t') && !virtualClock && !state.gestured))) {
    args.push('--paused');
  }
  return args;
}

// ---- Pictures -----------------------------------------------------------------

// The canvas holds the picture at its own size; the page's style stretches
// it to the 4:3 box with nearest-pixel scaling, so the pixels stay sharp
// and the browser's compositor does the scaling without a copy per size.
// A desynchronized canvas goes to the display without waiting for the
// page's next rendering: the boundaries come at their own pace anyway.
const { canvas } = elements;
const screen = canvas.getContext('2d', { alpha: false, desynchronized: true });
let image = null;

// A picture from a frame boundary, put up at once: `width` x `height`
// RGBA pixels at `address` in the program's memory, read in place, so no
// picture is copied before the canvas takes it. The view is made again
// when the picture moves or the memory grows (the old buffer is then
// detached).
function show(memory, at, width, height, hash) {
  if (!image || image.data.buffer !== memory || image.data.byteOffset !== at ||
      image.width !== width || image.height !== height) {
    image = new ImageData(new Uint8ClampedArray(memory, at, width * height * 4), width, height);
  }
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  screen.putImageData(image, 0, 0);
  status.pictures++;
  status.picture = { width, height, hash };
  if (status.firstPictureMs === null) status.firstPictureMs = performance.now();
}

// ---- The run ------------------------------------------------------------------------

function run(first, plain = false) {
  elements.again.hidden = true;
  say('');
  status.statistics = null;
  status.runStartMs = performance.now();
  status.runEndMs = null;
  let hashes = '';
  let ended = false;
  state.running = !virtualClock;
  state.keys.length = 0;
  state.commands.length = 0;
  state.onView = null;
  const args = settings(first, plain);
  // The site's own assets come with their chapters; other files are surveyed.
  elements.own.hidden = !state.assetFiles;
  setTimeline(state.assetFiles ? null : state.program.timeline);
  state.resumeOnKey = args.includes('--paused') && !params.has('paused');
  setPaused(args.includes('--paused'));
  if (!virtualClock && touchScreen && !state.gestured) notice('start', 'Tap to start');

  const handlers = {
    show,
    takeKey: () => {
      const usage = state.keys.shift() || 0;
      if (usage) status.keysSent++;
      return usage;
    },
    takeCommand: () => state.commands.shift() || null,
    audioAvailable: () => sound.available(),
    audioHeard: (rate) => sound.heard(rate),
    audioRestart: () => sound.restart(),
    audioPush: (samples, start) => sound.push(samples, start),
    audioStop: () => sound.stop(),
    statistics: (figures) => { status.statistics = figures; },
    notice: (text) => notice('program', text),
    line: (text) => notice('viewer', text),
    now: onNow,
    chapters: setTimeline,
    ended: (code, text) => { hashes = text; },
  };

  const finish = (code, stdout, stderr) => {
    if (ended) return;
    ended = true;
    state.running = false;
    setPaused(false);
    const errors = stderr.trim();
    // A program that refuses one of the address's choices outright: the
    // reason beside the picture, and the intro from the start without them.
    if (code === 2 && !virtualClock && !plain && args.length > settings(false, true).length) {
      notice('program', errors);
      run(false, true);
      return;
    }
    if (errors) say(errors);
    status.runEndMs = performance.now();
    publishResult({ exitCode: code, stdout, hashes });
    elements.again.hidden = false;
    if (!virtualClock) elements.again.focus();
  };

  const program = startProgram({
    wasm: state.program.wasm,
    args,
    files: { assets: state.program.assets, timeline: state.program.timeline, files: state.assetFiles },
    handlers,
    onExit: finish,
    onAbort: (what, stdout, stderr) => {
      say(`The intro stopped: ${what}`);
      finish(-1, stdout, stderr);
    },
    onFailure: (error) => say(`Cannot start intro.wasm: ${error.message}`),
  });

  state.stopRun = () => {
    if (ended) return;
    ended = true;
    program.leave();
    state.running = false;
    sound.stop();
  };
}

// Other files, or the site's own again: the run in progress makes way.
watchFiles(() => {
  state.stopRun();
  run(false);
});

elements.again.addEventListener('click', () => {
  gesture();
  notice('files', '');
  run(false);
});

async function start() {
  elements.bar.hidden = false;  // the controls work now
  if (address.repeated.length) {
    notice('address', address.repeated.map((name) => `${name}: given more than once; the address takes it once`)
      .join('\n'));
  }
  notice('sound', sound.missing());
  try {
    state.program = await loadIntro(say);
    // The PC's keys, and Pause, which only the viewer takes (usage 72).
    state.usages = { ...state.program.keys, Pause: 72 };
  } catch (error) {
    say(error.message);
    status.error = error.message;
    return;
  }
  run(true);
}

start();
