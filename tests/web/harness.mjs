// What the browser tests share: the page served on a free port, Debian's
// chromium (or ES_CHROMIUM) driven by playwright-core, and the native game
// beside it.
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

import {serve} from '../../scripts/lib/serve_web.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const page = process.env.ES_WEB_PAGE || path.join(root, 'build-web');
export const game = process.env.ES_GAME || path.join(root, 'build/elevator-siege');

function findChromium() {
  if (process.env.ES_CHROMIUM) return process.env.ES_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], {encoding: 'utf8'}).trim();
    } catch {
      // next
    }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set ES_CHROMIUM)');
}

export async function start(extra = {}) {
  const {server, url} = await serve(page, 0, extra);
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({executablePath: findChromium(), args});
  return {
    url, browser,
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// Opens `query` and collects the console: trace lines, the exit line, errors.
export async function open(context, url, query, viewport = {width: 640, height: 360}) {
  const tab = await context.newPage({viewport});
  const seen = {trace: [], errors: [], exit: null};
  let ended;
  seen.ended = new Promise((resolve) => (ended = resolve));
  tab.on('console', (message) => {
    const text = message.text();
    if (text.startsWith('trace ')) seen.trace.push(JSON.parse(text.slice(6)));
    else if (text.startsWith('exit ')) ended((seen.exit = Number(text.slice(5))));
    else if (message.type() === 'error') seen.errors.push(text);
  });
  tab.on('pageerror', (error) => seen.errors.push(error.message));
  await tab.goto(url + query);
  return {tab, seen};
}

// The native headless game's trace for these arguments, in the data folder
// `dataFolder` (a fresh one by default).
export function nativeTrace(args, dataFolder = null) {
  const data = dataFolder || fs.mkdtempSync(path.join(os.tmpdir(), 'es-web-test-'));
  try {
    const run = spawnSync(game, ['--headless', '--data-dir', data, '--trace', '-', ...args],
                          {encoding: 'utf8', maxBuffer: 1 << 28});
    if (run.status !== 0) throw new Error(`${game} ${args.join(' ')}: exit ${run.status}: ${run.stderr}`);
    return run.stdout.trim().split('\n').map((line) => JSON.parse(line));
  } finally {
    if (!dataFolder) fs.rmSync(data, {recursive: true, force: true});
  }
}
