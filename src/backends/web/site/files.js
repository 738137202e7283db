// Other asset files: opened or dropped, the intro plays them in place of the
// site's own; one file is read as a file with a linked directory, and for
// several files the intro looks for the separate files by name.
import { gesture } from './controls.js';
import { notice } from './notice.js';
import { elements, state } from './state.js';

// The intro's files are small; larger ones are not its files, and would
// only fill the program's memory.
const kMostFileBytes = 64 * 1024 * 1024;
const kMostBytes = 128 * 1024 * 1024;

// A name as it can be shown: control characters written out.
function shownName(name) {
  // eslint-disable-next-line no-control-regex -- the control characters are what it looks for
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

// Watches the controls and the drops that give files; `replay()` leaves the
// run in progress and plays the files now in state.assetFiles.
export function watchFiles(replay) {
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
    state.assetFiles = read;
    notice('program', '');
    notice('files', [`Playing ${read.map(({ name }) => shownName(name)).join(', ')}`, ...lines].join('\n'));
    replay();
  }

  elements.open.addEventListener('click', () => elements.files.click());
  // Back to the site's own assets after other files.
  elements.own.addEventListener('click', () => {
    gesture();
    state.assetFiles = null;
    notice('program', '');
    notice('files', '');
    replay();
  });
  elements.files.addEventListener('change', () => {
    playFiles([...elements.files.files].map((file) => ({ file, folder: false })));
    elements.files.value = '';
  });

  const { stage, drop } = elements;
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
}
