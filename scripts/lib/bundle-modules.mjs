// The page's ES modules as one script, for the page in one file (a page from
// the disk cannot import files beside it). Each module becomes a function run
// once, in the order of their imports, whose exports are the properties of
// the object it returns; an import becomes a destructuring of that object.
// The modules keep to what this can turn faithfully, and anything else is
// refused: imports as `import { a, b as c } from './x.js';` or
// `import './x.js';`, exports as `export function`, `export async function`,
// `export class` and `export const NAME` (no `let`: a module's changing state
// lives in an object, so every importer sees it change), and no cycles.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const kImport = /^import\s+(?:\{([^}]*)\}\s+from\s+)?'\.\/([\w-]+)\.js';[ \t]*$/gm;
const kExport = /^export\s+(?:(async\s+)?function\s*\*?\s*|class\s+|const\s+)([A-Za-z_$][\w$]*)/gm;

const variable = (name) => `module_${name.replace(/-/g, '_')}`;

// One module's text as {imports: [{from, names: [[imported, local]]}], exports, body}.
export function parseModule(name, text) {
  const imports = [];
  let body = text.replace(kImport, (line, list, from) => {
    const names = (list ?? '').split(',').map((part) => part.trim()).filter(Boolean).map((part) => {
      const match = /^([\w$]+)(?:\s+as\s+([\w$]+))?$/.exec(part);
      if (!match) throw new Error(`${name}.js: cannot bundle the import "${part}"`);
      return [match[1], match[2] ?? match[1]];
    });
    imports.push({ from, names });
    return '';
  });
  const exports = [];
  body = body.replace(kExport, (line, _, exported) => {
    exports.push(exported);
    return line.replace(/^export\s+/, '');
  });
  const left = /^\s*(import|export)\b.*$/m.exec(body);
  if (left) throw new Error(`${name}.js: cannot bundle "${left[0].trim()}"`);
  return { imports, exports, body };
}

// The module `entry` (a name without .js) of `dir` and all it imports, as
// {script, modules: their names, each after those it imports}.
export function bundleModules(dir, entry) {
  const modules = new Map();
  const order = [];
  const visiting = new Set();
  const visit = (name, from) => {
    if (modules.has(name)) return;
    if (visiting.has(name)) throw new Error(`${from}.js and ${name}.js import each other`);
    visiting.add(name);
    const parsed = parseModule(name, readFileSync(join(dir, `${name}.js`), 'utf8'));
    for (const { from: imported } of parsed.imports) visit(imported, name);
    visiting.delete(name);
    modules.set(name, parsed);
    order.push(name);
  };
  visit(entry, entry);
  const parts = order.map((name) => {
    const { imports, exports, body } = modules.get(name);
    const bindings = imports.map(({ from, names }) => {
      for (const [imported] of names) {
        if (!modules.get(from).exports.includes(imported)) {
          throw new Error(`${name}.js imports ${imported}, which ${from}.js does not export`);
        }
      }
      return names.length === 0 ? '' : `const { ${names.map(([imported, local]) =>
        (imported === local ? imported : `${imported}: ${local}`)).join(', ')} } = ${variable(from)};\n`;
    }).join('');
    return `const ${variable(name)} = (() => {\n${bindings}${body.trim()}\n` +
           `return { ${exports.join(', ')} };\n})();\n`;
  });
  return { script: `'use strict';\n${parts.join('\n')}`, modules: order };
}
