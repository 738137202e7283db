// Keys, clicks and taps: the intro's keys (as USB HID usages, from
// keys.json) and the viewer's, which are the window's (the program's rules:
// Pause; Alt+Enter, Alt+Left, Alt+Right, Alt+Home, Alt+L; Space and K past
// the menu), with M past the menu for the page's mute; and the controls
// that fade away.
import { rules } from './bridge.js';
import { command, gesture, resume, seekKey, toggleFullscreen, toggleMute, togglePause }
  from './controls.js';
import { nextLook } from './look.js';
import { elements, state } from './state.js';

const { stage, bar, seekBar } = elements;
const kSpace = 'Space';  // what a click or a tap is for the intro

// The viewer's commands, as the program's rules name them.
const kCommands = {
  'fullscreen': () => toggleFullscreen(),
  'pause': () => {
    gesture();
    togglePause();
  },
  'previous-chapter': () => command('chapter', { step: -1 }),
  'next-chapter': () => command('chapter', { step: 1 }),
  'restart': () => command('restart'),
  'next-look': () => nextLook(),
};

function isAlt(code) {
  return code === 'AltLeft' || code === 'AltRight';
}

function pastMenu() {
  return state.running && state.onView !== null && state.onView.chapter !== '' &&
    state.onView.chapter !== 'Start';
}

// The keys for the intro and the viewer's command of a key event, by the
// program's rules; null for a key neither knows, or before the program has
// started.
function take(event, down) {
  const usage = state.usages[event.code];
  if (!usage || !rules.ready()) return null;
  return rules.takeKey(usage, {
    down, repeat: event.repeat, alt: event.altKey,
    pauseKeys: pastMenu() && !event.ctrlKey && !event.metaKey,
  });
}

window.addEventListener('keydown', (event) => {
  if (event.target === elements.volume && /^Arrow|^Page|^Home$|^End$/.test(event.code)) return;
  const modified = event.altKey || event.ctrlKey || event.metaKey;
  if (event.code === 'KeyM' && pastMenu() && !modified) {
    event.preventDefault();
    if (!event.repeat) {
      gesture();
      toggleMute();
    }
    return;
  }
  if (document.activeElement === seekBar && !seekBar.disabled && !modified && seekKey(event.code)) {
    event.preventDefault();
    gesture();
    return;
  }
  const taken = take(event, true);
  if (!taken) return;
  if (taken.command) {
    event.preventDefault();
    kCommands[taken.command]();
    return;
  }
  if (!state.running) {
    rules.forgetKeys();
    return;
  }
  // The page keeps its own shortcuts (reload, developer tools and the like).
  if (!event.ctrlKey && !event.metaKey && !/^F\d+$/.test(event.code)) event.preventDefault();
  if (event.repeat) return;
  gesture();
  if (state.paused) {
    // Held: the first key of a link plays it; otherwise keys wait for the play.
    rules.forgetKeys();
    if (state.resumeOnKey && !isAlt(event.code)) resume();
    return;
  }
  state.keys.push(...taken.toIntro);
});

window.addEventListener('keyup', (event) => {
  const taken = take(event, false);
  if (taken && state.running && !state.paused) state.keys.push(...taken.toIntro);  // Alt alone after all
});

// A click or a tap anywhere but on the controls is a key for the intro;
// while held, it plays.
stage.addEventListener('click', (event) => {
  if (bar.contains(event.target)) return;
  gesture();
  if (state.wakingTap) {
    state.wakingTap = false;
    return;
  }
  if (!state.running) return;
  if (state.paused) resume(); else state.keys.push(state.usages[kSpace]);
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
  if (event.pointerType !== 'mouse' && stage.classList.contains('idle') && !state.paused &&
      !bar.contains(event.target)) {
    state.wakingTap = true;
  }
  wake();
}, { capture: true });
// Keys on a focused control keep the controls on view.
window.addEventListener('keydown', () => { if (bar.contains(document.activeElement)) wake(); },
                        { capture: true });
wake();

