// The page around the intro: loads the program (intro.js, intro.wasm) and its
// assets through loader.js, shows its pictures on the canvas with sharp
// pixels, passes it the keys, plays its sound through an AudioWorklet
// (sound.js) and, at the end, offers to play again. The program calls the page through `Module.page`.
//
// The address chooses the clock: index.html plays in real time;
// index.html?clock=virtual runs the whole intro as fast as the browser allows
// on the headless rules, where &key=N (repeatable) presses a key at frame N
// and &nosound takes the sound card away, and sets window.farhavenResult =
// {exitCode, stdout, hashes} when the run ends.
'use strict';

(() => {
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  const againButton = document.getElementById('again');
  const fullscreenButton = document.getElementById('fullscreen');
  const stage = document.getElementById('stage');

  const params = new URLSearchParams(location.search);
  const virtualClock = params.get('clock') === 'virtual';

  // What the page has seen, for tests and measurements.
  const status = window.farhavenStatus = {
    pictures: 0,            // pictures shown
    picture: null,          // the last one: {width, height, hash}
    firstPictureMs: null,   // performance.now() when the first went up
    runStartMs: null,       // performance.now() when the last run started, and ended
    runEndMs: null,
    statistics: null,       // the real clock's figures (see the program's statistics)
    error: null,            // why the page could not start the intro
    audio: { state: 'none', peakSent: 0, peakPlayed: 0, underruns: 0, pushed: 0 },
  };

  function say(text) {
    message.textContent = text;
  }

  // The program's settings from the address.
  function settings() {
    const args = [];
    if (params.has('clock')) args.push('--clock', params.get('clock'));
    for (const key of params.getAll('key')) args.push('--key', key);
    if (params.has('nosound')) args.push('--no-sound');
    return args;
  }

  // ---- Pictures -----------------------------------------------------------------

  // The canvas holds the picture at its own size; the page's style stretches
  // it to the 4:3 box with nearest-pixel scaling, so the pixels stay sharp
  // and the browser's compositor does the scaling without a copy per size.
  // A desynchronized canvas goes to the display without waiting for the
  // page's next rendering: the boundaries come at their own pace anyway.
  const screen = canvas.getContext('2d', { alpha: false, desynchronized: true });
  let image = null;

  // A picture from a frame boundary, put up at once: `width` x `height`
  // RGBA pixels at `address` in the program's memory, read in place, so no
  // picture is copied before the canvas takes it. The view is made again
  // when the picture moves or the memory grows (the old buffer is then
  // detached).
  function show(memory, address, width, height, hash) {
    if (!image || image.data.buffer !== memory || image.data.byteOffset !== address ||
        image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(memory, address, width * height * 4), width, height);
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

  // ---- Sound ----------------------------------------------------------------------

  const kIntroRate = 22000;

  const sound = {
    context: null,
    node: null,
    queue: 0,        // the queue being filled; reports of older ones are stale
    report: null,    // the worklet's last report

    available() {
      return typeof AudioWorkletNode !== 'undefined' && window.isSecureContext;
    },

    // On a user gesture (the menu's key, the play-again button): the context
    // may only start running then.
    start() {
      if (virtualClock || !this.available()) return;
      if (this.context) {
        if (this.context.state !== 'running') this.context.resume();
        return;
      }
      // The sound is mixed ahead and the frames follow what is heard, so a
      // longer output latency changes nothing on view; the larger blocks it
      // takes wake the audio threads less often.
      try {
        this.context = new AudioContext({ sampleRate: kIntroRate, latencyHint: 'playback' });
      } catch (error) {
        console.warn(`No sound: ${error.message}`);
        return;
      }
      this.context.resume();
      status.audio.state = this.context.state;
      this.context.onstatechange = () => { status.audio.state = this.context.state; };
      this.context.audioWorklet.addModule(farhavenLoader.moduleUrl('sound.js')).then(() => {
        this.node = new AudioWorkletNode(this.context, 'farhaven-sound',
                                         { numberOfInputs: 0, outputChannelCount: [2] });
        this.node.port.onmessage = ({ data }) => {
          if (data.queue === this.queue) this.report = data;
          status.audio.peakPlayed = data.peak;
          status.audio.underruns = data.underruns;
        };
        this.node.connect(this.context.destination);
        this.restart();
      }, (error) => console.warn(`No sound: ${error.message}`));
    },

    // The frame of this queue's clock at the speaker by now, or -1 when the
    // sound does not run (or not at `rate`).
    heard(rate) {
      const context = this.context;
      if (!this.node || context.state !== 'running' || context.sampleRate !== rate) return -1;
      const report = this.report;
      if (!report) return 0;
      // The audio clock at the speaker now, from its last timestamp.
      const stamp = context.getOutputTimestamp();
      let speaker = stamp.contextTime * rate;
      if (stamp.performanceTime > 0) {
        speaker += Math.max(0, performance.now() - stamp.performanceTime) * rate / 1000;
      }
      return Math.max(0, report.clock + (speaker - report.frame));
    },

    restart() {
      this.queue++;
      this.report = null;
      if (this.node) this.node.port.postMessage({ restart: this.queue });
    },

    // Samples to play from frame `start` of this queue's clock on.
    push(samples, start) {
      if (!this.node) return;
      let peak = status.audio.peakSent;
      for (let i = 0; i < samples.length; ++i) {
        const size = Math.abs(samples[i]);
        if (size > peak) peak = size;
      }
      status.audio.peakSent = peak;
      status.audio.pushed += samples.length / 2;
      this.node.port.postMessage({ samples, start }, [samples.buffer]);
    },

    stop() {
      if (this.node) this.node.port.postMessage({ clear: true });
      if (this.context && this.context.state === 'running') this.context.suspend();
    },
  };

  // ---- Keys -------------------------------------------------------------------------

  // KeyboardEvent.code to USB HID keyboard usage; the program turns the usage
  // into the PC's scan code, as the window does with SDL's.
  const kUsages = {
    Enter: 0x28, Escape: 0x29, Backspace: 0x2A, Tab: 0x2B, Space: 0x2C, Minus: 0x2D,
    Equal: 0x2E, BracketLeft: 0x2F, BracketRight: 0x30, Backslash: 0x31, Semicolon: 0x33,
    Quote: 0x34, Backquote: 0x35, Comma: 0x36, Period: 0x37, Slash: 0x38, CapsLock: 0x39,
    PrintScreen: 0x46, ScrollLock: 0x47, Pause: 0x48, Insert: 0x49, Home: 0x4A, PageUp: 0x4B,
    Delete: 0x4C, End: 0x4D, PageDown: 0x4E, ArrowRight: 0x4F, ArrowLeft: 0x50, ArrowDown: 0x51,
    ArrowUp: 0x52, NumLock: 0x53, NumpadDivide: 0x54, NumpadMultiply: 0x55,
    NumpadSubtract: 0x56, NumpadAdd: 0x57, NumpadEnter: 0x58, NumpadDecimal: 0x63,
    IntlBackslash: 0x64, ContextMenu: 0x65, ControlLeft: 0xE0, ShiftLeft: 0xE1, AltLeft: 0xE2,
    MetaLeft: 0xE3, ControlRight: 0xE4, ShiftRight: 0xE5, AltRight: 0xE6, MetaRight: 0xE7,
  };
  for (let i = 0; i < 26; ++i) kUsages[`Key${String.fromCharCode(65 + i)}`] = 0x04 + i;
  for (let i = 1; i <= 9; ++i) kUsages[`Digit${i}`] = 0x1D + i;
  kUsages.Digit0 = 0x27;
  for (let i = 1; i <= 12; ++i) kUsages[`F${i}`] = 0x39 + i;
  for (let i = 1; i <= 9; ++i) kUsages[`Numpad${i}`] = 0x58 + i;
  kUsages.Numpad0 = 0x62;

  const keys = [];       // usages waiting for the next frame boundary
  let heldAlt = 0;       // an Alt press not yet passed on: it may start Alt+Enter
  let running = false;   // a real-clock run takes keys

  function isAlt(code) {
    return code === 'AltLeft' || code === 'AltRight';
  }

  window.addEventListener('keydown', (event) => {
    if ((event.code === 'Enter' || event.code === 'NumpadEnter') && event.altKey) {
      event.preventDefault();
      heldAlt = 0;  // the page's key, not the intro's
      if (!event.repeat) toggleFullscreen();
      return;
    }
    const usage = kUsages[event.code];
    if (!running || !usage) return;
    // The page keeps its own shortcuts (reload, developer tools and the like).
    if (!event.ctrlKey && !event.metaKey && !/^F\d+$/.test(event.code)) event.preventDefault();
    if (event.repeat) return;
    sound.start();  // the first key is the page's first user gesture
    if (isAlt(event.code)) {
      heldAlt = usage;
      return;
    }
    if (heldAlt) keys.push(heldAlt);
    heldAlt = 0;
    keys.push(usage);
  });

  window.addEventListener('keyup', (event) => {
    if (isAlt(event.code) && heldAlt) {
      if (running) keys.push(heldAlt);  // Alt alone after all
      heldAlt = 0;
    }
  });

  // ---- Fullscreen -------------------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch((error) => console.warn(`No fullscreen: ${error.message}`));
    }
  }

  fullscreenButton.addEventListener('click', () => {
    fullscreenButton.blur();  // keys go to the intro, not to the button
    toggleFullscreen();
  });

  // ---- The run ------------------------------------------------------------------------

  let program = null;  // {wasm, assets}, loaded once

  async function run() {
    againButton.hidden = true;
    say('');
    status.statistics = null;
    status.runStartMs = performance.now();
    status.runEndMs = null;
    const stdout = [], stderr = [];
    let hashes = '';
    let ended = false;
    running = !virtualClock;
    keys.length = 0;
    heldAlt = 0;

    const page = {
      show,
      takeKey: () => keys.shift() || 0,
      audioAvailable: () => sound.available(),
      audioHeard: (rate) => sound.heard(rate),
      audioRestart: () => sound.restart(),
      audioPush: (samples, start) => sound.push(samples, start),
      audioStop: () => sound.stop(),
      statistics: (json) => { status.statistics = JSON.parse(json); },
      ended: (code, text) => { hashes = text || ''; },
    };

    const finish = (code) => {
      if (ended) return;
      ended = true;
      running = false;
      const decoder = new TextDecoder();
      const result = { exitCode: code, stdout: decoder.decode(new Uint8Array(stdout)), hashes };
      const errors = decoder.decode(new Uint8Array(stderr)).trim();
      if (errors) say(errors);
      status.runEndMs = performance.now();
      window.farhavenResult = result;
      againButton.hidden = false;
      if (!virtualClock) againButton.focus();
    };

    await createIntro({
      arguments: settings(),
      page,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(program.wasm, imports).then(done, (error) => {
          say(`Cannot start intro.wasm: ${error.message}`);
        });
        return {};
      },
      preRun: [(module) => {
        module.FS.writeFile('/assets.pack', program.assets);
        module.FS.init(null, (c) => { if (c !== null) stdout.push(c); },
                       (c) => { if (c !== null) stderr.push(c); });
      }],
      onExit: finish,
      onAbort: (what) => {
        say(`The intro stopped: ${what}`);
        finish(-1);
      },
    });
  }

  againButton.addEventListener('click', () => {
    sound.start();
    run();
  });

  async function start() {
    document.getElementById('controls').hidden = false;  // they work now
    try {
      program = await farhavenLoader.loadIntro(say);
    } catch (error) {
      say(error.message);
      status.error = error.message;
      return;
    }
    await run();
  }

  start();
})();
