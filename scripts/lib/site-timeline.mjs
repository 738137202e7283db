// The default run's chapters for the site, from the renderer's own run of the
// same assets: its timeline (a chapter's name and first frame a line) and the
// frames of its frame list, held final screen included. The page opens with
// them, so that it need not survey the run first.
// Usage: node scripts/lib/site-timeline.mjs FARHAVEN_RENDER ASSETS OUT
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [renderer, assets, out] = process.argv.slice(2);
if (!renderer || !assets || !out) {
  console.error('usage: node scripts/lib/site-timeline.mjs FARHAVEN_RENDER ASSETS OUT');
  process.exit(2);
}

const dir = mkdtempSync(join(tmpdir(), 'farhaven-site-timeline-'));
try {
  const timeline = join(dir, 'timeline'), hashes = join(dir, 'hashes');
  execFileSync(renderer, ['--assets', assets, '--timeline', timeline, '--hashes', hashes],
               { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  const chapters = readFileSync(timeline, 'utf8').split('\n').filter(Boolean)
    .map((line) => JSON.parse(line))
    .map(({ chapter, frame }) => ({ chapter, frame }));
  const total = readFileSync(hashes, 'utf8').split('\n').filter((line) => /^\d+ /.test(line)).length;
  if (chapters.length === 0 || total === 0 || chapters.some(({ frame }) => frame >= total) ||
      chapters.some(({ chapter }) => !/^\S+$/.test(chapter))) {
    throw new Error(`${renderer} gave a timeline the page cannot take`);
  }
  writeFileSync(`${out}.part`, `${JSON.stringify({ total, chapters })}\n`);
  renameSync(`${out}.part`, out);
} catch (error) {
  console.error(`site-timeline: ${error.message}`);
  process.exitCode = 1;
} finally {
  rmSync(dir, { recursive: true, force: true });
}
