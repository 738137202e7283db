// The page's JavaScript and the build's scripts, checked by ESLint's
// recommended rules, with no variable used before it is declared and no
// global made by a script (scripts/web-test.sh runs it from the top folder).
import js from '@eslint/js';
import globals from 'globals';

const site = 'src/backends/web/site';
const rules = {
  ...js.configs.recommended.rules,
  'no-use-before-define': ['error', { functions: false, classes: true, variables: true }],
  'no-implicit-globals': 'error',
};

export default [
  {
    files: [`${site}/*.js`],
    ignores: [`${site}/sound.js`, `${site}/sw.js`],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser } },
    rules,
  },
  {
    files: [`${site}/sound.js`],
    languageOptions: {
      sourceType: 'script',
      globals: { AudioWorkletProcessor: 'readonly', registerProcessor: 'readonly', currentFrame: 'readonly' },
    },
    rules,
  },
  {
    files: [`${site}/sw.js`],
    languageOptions: { sourceType: 'script', globals: { ...globals.serviceworker } },
    rules,
  },
  {
    files: ['scripts/lib/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node } },
    rules,
  },
  // The tests run in node and hand functions to the page.
  {
    files: ['tests/web/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
    rules,
  },
];
