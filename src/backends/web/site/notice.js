// The page's lines: the message in the middle (loading, an error) and the
// line beside the picture.
import { elements } from './state.js';

export function say(text) {
  elements.message.textContent = text;
}

// The line's parts, in the order shown: the page's own (how to start, an
// address refused, why there is no sound), the program's, the viewer's (the
// program's word on the run: a survey running, a link past the end), the
// files' (which files play and which were refused, until the next files or
// the next run) and a passing word such as "Link copied".
const notices = { start: '', address: '', sound: '', program: '', viewer: '', files: '', passing: '' };
let passingTimer = 0;

export function notice(part, text) {
  notices[part] = text;
  const lines = Object.values(notices).filter(Boolean);
  elements.notice.textContent = lines.join('\n');
  elements.notice.hidden = lines.length === 0;
}

export function passingNotice(text) {
  notice('passing', text);
  clearTimeout(passingTimer);
  passingTimer = setTimeout(() => notice('passing', ''), 2500);
}
