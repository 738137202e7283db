// The page's looks, as the window has them (viewer/look.h): sharp (the
// default: whole factors with nearest neighbour, then smoothed down to the
// 4:3 box), pixels (whole factors alone, centred on black) and crt (400
// lines smoothed into the box, the last screen row of each a darker gap).
// ?look=NAME chooses one; the Look button goes to the next.
//
// The program puts its pictures on #screen at their own size; this draws the
// one on view onto a canvas of its own laid over it, at each display refresh
// that follows a new picture, in device pixels.
'use strict';

(() => {
  const kLooks = ['sharp', 'pixels', 'crt'];
  const kGapLevel = 128;  // in 1/255, at 3 screen rows a line or more

  const screen = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const controls = document.getElementById('controls');
  if (!screen || !stage) return;

  const asked = new URLSearchParams(location.search).get('look');
  let look = 'sharp';
  if (asked !== null) {
    if (kLooks.includes(asked.toLowerCase())) {
      look = asked.toLowerCase();
    } else {
      // A line of its own, beside the page's: the intro plays on in sharp.
      const refused = document.createElement('p');
      refused.id = 'look-refused';
      refused.setAttribute('role', 'status');
      refused.textContent = `?look= takes sharp, pixels or crt, not "${asked}"`;
      Object.assign(refused.style, { position: 'absolute', left: '0', right: '0', bottom: '48px',
                                     margin: '0', textAlign: 'center', color: '#ddd',
                                     font: '16px/1.5 sans-serif', zIndex: '1' });
      stage.appendChild(refused);
    }
  }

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

  // The largest 4:3 rectangle of a width x height area, centred.
  function pictureBox(width, height) {
    const box = { x: 0, y: 0, width, height };
    if (width * 3 > height * 4) box.width = Math.floor(height * 4 / 3);
    else box.height = Math.floor(width * 3 / 4);
    box.x = Math.floor((width - box.width) / 2);
    box.y = Math.floor((height - box.height) / 2);
    return box;
  }

  // Whole factors nearest the 4:3 box (the least sum of how far width and
  // height are from the box's, as ratios; the larger on a tie); the box
  // itself when the picture is larger than the area.
  function placePixels(sourceWidth, sourceHeight, width, height) {
    const box = pictureBox(width, height);
    let best = { factorX: 0, factorY: 0, rect: box }, bestDistance = 0;
    for (let fy = 1; fy <= Math.floor(height / sourceHeight); ++fy) {
      for (let fx = 1; fx <= Math.floor(width / sourceWidth); ++fx) {
        const w = fx * sourceWidth, h = fy * sourceHeight;
        const distance = Math.abs(Math.log(w / box.width)) + Math.abs(Math.log(h / box.height));
        if (best.factorX === 0 || distance <= bestDistance + 1e-9) {
          best = { factorX: fx, factorY: fy,
                   rect: { x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), width: w, height: h } };
          bestDistance = distance;
        }
      }
    }
    return best;
  }

  // The level of each of `height` rows showing `lines` lines, in 1/255: the
  // row whose centre is the last of its line is the gap, fading below 3 rows
  // a line to none at 1.
  function crtRowLevels(lines, height) {
    const full = 255 - kGapLevel;
    const depth = Math.max(0, Math.min(full, Math.floor(full * (height - lines) / (2 * lines))));
    const lineOf = (y) => Math.floor((2 * y + 1) * lines / (2 * height));
    const levels = new Uint8Array(height);
    for (let y = 0; y < height; ++y)
      levels[y] = y + 1 === height || lineOf(y + 1) !== lineOf(y) ? 255 - depth : 255;
    return levels;
  }

  // Places `canvas` over the area's rectangle `rect`, in device pixels.
  function place(canvas, rect, ratio) {
    Object.assign(canvas.style, {
      left: `${rect.x / ratio}px`, top: `${rect.y / ratio}px`,
      width: `${rect.width / ratio}px`, height: `${rect.height / ratio}px`,
    });
  }

  let laidOut = '';  // what the layout was made for
  let shown = -1;    // the picture last drawn (the page's count)

  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(stage.clientWidth * ratio), height = Math.round(stage.clientHeight * ratio);
    const w = screen.width, h = screen.height;
    const key = [look, width, height, w, h, ratio].join();
    if (key === laidOut) return false;
    laidOut = key;
    const box = pictureBox(width, height);
    gaps.style.display = look === 'crt' ? 'block' : 'none';
    if (look === 'pixels') {
      const placed = placePixels(w, h, width, height);
      view.width = w;
      view.height = h;
      view.style.imageRendering = 'pixelated';
      place(view, placed.rect, ratio);
      return true;
    }
    // Enlarged by whole factors to at least the box (the lines doubled in
    // crt for mode 13h), then the browser smooths it down.
    const lines = look === 'crt' && h <= 200 ? 2 * h : h;
    view.width = w * Math.ceil(box.width / w);
    view.height = lines * Math.ceil(box.height / lines);
    view.style.imageRendering = 'auto';
    place(view, box, ratio);
    if (look === 'crt') {
      gaps.width = 1;
      gaps.height = box.height;
      const levels = crtRowLevels(lines, box.height);
      const image = new ImageData(1, box.height);
      for (let y = 0; y < box.height; ++y) {
        image.data.fill(levels[y], 4 * y, 4 * y + 3);
        image.data[4 * y + 3] = 255;
      }
      gaps.getContext('2d').putImageData(image, 0, 0);
      place(gaps, box, ratio);
    }
    return true;
  }

  function frame() {
    const status = window.farhavenStatus;
    const pictures = status ? status.pictures : 0;
    if (layOut() || pictures !== shown) {
      shown = pictures;
      context.imageSmoothingEnabled = false;
      context.drawImage(screen, 0, 0, view.width, view.height);
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);

  if (controls) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'look';
    const label = () => { button.textContent = `Look: ${look}`; };
    label();
    button.title = 'How the picture is shown: sharp, pixels or crt';
    button.addEventListener('click', (event) => {
      event.stopPropagation();  // not a key for the intro
      look = kLooks[(kLooks.indexOf(look) + 1) % kLooks.length];
      label();
    });
    controls.insertBefore(button, controls.firstChild);
  }

  // For tests: the look on view.
  window.farhavenLook = () => look;
})();
