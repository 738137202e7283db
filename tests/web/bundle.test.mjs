// The page's modules as one script (scripts/lib/bundle-modules.mjs): a
// bundle runs its modules once each, after those they import, with the
// imports bound; what it cannot turn faithfully it refuses, naming it.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { runInNewContext } from 'node:vm';

import { bundleModules } from '../../scripts/lib/bundle-modules.mjs';

// The bundle of `files` ({name: text}) from `entry`, or the error it gives.
function bundle(files, entry = 'main') {
  const dir = mkdtempSync(join(tmpdir(), 'farhaven-bundle-'));
  try {
    for (const [name, text] of Object.entries(files)) writeFileSync(join(dir, `${name}.js`), text);
    return bundleModules(dir, entry);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('a bundle runs each module once, after what it imports, with its imports bound', () => {
  const { script, modules } = bundle({
    state: "export const state = { count: 0 };\nlog.push('state');\n",
    counter: "import { state } from './state.js';\n" +
             'export function add() { state.count++; }\n' +
             "export async function later() { return 1; }\nlog.push('counter');\n",
    main: "import { add as plus,\n  later } from './counter.js';\nimport './side.js';\n" +
          "import { state } from './state.js';\n" +
          "plus();\nplus();\nlog.push(`main ${state.count} ${typeof later}`);\n",
    side: "import { state } from './state.js';\nstate.count += 10;\nlog.push('side');\n",
  });
  assert.deepEqual(modules, ['state', 'counter', 'side', 'main']);
  const log = [];
  runInNewContext(script, { log });
  assert.deepEqual(log, ['state', 'counter', 'side', 'main 12 function']);
});

test('what a bundle cannot turn faithfully is refused', () => {
  const cases = [
    { files: { main: 'export let count = 0;\n' }, error: /cannot bundle "export let count = 0;"/ },
    { files: { main: 'export default 1;\n' }, error: /cannot bundle "export default 1;"/ },
    { files: { main: "import * as all from './x.js';\n", x: '' }, error: /cannot bundle "import \* as all/ },
    { files: { main: "import { a } from './x.js';\n", x: 'export const b = 1;\n' },
      error: /main\.js imports a, which x\.js does not export/ },
    { files: { main: "import './x.js';\n", x: "import './main.js';\n" }, error: /import each other/ },
    { files: { main: "import './missing.js';\n" }, error: /ENOENT/ },
  ];
  for (const { files, error } of cases) assert.throws(() => bundle(files), error, Object.keys(files).join());
});
