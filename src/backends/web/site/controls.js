// The viewer's controls around the picture: pause, the chapters and the seek
// bar, the volume, the system's media keys, a link to the moment on view and
// fullscreen. What they ask of the program goes as commands, taken at its
// frame boundaries.
import { sound } from './audio.js';
import { notice, passingNotice } from './notice.js';
import { elements, kFramesPerKilosecond, kFramesPerSecond, state } from './state.js';

const { stage, seekBar, marks } = elements;

export function command(kind, fields = {}) {
  if (!state.running) return;
  // A move not yet taken gives way to the next.
  if (kind === 'seek') {
    for (let i = state.commands.length - 1; i >= 0; --i) {
      if (state.commands[i].kind === 'seek') state.commands.splice(i, 1);
    }
  }
  state.commands.push({ kind, ...fields });
}

// A user gesture: sound may start now.
export function gesture() {
  state.gestured = true;
  notice('start', '');
  sound.start();
}

// ---- Pause ----------------------------------------------------------------------

export function setPaused(value) {
  state.paused = value;
  if (value) sound.pause(); else sound.resume();
  elements.pause.textContent = value ? 'Play' : 'Pause';
  elements.pause.title = `${value ? 'Play' : 'Pause'} (Pause key; Space or K after the menu)`;
  stage.classList.toggle('paused', value);
  if ('mediaSession' in navigator) navigator.mediaSession.playbackState = value ? 'paused' : 'playing';
}

export function pause() {
  if (!state.running || state.paused) return;
  command('pause');
  setPaused(true);
}

export function resume() {
  if (!state.running || !state.paused) return;
  state.resumeOnKey = false;
  sound.start();
  command('resume');
  setPaused(false);
}

export function togglePause() {
  if (state.paused) resume(); else pause();
}

elements.pause.addEventListener('click', () => togglePause());

// The tab hidden pauses; shown again, it plays on if the page paused it.
document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    if (state.running && !state.paused) {
      pause();
      state.pausedByHiding = true;
    }
  } else if (state.pausedByHiding) {
    state.pausedByHiding = false;
    resume();
  }
});

// ---- The moment on view and the chapters --------------------------------------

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
  const timeline = state.timeline;
  const total = timeline ? ` / ${formatTime(timeline.total - 1)}` : '';
  elements.time.textContent = `${formatTime(frame)}${total}`;
  elements.chapter.textContent = chapterTitle(chapter);
  seekBar.setAttribute('aria-valuetext',
                       `${formatTime(frame)}${total ? ` of ${formatTime(timeline.total - 1)}` : ''}` +
                       `${chapter ? `, ${chapterTitle(chapter)}` : ''}`);
}

// The system's media controls hear where the run is, now and then (they
// move their own position on between times).
let positionTold = -Infinity;
function tellPosition(force) {
  const timeline = state.timeline;
  if (!('mediaSession' in navigator) || !timeline || !navigator.mediaSession.setPositionState) return;
  const now = performance.now();
  if (!force && now - positionTold < 1000) return;
  positionTold = now;
  const duration = (timeline.total - 1) / kFramesPerSecond;
  try {
    navigator.mediaSession.setPositionState({
      duration, playbackRate: 1, position: Math.min(duration, state.onView.frame / kFramesPerSecond),
    });
  } catch (error) {
    console.warn(`No media position: ${error.message}`);
  }
}

// From the program: a picture put on view, or a change of pause.
export function onNow(now) {
  const before = state.onView;
  state.onView = now;
  tellPosition(!before || before.paused !== now.paused || Math.abs(now.frame - before.frame) > 2);
  if (!state.seeking) seekBar.value = String(now.frame);
  showMoment(now.frame, now.chapter);
  // A pause or a play not yet taken has the last word.
  const asked = state.commands.some(({ kind }) => kind === 'pause' || kind === 'resume');
  if (!asked && now.paused !== state.paused) setPaused(now.paused);
}

// The default run's chapters for the seek bar: from the site (timeline.json)
// for its own assets, from the program's survey for other files (null while
// there are none). Each mark names its chapter on hover and on focus, and
// goes there when chosen.
export function setTimeline(timeline) {
  state.timeline = timeline;
  if (!timeline) {
    seekBar.disabled = true;
    marks.replaceChildren();
    return;
  }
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
  if (state.onView) showMoment(state.onView.frame, state.onView.chapter);
}

