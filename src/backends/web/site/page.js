// The page around the intro: loads the program (intro.js, intro.wasm), its
// assets and the key table (keys.json) through loader.js, shows its pictures
// on the canvas with sharp pixels, passes it the keys, a click or a tap,
// plays its sound through an AudioWorklet (sound.js), and around it the
// viewer's controls: pause, the chapters and a seek bar, a link to the moment
// on view, other asset files, fullscreen. The program calls the page through
// `Module.page`.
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
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const message = $('message');
  const noticeLine = $('notice');
  const stage = $('stage');
  const bar = $('bar');
  const seekBar = $('seek');
  const marks = $('marks');
  const timeLabel = $('time');
  const chapterLabel = $('chapter');
  const pauseButton = $('pause');
  const againButton = $('again');
  const fileInput = $('files');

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
    return { read, repeated };
  }
  const { read: params, repeated: repeatedParams } = readParams(location.search);
  const virtualClock = (params.get('clock') || '').toLowerCase() === 'virtual';
  const touchScreen = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  const kFramesPerSecond = 70.086;

  // What the page has seen, for tests and measurements.
  const status = window.farhavenStatus = {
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

  function say(text) {
    message.textContent = text;
  }

  // ---- The line beside the picture ------------------------------------------------

  // Its parts, in the order shown: the page's own (how to start, why there is
  // no sound, a passing word such as "Link copied") and the program's.
  // The viewer's line is the program's word on the run: a survey running, a
  // link past the end.
  // The files' line says which files play and which were refused, until the
  // next files or the next run.
  const notices = { start: '', address: '', sound: '', program: '', viewer: '', files: '', passing: '' };
  let passingTimer = 0;

  function notice(part, text) {
    notices[part] = text;
    const lines = Object.values(notices).filter(Boolean);
    noticeLine.textContent = lines.join('\n');
    noticeLine.hidden = lines.length === 0;
  }

  function passingNotice(text) {
    notice('passing', text);
    clearTimeout(passingTimer);
    passingTimer = setTimeout(() => notice('passing', ''), 2500);
  }

  // ---- The program's settings ---------------------------------------------------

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
    if (first && (params.has('paused') || (params.has('t') && !virtualClock && !gestured))) {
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
    held: false,     // suspended by a pause, or resuming from one
    playing: false,  // the worklet has played: its device has started
    gain: null,      // the volume, between the worklet and the speaker
    volume: 1,       // 0 to 1, as the viewer set it
    muted: false,

    available() {
      return typeof AudioWorkletNode !== 'undefined' && window.isSecureContext;
    },

    // Why there is no sound, or '' when there can be or it was turned off.
    // (The program says what follows: the opening waits for a key.)
    missing() {
      if (virtualClock || params.has('nosound') || this.available()) return '';
      if (!window.isSecureContext) {
        return 'No sound: browsers give it only to pages on https or on this computer (localhost).';
      }
      return 'No sound: this browser has no AudioWorklet.';
    },

    // On a user gesture (a key, a click or a tap, a button): the context may
    // only start running then.
    start() {
      if (navigator.audioSession) navigator.audioSession.type = 'playback';  // past a ringer switch
      if (virtualClock || !this.available()) return;
      if (this.context) {
        if (this.context.state !== 'running' && !this.held) this.context.resume();
        return;
      }
      // The sound is mixed ahead and the frames follow what is heard, so a
      // longer output latency changes nothing on view; the larger blocks it
      // takes wake the audio threads less often.
      try {
        this.context = new AudioContext({ sampleRate: kIntroRate, latencyHint: 'playback' });
      } catch (error) {
        notice('sound', `No sound: ${error.message}`);
        return;
      }
      if (!this.held) this.context.resume();
      status.audio.state = this.context.state;
      this.context.onstatechange = () => { status.audio.state = this.context.state; };
      this.context.audioWorklet.addModule(farhavenLoader.moduleUrl('sound.js')).then(() => {
        this.node = new AudioWorkletNode(this.context, 'farhaven-sound',
                                         { numberOfInputs: 0, outputChannelCount: [2] });
        this.node.port.onmessage = ({ data }) => {
          if (data.queue === this.queue) this.report = data;
          status.audio.peakPlayed = data.peak;
          status.audio.underruns = data.underruns;
          status.audio.played = data.total;
          this.playing = true;
        };
        this.gain = new GainNode(this.context);
        this.setVolume(this.volume, this.muted);
        this.node.connect(this.gain).connect(this.context.destination);
        this.restart();
      }, (error) => notice('sound', `No sound: ${error.message}`));
    },

    // The frame of this queue's clock at the speaker by now, or -1 when the
    // sound does not run (or not at `rate`), as before the device has started
    // (which can take a second or more after the context). While held the
    // clock stands where the pause stopped it.
    heard(rate) {
      const context = this.context;
      if (!this.node || !this.playing || context.sampleRate !== rate) return -1;
      if (context.state !== 'running' && !this.held) return -1;
      const report = this.report;
      if (!report) return 0;
      // The audio clock at the speaker now, from its last timestamp.
      const stamp = context.getOutputTimestamp();
      let speaker = stamp.contextTime * rate;
      if (stamp.performanceTime > 0 && context.state === 'running') {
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
    // The volume from 0 to 1, heard as a loudness: its square is the gain.
    setVolume(volume, muted) {
      this.volume = volume;
      this.muted = muted;
      if (this.gain) this.gain.gain.value = muted ? 0 : volume * volume;
    },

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

    // A pause stops the sound at once; the worklet's clock stands still with
    // the context, so it goes on from the same sample.
    pause() {
      this.held = true;
      if (this.context) this.context.suspend();
    },

    resume() {
      if (!this.held) return;
      if (!this.context) {
        this.held = false;
        return;
      }
      this.context.resume().then(() => { this.held = false; }, () => { this.held = false; });
    },
  };

  // ---- The viewer ----------------------------------------------------------------

  // What the program last put on view ({frame, chapter, picture, paused}),
  // and the default run's chapters ({total, chapters: [{chapter, frame}]}).
  let onView = null;
  let timeline = null;
  let paused = false;        // as the page last asked or the program last said
  let resumeOnKey = false;   // a link waiting for its first gesture
  let gestured = false;      // the page has had a user gesture
  let pausedByHiding = false;
  const commands = [];       // for the program, taken at its frame boundaries

  window.farhavenNow = () => onView &&
    { frame: onView.frame, chapter: onView.chapter, picture: onView.picture };

  function command(kind, fields = {}) {
    if (!running) return;
    // A move not yet taken gives way to the next.
    if (kind === 'seek') {
      for (let i = commands.length - 1; i >= 0; --i) if (commands[i].kind === 'seek') commands.splice(i, 1);
    }
    commands.push({ kind, ...fields });
  }

  function setPaused(value) {
    paused = value;
    if (value) sound.pause(); else sound.resume();
    pauseButton.textContent = value ? 'Play' : 'Pause';
    pauseButton.title = `${value ? 'Play' : 'Pause'} (Pause key; Space or K after the menu)`;
    stage.classList.toggle('paused', value);
    if ('mediaSession' in navigator) navigator.mediaSession.playbackState = value ? 'paused' : 'playing';
  }

  function pause() {
    if (!running || paused) return;
    command('pause');
    setPaused(true);
  }

  function resume() {
    if (!running || !paused) return;
    resumeOnKey = false;
    sound.start();
    command('resume');
    setPaused(false);
  }

  // m:ss, whole seconds.
  function formatTime(frame) {
    const seconds = Math.floor(frame / kFramesPerSecond);
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
  }

  // The chapters' titles for people; the program's names stay for links and tools.
  const kChapterTitles = {
    Start: 'Menu',
    OpeningSweep: 'Opening sweep',
    OpeningScene: 'Opening',
    FadeBackgroundToWhite: 'Fade to white',
    CreditsScene: 'Credits',
    ObjectScene: 'Object',
    TunnelScene: 'Tunnel',
    RippleScene: 'Ripple',
    FlagScene: 'Flag',
    RotozoomScene: 'Rotozoom',
    FinalScene: 'Finale',
    MusicFade: 'Music fades',
    ClosingSweep: 'Closing sweep',
    End: 'End',
  };

  // A name the table lacks in words: "SomeNewScene" is "Some new".
  function chapterTitle(name) {
    if (!name) return '';
    if (kChapterTitles[name]) return kChapterTitles[name];
    const words = name.replace(/Scene$/, '').replace(/([a-z0-9])([A-Z])/g, '$1 $2').toLowerCase();
    return words.charAt(0).toUpperCase() + words.slice(1);
  }

  function showMoment(frame, chapter) {
    const total = timeline ? ` / ${formatTime(timeline.total - 1)}` : '';
    timeLabel.textContent = `${formatTime(frame)}${total}`;
    chapterLabel.textContent = chapterTitle(chapter);
    seekBar.setAttribute('aria-valuetext',
                         `${formatTime(frame)}${total ? ` of ${formatTime(timeline.total - 1)}` : ''}` +
                         `${chapter ? `, ${chapterTitle(chapter)}` : ''}`);
  }

  // The system's media controls hear where the run is, now and then (they
  // move their own position on between times).
  let positionTold = -Infinity;
  function tellPosition(force) {
    if (!('mediaSession' in navigator) || !timeline || !navigator.mediaSession.setPositionState) return;
    const now = performance.now();
    if (!force && now - positionTold < 1000) return;
    positionTold = now;
    const duration = (timeline.total - 1) / kFramesPerSecond;
    try {
      navigator.mediaSession.setPositionState({
        duration, playbackRate: 1, position: Math.min(duration, onView.frame / kFramesPerSecond),
      });
    } catch (error) {
      console.warn(`No media position: ${error.message}`);
    }
  }

  // From the program: a picture put on view, or a change of pause.
  function onNow(json) {
    const before = onView;
    onView = JSON.parse(json);
    tellPosition(!before || before.paused !== onView.paused || Math.abs(onView.frame - before.frame) > 2);
    if (!seeking) seekBar.value = String(onView.frame);
    showMoment(onView.frame, onView.chapter);
    // A pause or a play not yet taken has the last word.
    const asked = commands.some(({ kind }) => kind === 'pause' || kind === 'resume');
    if (!asked && onView.paused !== paused) setPaused(onView.paused);
  }

  // The default run's chapters for the seek bar: from the site (timeline.json)
  // for its own assets, from the program's survey for other files. Each mark
  // names its chapter on hover and on focus, and goes there when chosen.
  function setTimeline(known) {
    timeline = known;
    seekBar.max = String(Math.max(0, timeline.total - 1));
    seekBar.disabled = false;
    marks.replaceChildren(...timeline.chapters.map(({ chapter, frame }) => {
      const mark = document.createElement('button');
      mark.type = 'button';
      mark.className = 'mark';
      mark.style.left = `${(100 * frame) / Math.max(1, timeline.total - 1)}%`;
      mark.dataset.title = `${chapterTitle(chapter)} ${formatTime(frame)}`;
      mark.dataset.chapter = chapter;
      mark.setAttribute('aria-label', `${chapterTitle(chapter)}, at ${formatTime(frame)}`);
      mark.addEventListener('click', () => command('seek', { frame }));
      return mark;
    }));
    if (onView) showMoment(onView.frame, onView.chapter);
  }

  function onChapters(json) {
    setTimeline(JSON.parse(json));
  }

  // The chapter of the default run that `frame` lies in.
  function chapterAt(frame) {
    let name = '';
    for (const { chapter, frame: first } of timeline?.chapters || []) if (first <= frame) name = chapter;
    return name;
  }

  let seeking = false;  // the seek bar is being dragged
  let dragged = false;  // by the pointer: the bar lets the focus go after it
  seekBar.addEventListener('pointerdown', () => { dragged = true; });
  seekBar.addEventListener('input', () => {
    seeking = true;
    showMoment(Number(seekBar.value), chapterAt(Number(seekBar.value)));
  });
  seekBar.addEventListener('change', () => {
    seeking = false;
    command('seek', { frame: Number(seekBar.value) });
    if (dragged) seekBar.blur();  // keys go to the intro, not to the bar
    dragged = false;
  });

  // The focused seek bar's keys: the arrows move a second, PageUp and
  // PageDown a chapter, Home and End to the start and the last frame. None
  // of them reaches the intro.
  function seekKey(code) {
    const last = Number(seekBar.max);
    const at = Number(seekBar.value);
    const second = Math.round(kFramesPerSecond);
    const moves = {
      ArrowRight: () => Math.min(last, at + second),
      ArrowUp: () => Math.min(last, at + second),
      ArrowLeft: () => Math.max(0, at - second),
      ArrowDown: () => Math.max(0, at - second),
      Home: () => 0,
      End: () => last,
    };
    if (code === 'PageUp' || code === 'PageDown') {
      command('chapter', { step: code === 'PageUp' ? 1 : -1 });
      return true;
    }
    if (!moves[code]) return false;
    const frame = moves[code]();
    seekBar.value = String(frame);
    showMoment(frame, chapterAt(frame));
    command('seek', { frame });
    return true;
  }

  pauseButton.addEventListener('click', () => (paused ? resume() : pause()));

  // ---- Volume ---------------------------------------------------------------------

  const muteButton = $('mute');
  const volumeBar = $('volume');

  function showVolume() {
    muteButton.textContent = sound.muted ? 'Unmute' : 'Mute';
    muteButton.setAttribute('aria-pressed', String(sound.muted));
    volumeBar.value = String(Math.round(sound.volume * 100));
  }

  function setVolume(volume, muted) {
    sound.setVolume(volume, muted);
    showVolume();
    try {
      localStorage.setItem('farhaven-volume', JSON.stringify({ volume, muted }));
    } catch {
      // a page that may not keep anything keeps the volume for this visit
    }
  }

  function toggleMute() {
    setVolume(sound.volume, !sound.muted);
  }

  try {
    const kept = JSON.parse(localStorage.getItem('farhaven-volume') || 'null');
    if (kept && kept.volume >= 0 && kept.volume <= 1) sound.setVolume(kept.volume, Boolean(kept.muted));
  } catch {
    // nothing kept
  }
  showVolume();
  muteButton.addEventListener('click', () => toggleMute());
  volumeBar.addEventListener('input', () => setVolume(Number(volumeBar.value) / 100, false));
  volumeBar.addEventListener('change', () => volumeBar.blur());
  $('previous').addEventListener('click', () => command('chapter', { step: -1 }));
  $('next').addEventListener('click', () => command('chapter', { step: 1 }));

  // The tab hidden pauses; shown again, it plays on if the page paused it.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (running && !paused) {
        pause();
        pausedByHiding = true;
      }
    } else if (pausedByHiding) {
      pausedByHiding = false;
      resume();
    }
  });

  // The system's media keys and controls.
  if ('mediaSession' in navigator) {
    const session = navigator.mediaSession;
    try {
      session.metadata = new MediaMetadata({ title: 'Farhaven' });
      session.setActionHandler('play', () => resume());
      session.setActionHandler('pause', () => pause());
      session.setActionHandler('previoustrack', () => command('chapter', { step: -1 }));
      session.setActionHandler('nexttrack', () => command('chapter', { step: 1 }));
      const seekBy = (seconds) => () => {
        const frame = (onView ? onView.frame : 0) + Math.round(seconds * kFramesPerSecond);
        command('seek', { frame: Math.max(0, Math.min(Number(seekBar.max), frame)) });
      };
      session.setActionHandler('seekbackward', (details) => seekBy(-(details.seekOffset || 10))());
      session.setActionHandler('seekforward', (details) => seekBy(details.seekOffset || 10)());
      session.setActionHandler('seekto', (details) => {
        const frame = Math.floor(details.seekTime * kFramesPerSecond);
        command('seek', { frame: Math.max(0, Math.min(Number(seekBar.max), frame)) });
      });
    } catch (error) {
      console.warn(`No media keys: ${error.message}`);
    }
  }

  // ---- A link to the moment on view ---------------------------------------------

  // A time that the program turns back into this very frame: it takes frame
  // floor(t x 70.086), and whole milliseconds keep that exact.
  function momentOf(frame) {
    const ms = Math.ceil((frame * 1e6) / 70086);
    return (ms / 1000).toFixed(3).replace(/\.?0+$/, '');
  }

  function linkToMoment() {
    const link = new URL(location.href);
    for (const name of ['t', 'paused', 'clock', 'key']) link.searchParams.delete(name);
    link.searchParams.set('t', momentOf(onView ? onView.frame : 0));
    if (paused) link.searchParams.set('paused', '');
    return link.href.replace(/([?&]paused)=(&|$)/, '$1$2');
  }

  async function copyText(text) {
    if (navigator.clipboard && window.isSecureContext) {
      await navigator.clipboard.writeText(text);
      return;
    }
    const field = document.createElement('textarea');
    field.value = text;
    document.body.appendChild(field);
    field.select();
    const copied = document.execCommand('copy');
    field.remove();
    if (!copied) throw new Error('the browser refused');
  }

  $('copy-link').addEventListener('click', async () => {
    const link = linkToMoment();
    try {
      await copyText(link);
      passingNotice('Link copied');
    } catch (error) {
      passingNotice(`Could not copy the link (${error.message}): ${link}`);
    }
  });

  // ---- Keys, clicks and taps ------------------------------------------------------

  let usages = {};       // KeyboardEvent.code to usage, from keys.json
  const kSpace = 'Space';  // what a click or a tap is for the intro
  const keys = [];       // usages waiting for the next frame boundary
  let heldAlt = 0;       // an Alt press not yet passed on: it may start a viewer's key
  let running = false;   // a real-clock run takes keys and commands

  // Alt with these is the viewer's, never the intro's.
  const kAltKeys = {
    Enter: () => toggleFullscreen(),
    NumpadEnter: () => toggleFullscreen(),
    ArrowLeft: () => command('chapter', { step: -1 }),
    ArrowRight: () => command('chapter', { step: 1 }),
    Home: () => command('restart'),
  };

  function isAlt(code) {
    return code === 'AltLeft' || code === 'AltRight';
  }

  // A user gesture: sound may start now. The first of a link plays it.
  function gesture() {
    gestured = true;
    notice('start', '');
    sound.start();
  }

  // Once the run is past its menu (where every key is the intro's choice),
  // these keys are the viewer's too, beside Pause.
  const kViewerKeys = {
    Space: () => (paused ? resume() : pause()),
    KeyK: () => (paused ? resume() : pause()),
    KeyM: () => toggleMute(),
  };

  function pastMenu() {
    return running && onView !== null && onView.chapter !== '' && onView.chapter !== 'Start';
  }

  window.addEventListener('keydown', (event) => {
    if (event.target === volumeBar && /^Arrow|^Page|^Home$|^End$/.test(event.code)) return;
    if (kViewerKeys[event.code] && pastMenu() && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      if (!event.repeat) {
        gesture();
        kViewerKeys[event.code]();
      }
      return;
    }
    if (document.activeElement === seekBar && !seekBar.disabled && !event.altKey &&
        !event.ctrlKey && !event.metaKey && seekKey(event.code)) {
      event.preventDefault();
      gesture();
      return;
    }
    if (event.altKey && kAltKeys[event.code]) {
      event.preventDefault();
      heldAlt = 0;
      if (!event.repeat) kAltKeys[event.code]();
      return;
    }
    if (event.code === 'Pause') {
      event.preventDefault();
      if (!event.repeat) {
        gesture();
        if (paused) resume(); else pause();
      }
      return;
    }
    const usage = usages[event.code];
    if (!running || !usage) return;
    // The page keeps its own shortcuts (reload, developer tools and the like).
    if (!event.ctrlKey && !event.metaKey && !/^F\d+$/.test(event.code)) event.preventDefault();
    if (event.repeat) return;
    gesture();
    if (paused) {
      // Held: the first key of a link plays it; otherwise keys wait for the play.
      if (resumeOnKey && !isAlt(event.code)) resume();
      return;
    }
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
      if (running && !paused) keys.push(heldAlt);  // Alt alone after all
      heldAlt = 0;
    }
  });

  // A click or a tap anywhere but on the controls is a key for the intro;
  // while held, it plays.
  stage.addEventListener('click', (event) => {
    if (bar.contains(event.target)) return;
    gesture();
    if (wakingTap) {
      wakingTap = false;
      return;
    }
    if (!running) return;
    if (paused) resume(); else keys.push(usages[kSpace]);
  });

  // The controls keep no focus after a click: keys go to the intro.
  bar.addEventListener('click', (event) => {
    gesture();
    const control = event.target.closest('button');
    if (control) control.blur();
  });

  // The controls fade out after 3 s without the mouse moving or a touch over
  // a playing intro; a tap on the picture while they are gone brings them
  // back (and is no key for the intro).
  let idleTimer = 0;
  function wake() {
    stage.classList.remove('idle');
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => stage.classList.add('idle'), 3000);
  }
  stage.addEventListener('pointermove', (event) => { if (event.pointerType === 'mouse') wake(); });
  stage.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'mouse' && stage.classList.contains('idle') && !paused &&
        !bar.contains(event.target)) {
      wakingTap = true;
    }
    wake();
  }, { capture: true });
  let wakingTap = false;
  // Keys on a focused control keep the controls on view.
  window.addEventListener('keydown', () => { if (bar.contains(document.activeElement)) wake(); },
                          { capture: true });
  wake();

  // ---- Fullscreen -------------------------------------------------------------------

  // Where an element cannot go fullscreen (an iPhone), the picture fills the
  // viewport and the controls step aside.
  function toggleFullscreen() {
    const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
    const element = document.fullscreenElement || document.webkitFullscreenElement;
    if (element) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (request) {
      Promise.resolve(request.call(stage)).catch((error) => console.warn(`No fullscreen: ${error.message}`));
    } else {
      document.body.classList.toggle('filled');
    }
  }

  $('fullscreen').addEventListener('click', () => toggleFullscreen());

  // ---- Other asset files -------------------------------------------------------------

  // The files the intro loads: the site's own, or files the viewer gave it.
  // One file is read as a file with a linked directory; without one, and for
  // several files, the intro looks for the separate files by name.
  let assetFiles = null;  // null: the site's assets.pack; else [{name, data}]

  // The intro's files are small; larger ones are not its files, and would
  // only fill the program's memory.
  const kMostFileBytes = 64 * 1024 * 1024;
  const kMostBytes = 128 * 1024 * 1024;

  // A name as it can be shown: control characters written out.
  function shownName(name) {
    return `"${name.replace(/[\u0000-\u001f\u007f-\u009f"\\]/g,
                             (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`)}"`;
  }

  // Why `file` cannot be one of the intro's files, or ''. `folder` is true
  // for a dropped folder.
  function refusal(file, folder) {
    if (folder) return 'a folder (drop the files in it)';
    if (file.name === '' || file.name === '.' || file.name === '..') return 'not a file name';
    if (file.size > kMostFileBytes) {
      return `${Math.round(file.size / 1048576)} MB, larger than any of the intro's files` +
             ` (at most ${kMostFileBytes / 1048576} MB)`;
    }
    return '';
  }

  // Plays the files given (`entries`: [{file, folder}]) that can be the
  // intro's; the others are named in a line that stays until the next files.
  async function playFiles(entries) {
    if (entries.length === 0) return;
    const refused = [];
    const taken = [];
    let bytes = 0;
    for (const { file, folder } of entries) {
      let why = refusal(file, folder);
      if (!why && bytes + file.size > kMostBytes) why = `more than ${kMostBytes / 1048576} MB in all`;
      if (why) {
        refused.push(`${shownName(file.name)}: ${why}`);
      } else {
        taken.push(file);
        bytes += file.size;
      }
    }
    const read = [];
    for (const file of taken) {
      try {
        read.push({ name: file.name, data: new Uint8Array(await file.arrayBuffer()) });
      } catch (error) {
        refused.push(`${shownName(file.name)}: cannot be read (${error.message})`);
      }
    }
    const lines = refused.map((line) => `Not played: ${line}`);
    if (read.length === 0) {
      notice('files', lines.join('\n'));
      return;
    }
    assetFiles = read;
    notice('program', '');
    notice('files', [`Playing ${read.map(({ name }) => shownName(name)).join(', ')}`, ...lines].join('\n'));
    stopRun();
    run(false);
  }

  $('open').addEventListener('click', () => fileInput.click());
  // Back to the site's own assets after other files.
  const ownButton = $('own');
  ownButton.addEventListener('click', () => {
    gesture();
    assetFiles = null;
    notice('program', '');
    notice('files', '');
    stopRun();
    run(false);
  });
  fileInput.addEventListener('change', () => {
    playFiles([...fileInput.files].map((file) => ({ file, folder: false })));
    fileInput.value = '';
  });

  const drop = $('drop');
  const dragsFiles = (event) => [...(event.dataTransfer?.types || [])].includes('Files');
  stage.addEventListener('dragover', (event) => {
    if (!dragsFiles(event)) return;
    event.preventDefault();
    drop.hidden = false;
  });
  stage.addEventListener('dragleave', (event) => {
    if (!stage.contains(event.relatedTarget)) drop.hidden = true;
  });
  stage.addEventListener('drop', (event) => {
    if (!dragsFiles(event)) return;
    event.preventDefault();
    drop.hidden = true;
    // A folder comes as a file that cannot be read; its entry says what it is.
    const items = [...(event.dataTransfer.items || [])].filter((item) => item.kind === 'file');
    const entries = items.length
      ? items.map((item) => ({ file: item.getAsFile(), folder: Boolean(item.webkitGetAsEntry?.()?.isDirectory) }))
        .filter(({ file }) => file)
      : [...event.dataTransfer.files].map((file) => ({ file, folder: false }));
    playFiles(entries);
  });

  function writeAssets(FS) {
    if (!assetFiles) {
      FS.writeFile('/assets.pack', program.assets);
      // The default run of these assets is known: the program needs no survey.
      const { total, chapters } = program.timeline;
      FS.writeFile('/default-run', `${total}\n${chapters.map(({ chapter, frame }) => `${frame} ${chapter}\n`).join('')}`);
      return;
    }
    // Separate files are looked for in the working folder.
    FS.mkdir('/files');
    for (const { name, data } of assetFiles) FS.writeFile(`/files/${name.replace(/\//g, '_')}`, data);
    FS.writeFile('/assets.pack', assetFiles.length === 1 ? assetFiles[0].data : new Uint8Array(0));
    FS.chdir('/files');
  }

  // ---- The run ------------------------------------------------------------------------

  let program = null;   // {wasm, assets}, loaded once
  let stopRun = () => {};

  async function run(first, plain = false) {
    againButton.hidden = true;
    say('');
    status.statistics = null;
    status.runStartMs = performance.now();
    status.runEndMs = null;
    const stdout = [], stderr = [];
    let hashes = '';
    let ended = false, left = false;
    running = !virtualClock;
    keys.length = 0;
    commands.length = 0;
    heldAlt = 0;
    onView = null;
    const args = settings(first, plain);
    // The site's own assets come with their chapters; other files are surveyed.
    ownButton.hidden = !assetFiles;
    if (assetFiles) {
      timeline = null;
      seekBar.disabled = true;
      marks.replaceChildren();
    } else {
      setTimeline(program.timeline);
    }
    resumeOnKey = args.includes('--paused') && !params.has('paused');
    setPaused(args.includes('--paused'));
    if (!virtualClock && touchScreen && !gestured) notice('start', 'Tap to start');

    // Every call from the program. A run that is left (for other files)
    // stops at its next call into the page: 'unwind' leaves the program
    // quietly, as the runtime's own unwinding to the event loop does.
    const live = (call) => (...values) => {
      if (left) throw 'unwind';
      return call(...values);
    };
    const page = Object.fromEntries(Object.entries({
      show,
      takeKey: () => {
        const usage = keys.shift() || 0;
        if (usage) status.keysSent++;
        return usage;
      },
      takeCommand: () => commands.shift() || null,
      audioAvailable: () => sound.available(),
      audioHeard: (rate) => sound.heard(rate),
      audioRestart: () => sound.restart(),
      audioPush: (samples, start) => sound.push(samples, start),
      audioStop: () => sound.stop(),
      statistics: (json) => { status.statistics = JSON.parse(json); },
      notice: (text) => notice('program', text),
      line: (text) => notice('viewer', text),
      now: onNow,
      chapters: onChapters,
      ended: (code, text) => { hashes = text || ''; },
    }).map(([name, call]) => [name, live(call)]));

    const finish = (code) => {
      if (ended) return;
      ended = true;
      running = false;
      setPaused(false);
      const decoder = new TextDecoder();
      const result = { exitCode: code, stdout: decoder.decode(new Uint8Array(stdout)), hashes };
      const errors = decoder.decode(new Uint8Array(stderr)).trim();
      // A program that refuses one of the address's choices outright: the
      // reason beside the picture, and the intro from the start without them.
      if (code === 2 && !virtualClock && !plain && args.length > settings(false, true).length) {
        notice('program', errors);
        run(false, true);
        return;
      }
      if (errors) say(errors);
      status.runEndMs = performance.now();
      window.farhavenResult = result;
      againButton.hidden = false;
      if (!virtualClock) againButton.focus();
    };

    stopRun = () => {
      if (ended) return;
      left = ended = true;
      running = false;
      sound.stop();
    };

    await createIntro({
      arguments: args,
      page,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(program.wasm, imports).then(done, (error) => {
          say(`Cannot start intro.wasm: ${error.message}`);
        });
        return {};
      },
      preRun: [(module) => {
        writeAssets(module.FS);
        module.FS.init(null, (c) => { if (c !== null) stdout.push(c); },
                       (c) => { if (c !== null) stderr.push(c); });
      }],
      onExit: (code) => { if (!left) finish(code); },
      onAbort: (what) => {
        if (left) return;
        say(`The intro stopped: ${what}`);
        finish(-1);
      },
    });
  }

  againButton.addEventListener('click', () => {
    gesture();
    notice('files', '');
    run(false);
  });

  async function start() {
    bar.hidden = false;  // the controls work now
    if (repeatedParams.length) {
      notice('address', repeatedParams.map((name) => `${name}: given more than once; the address takes it once`)
        .join('\n'));
    }
    notice('sound', sound.missing());
    try {
      program = await farhavenLoader.loadIntro(say);
      usages = program.keys;
    } catch (error) {
      say(error.message);
      status.error = error.message;
      return;
    }
    await run(true);
  }

  start();
})();
