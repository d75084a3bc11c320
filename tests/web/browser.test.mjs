// The browser build in Debian's chromium: the same game as the native one,
// bit for bit, and a page that draws, keeps progress and enters WebXR.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {nativeTrace, open, start} from './harness.mjs';

let session;
before(async () => {
  session = await start();
});
after(async () => {
  await session?.close();
});

// Five minutes of game: floors cleared, parts drawn, the lobby visited.
test('a seeded autoplay in the page traces what the native game traces, and its recording replays natively', async () => {
  const context = await session.browser.newContext();
  const {tab, seen} = await open(context, session.url, '?seed=7&lang=en&autoplay=1&frames=18000&trace=console');
  assert.equal(await seen.ended, 0, seen.errors.join('\n'));
  const native = nativeTrace(['--seed', '7', '--lang', 'en', '--autoplay', '--frames', '18000']);
  for (const ev of ['shot', 'drop'])
    assert.ok(native.some((event) => event.ev === ev), `the autoplay has a ${ev} in these frames`);
  assert.deepEqual(seen.trace, native);

  const recording = await tab.evaluate(() => Module.FS.readFile('/run/record.es', {encoding: 'utf8'}));
  await context.close();
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'es-web-rec-')), 'run.es');
  fs.writeFileSync(file, recording);
  const replay = nativeTrace(['--seed', '7', '--lang', 'en', '--script', file]);
  fs.rmSync(path.dirname(file), {recursive: true, force: true});
  // The same events frame for frame; only why the run ended differs.
  const withoutQuit = (trace) => trace.filter((event) => event.ev !== 'quit');
  assert.deepEqual(withoutQuit(replay), withoutQuit(native));
});

test('the title draws with no console error', async () => {
  const context = await session.browser.newContext();
  const {tab, seen} = await open(context, session.url, '?lang=ja');
  await tab.waitForFunction(() => document.getElementById('status').textContent === '');
  await tab.waitForTimeout(1500);
  const picture = await tab.locator('#canvas').screenshot();
  assert.deepEqual(seen.errors, []);
  // Drawn: far more than a few colours (text, lit walls, the panel).
  const colours = new Set();
  for (let i = 0; i + 3 < picture.length; i += 97) colours.add(picture.readUInt32BE(i));
  assert.ok(colours.size > 200, `only ${colours.size} distinct samples: the canvas looks blank`);
  await context.close();
});

// A reload straight after a flush keeps it (the IndexedDB write may not have
// finished: the journal holds it); a write not yet flushed is flushed by the
// reload's pagehide, as a clean end flushes natively.
for (const [what, flush] of [['a flush', true], ['a write the reload\'s pagehide flushes', false]]) {
  test(`a reload of the page at once keeps ${what}`, async () => {
    const context = await session.browser.newContext();
    const {tab} = await open(context, session.url, '?lang=en');
    await tab.waitForFunction(() => document.getElementById('status').textContent === '');
    // F8 inverts the look and stores it.
    await tab.keyboard.press('F8');
    if (flush) await tab.evaluate(() => Module._es_web_pagehide());
    await tab.reload();
    await tab.waitForFunction(() => document.getElementById('status').textContent === '');
    const stored = await tab.evaluate(() => JSON.parse(Module.FS.readFile('/data/settings.json', {encoding: 'utf8'})));
    assert.equal(stored.MouseInvertY, 1);
    await context.close();
  });
}