// The chapter of the default run that `frame` lies in.
function chapterAt(frame) {
  let name = '';
  for (const { chapter, frame: first } of state.timeline?.chapters || []) if (first <= frame) name = chapter;
  return name;
}

let dragged = false;  // the seek bar is dragged by the pointer: it lets the focus go after
seekBar.addEventListener('pointerdown', () => { dragged = true; });
seekBar.addEventListener('input', () => {
  state.seeking = true;
  showMoment(Number(seekBar.value), chapterAt(Number(seekBar.value)));
});
seekBar.addEventListener('change', () => {
  state.seeking = false;
  command('seek', { frame: Number(seekBar.value) });
  if (dragged) seekBar.blur();  // keys go to the intro, not to the bar
  dragged = false;
});

// The focused seek bar's keys: the arrows move a second, PageUp and
// PageDown a chapter, Home and End to the start and the last frame. None
// of them reaches the intro. True when `code` is one of them.
export function seekKey(code) {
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

elements.previous.addEventListener('click', () => command('chapter', { step: -1 }));
elements.next.addEventListener('click', () => command('chapter', { step: 1 }));

// ---- Volume ---------------------------------------------------------------------

function showVolume() {
  elements.mute.textContent = sound.muted ? 'Unmute' : 'Mute';
  elements.mute.setAttribute('aria-pressed', String(sound.muted));
  elements.volume.value = String(Math.round(sound.volume * 100));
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

export function toggleMute() {
  setVolume(sound.volume, !sound.muted);
}

try {
  const kept = JSON.parse(localStorage.getItem('farhaven-volume') || 'null');
  if (kept && kept.volume >= 0 && kept.volume <= 1) sound.setVolume(kept.volume, Boolean(kept.muted));
} catch {
  // nothing kept
}
showVolume();
elements.mute.addEventListener('click', () => toggleMute());
elements.volume.addEventListener('input', () => setVolume(Number(elements.volume.value) / 100, false));
elements.volume.addEventListener('change', () => elements.volume.blur());

// ---- The system's media keys and controls --------------------------------------

if ('mediaSession' in navigator) {
  const session = navigator.mediaSession;
  const seekToFrame = (frame) => command('seek', { frame: Math.max(0, Math.min(Number(seekBar.max), frame)) });
  try {
    session.metadata = new MediaMetadata({ title: 'Farhaven' });
    session.setActionHandler('play', () => resume());
    session.setActionHandler('pause', () => pause());
    session.setActionHandler('previoustrack', () => command('chapter', { step: -1 }));
    session.setActionHandler('nexttrack', () => command('chapter', { step: 1 }));
    const seekBy = (seconds) =>
      seekToFrame((state.onView ? state.onView.frame : 0) + Math.round(seconds * kFramesPerSecond));
    session.setActionHandler('seekbackward', (details) => seekBy(-(details.seekOffset || 10)));
    session.setActionHandler('seekforward', (details) => seekBy(details.seekOffset || 10));
    session.setActionHandler('seekto', (details) => seekToFrame(Math.floor(details.seekTime * kFramesPerSecond)));
  } catch (error) {
    console.warn(`No media keys: ${error.message}`);
  }
}

// ---- A link to the moment on view ---------------------------------------------

// A time that the program turns back into this very frame: it takes frame
// floor(t x 70.086), and whole milliseconds keep that exact.
function momentOf(frame) {
  const ms = Math.ceil((frame * 1e6) / kFramesPerKilosecond);
  return (ms / 1000).toFixed(3).replace(/\.?0+$/, '');
}

function linkToMoment() {
  const link = new URL(location.href);
  for (const name of ['t', 'paused', 'clock', 'key']) link.searchParams.delete(name);
  link.searchParams.set('t', momentOf(state.onView ? state.onView.frame : 0));
  if (state.paused) link.searchParams.set('paused', '');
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

elements.copyLink.addEventListener('click', async () => {
  const link = linkToMoment();
  try {
    await copyText(link);
    passingNotice('Link copied');
  } catch (error) {
    passingNotice(`Could not copy the link (${error.message}): ${link}`);
  }
});

// ---- Fullscreen -------------------------------------------------------------------

// Where an element cannot go fullscreen (an iPhone), the picture fills the
// viewport and the controls step aside.
export function toggleFullscreen() {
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

elements.fullscreen.addEventListener('click', () => toggleFullscreen());
