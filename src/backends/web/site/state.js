// The page's state, in one object that the other modules read and change;
// the address's parameters, the page's elements, and what the page has seen
// (its status, for tests and measurements, on `window` as farhavenStatus,
// farhavenNow, farhavenResult and farhavenLook).

// The address's parameters, their names in any case. Only key= may be
// repeated; any other given twice is refused (both go), with a line.
function readParams(search) {
  const read = new URLSearchParams();
  const repeated = [];
  for (const [rawName, value] of new URLSearchParams(search)) {
    const name = rawName.toLowerCase();
    if (name !== 'key' && read.has(name)) {
      if (!repeated.includes(name)) repeated.push(name);
      continue;
    }
    read.append(name, value);
  }
  for (const name of repeated) read.delete(name);
  return { params: read, repeated };
}

const { params, repeated } = readParams(location.search);

export const address = {
  params,
  repeated,  // the names given more than once
  virtualClock: (params.get('clock') || '').toLowerCase() === 'virtual',
};

// The intro's frame rate: 70.086 frames a second.
export const kFramesPerKilosecond = 70086;
export const kFramesPerSecond = kFramesPerKilosecond / 1000;

const $ = (id) => document.getElementById(id);
export const elements = {
  canvas: $('screen'),
  message: $('message'),
  notice: $('notice'),
  stage: $('stage'),
  bar: $('bar'),
  controls: $('controls'),
  seekBar: $('seek'),
  marks: $('marks'),
  time: $('time'),
  chapter: $('chapter'),
  pause: $('pause'),
  again: $('again'),
  mute: $('mute'),
  volume: $('volume'),
  previous: $('previous'),
  next: $('next'),
  copyLink: $('copy-link'),
  own: $('own'),
  open: $('open'),
  files: $('files'),
  fullscreen: $('fullscreen'),
  drop: $('drop'),
};

export const state = {
  program: null,         // {wasm, assets, keys, timeline}, loaded once
  usages: {},            // KeyboardEvent.code to USB HID usage, from keys.json
  assetFiles: null,      // null: the site's assets.pack; else [{name, data}] the viewer gave
  // What the program last put on view ({frame, chapter, picture, paused}),
  // and the default run's chapters ({total, chapters: [{chapter, frame}]}).
  onView: null,
  timeline: null,
  running: false,        // a real-clock run takes keys and commands
  paused: false,         // as the page last asked or the program last said
  resumeOnKey: false,    // a link waiting for its first gesture
  gestured: false,       // the page has had a user gesture
  pausedByHiding: false,
  commands: [],          // for the program, taken at its frame boundaries
  keys: [],              // usages waiting for the next frame boundary
  seeking: false,        // the seek bar is being dragged
  wakingTap: false,      // a tap that only brings the faded controls back
  look: 'sharp',         // the look on view (look.js)
  stopRun: () => {},     // leaves the run in progress
};

export const status = {
  pictures: 0,            // pictures shown
  picture: null,          // the last one: {width, height, hash}
  firstPictureMs: null,   // performance.now() when the first went up
  runStartMs: null,       // performance.now() when the last run started, and ended
  runEndMs: null,
  statistics: null,       // the real clock's figures (see the program's statistics)
  error: null,            // why the page could not start the intro
  keysSent: 0,            // keys the program has taken from the page
  // The sound: the context's state, the largest sample sent and played,
  // the worklet's underruns, sample frames sent and played.
  audio: { state: 'none', peakSent: 0, peakPlayed: 0, underruns: 0, pushed: 0, played: 0 },
};

// What tests and measurements read: the status, the frame on view, the
// result of a virtual-clock run (set when it ends) and the look.
window.farhavenStatus = status;
window.farhavenNow = () => state.onView &&
  { frame: state.onView.frame, chapter: state.onView.chapter, picture: state.onView.picture };
window.farhavenLook = () => state.look;

export function publishResult(result) {
  window.farhavenResult = result;
}
