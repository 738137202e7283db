// The page's looks, as the window has them (viewer/look.h): sharp (the
// default: whole factors with nearest neighbour, then smoothed down to the
// 4:3 box), pixels (whole factors alone, centred on black) and crt (400
// lines smoothed into the box, the last screen row of each a darker gap).
// ?look=NAME chooses one; the Look button goes to the next.
//
// The program puts its pictures on #screen at their own size; this draws the
// one on view onto a canvas of its own laid over it, at each display refresh
// that follows a new picture, in device pixels.
import { rules } from './bridge.js';
import { elements, state, status } from './state.js';

const { canvas: screen, stage, controls } = elements;

// ?look=NAME, read once the program's rules are there (the first run).
let asked = new URLSearchParams(location.search).get('look');

const view = document.createElement('canvas');
const gaps = document.createElement('canvas');
// The gaps over the picture, both over #screen and under the page's lines
// and buttons.
let after = screen;
for (const canvas of [view, gaps]) {
  canvas.setAttribute('aria-hidden', 'true');
  Object.assign(canvas.style, { position: 'absolute', display: 'block', pointerEvents: 'none' });
  stage.insertBefore(canvas, after.nextSibling);
  after = canvas;
}
gaps.style.mixBlendMode = 'multiply';
gaps.style.imageRendering = 'pixelated';
screen.style.visibility = 'hidden';  // still in place: it holds the picture and its size
const context = view.getContext('2d', { alpha: false });

// Places `canvas` over the area's rectangle `rect`, in device pixels.
function place(canvas, rect, ratio) {
  Object.assign(canvas.style, {
    left: `${rect.x / ratio}px`, top: `${rect.y / ratio}px`,
    width: `${rect.width / ratio}px`, height: `${rect.height / ratio}px`,
  });
}

let rulesTaken = false;
let laidOut = '';  // what the layout was made for
let shown = -1;    // the picture last drawn (the page's count)

// Lays the view out for the look, the screen and the picture, as the
// program's rules have it; true when anything changed.
function layOut() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.round(stage.clientWidth * ratio), height = Math.round(stage.clientHeight * ratio);
  const w = screen.width, h = screen.height;
  const key = [state.look, width, height, w, h, ratio].join();
  if (key === laidOut) return false;
  laidOut = key;
  const look = rules.look(state.look);
  const { canvas, rect, nearest, levels } = rules.lookLayout(look, w, h, width, height);
  view.width = canvas.width;
  view.height = canvas.height;
  view.style.imageRendering = nearest ? 'pixelated' : 'auto';
  place(view, rect, ratio);
  gaps.style.display = levels ? 'block' : 'none';
  if (levels) {
    gaps.width = 1;
    gaps.height = rect.height;
    const image = new ImageData(1, rect.height);
    for (let y = 0; y < rect.height; ++y) {
      image.data.fill(levels[y], 4 * y, 4 * y + 3);
      image.data[4 * y + 3] = 255;
    }
    gaps.getContext('2d').putImageData(image, 0, 0);
    place(gaps, rect, ratio);
  }
  return true;
}

// The Look button goes to the next look, as Alt+L does.
const button = document.createElement('button');
button.type = 'button';
button.id = 'look';
const label = () => { button.textContent = `Look: ${state.look}`; };
label();
button.addEventListener('click', (event) => {
  event.stopPropagation();  // not a key for the intro
  nextLook();
});
controls.insertBefore(button, controls.firstChild);

export function nextLook() {
  if (rules.ready()) state.look = rules.lookName(rules.nextLook(rules.look(state.look)));
  label();
}

// Once the program's rules are there: the look asked for, and the button's title.
function takeRules() {
  button.title = `How the picture is shown: ${rules.lookNames()}`;
  if (asked === null) return;
  const look = rules.look(asked);
  if (look >= 0) {
    state.look = rules.lookName(look);
  } else {
    // A line of its own, beside the page's: the intro plays on in sharp.
    const refused = document.createElement('p');
    refused.id = 'look-refused';
    refused.setAttribute('role', 'status');
    refused.textContent = `?look= takes ${rules.lookNames()}, not "${asked}"`;
    Object.assign(refused.style, { position: 'absolute', left: '0', right: '0', bottom: '48px',
                                   margin: '0', textAlign: 'center', color: '#ddd',
                                   font: '16px/1.5 sans-serif', zIndex: '1' });
    stage.appendChild(refused);
  }
  asked = null;
  label();
}

function frame() {
  requestAnimationFrame(frame);
  if (!rules.ready()) return;
  if (!rulesTaken) {
    rulesTaken = true;
    takeRules();
  }
  if (layOut() || status.pictures !== shown) {
    shown = status.pictures;
    context.imageSmoothingEnabled = false;
    context.drawImage(screen, 0, 0, view.width, view.height);
  }
}
requestAnimationFrame(frame);

