// Immersive sessions from IWER (an emulated standalone headset): the page's
// "Enter VR" draws both eyes into the session's layer, the head and the
// controllers aim as they do natively, and the session's visibility and end
// pause the game.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {nativeTrace, open, root, start} from './harness.mjs';

const iwer = fs.readFileSync(path.join(root, 'tests/web/node_modules/iwer/build/iwer.min.js'), 'utf8');
const tutorialsDone = path.join(root, 'tests/scenarios/game/done_tutorials.settings.json');

// The head turned to FloorButton01 from the rig's eye, in degrees (right,
// down): the native game checks these below, so a page that turns the
// emulated head this way must choose floor 1 too.
const c_FloorOne = {yaw: 34.75, pitch: 18.55};
// The choice shows at once on the monitor (the save comes with the ride).
const c_FloorOneChosen = {ev: 'text', path: 'Elevator/FrontSide/Monitor/MonitorCanvas/MonitorDestination', text: 'TO 1F'};
const chose = (trace) => trace.some((event) => Object.entries(c_FloorOneChosen).every(([k, v]) => event[k] === v));

let session;
before(async () => {
  session = await start({'/tutorials.json': tutorialsDone});
});
after(async () => {
  await session?.close();
});

// A page in a fresh browser context with IWER's headset installed before the
// page's scripts run; `controllers` false unplugs both (a phone in a viewer).
async function openWithHeadset(controllers = true) {
  const context = await session.browser.newContext();
  await context.addInitScript({content: `${iwer}
    // A standalone headset of our own description, with IWER's generic
    // controllers (trigger, squeeze, thumbstick, one haptic actuator each).
    const device = new IWER.XRDevice({
      name: 'Standalone headset',
      controllerConfig: IWER.generic,
      supportedSessionModes: ['inline', 'immersive-vr'],
      supportedFeatures: ['viewer', 'local', 'local-floor'],
      supportedFrameRates: [72, 90],
      isSystemKeyboardSupported: false,
      internalNominalFrameRate: 72,
      environmentBlendModes: {'immersive-vr': 'opaque'},
      interactionMode: 'world-space',
      userAgent: navigator.userAgent,
    });
    device.installRuntime({forceInstall: true});
    device.stereoEnabled = true;
    if (!${controllers}) for (const hand of ['left', 'right']) device.controllers[hand].connected = false;
    window.esHeadset = device;`});
  // A small window keeps the session's layer small: software drawing is slow.
  const opened = await open(context, session.url, '?lang=en&settings=/tutorials.json&trace=console',
                            {width: 320, height: 180});
  return {context, ...opened};
}

async function enterVr(tab) {
  await tab.locator('#enter-vr').waitFor({state: 'visible'});
  await tab.click('#enter-vr');
  await tab.waitForFunction(() => window.esHeadset.activeSession !== undefined);
}

// Resolves with the first trace event that matches `fields` at or after `from`.
// The session plays in real time: on a slow machine (software drawing, two
// cores) its game time runs slower than the clock, hence the long bound.
async function waitForEvent(seen, fields, from = 0, seconds = 120) {
  const matches = (event) => Object.entries(fields).every(([key, value]) => event[key] === value);
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const index = seen.trace.findIndex((event, i) => i >= from && matches(event));
    if (index >= 0) return index;
    if (Date.now() > deadline) throw new Error(`no ${JSON.stringify(fields)} in ${seconds} s: ${seen.errors.join('\n')}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The WebXR orientation (x, y, z, w) of a view turned `yaw` degrees right and
// `pitch` down: -z is forward and +y up there.
function turned({yaw, pitch}) {
  const a = (-yaw * Math.PI) / 360, b = (-pitch * Math.PI) / 360;
  // about y by -yaw, then about x by -pitch
  return [Math.cos(a) * Math.sin(b), Math.sin(a) * Math.cos(b), -Math.sin(a) * Math.sin(b), Math.cos(a) * Math.cos(b)];
}

test('the head turned to floor 1 chooses it natively', () => {
  const data = fs.mkdtempSync(path.join(root, 'build', 'es-xr-native-'));
  try {
    fs.copyFileSync(tutorialsDone, path.join(data, 'settings.json'));
    const script = path.join(data, 'floor.es');
    fs.writeFileSync(script, `waitfor state state=SelectLevel\nhead ${c_FloorOne.yaw} ${c_FloorOne.pitch}\ntap\n` +
                     'waitfor save key=CurrentLevel value=1\nquit\n');
    const trace = nativeTrace(['--seed', '1', '--script', script], data);
    assert.ok(trace.some((event) => event.ev === 'save' && event.key === 'CurrentLevel' && event.value === 1));
    assert.ok(chose(trace));
  } finally {
    fs.rmSync(data, {recursive: true, force: true});
  }
});

test('a phone in a viewer: the head turned to a floor button and a tap of the screen choose the floor, and its recording replays natively', async () => {
  const {context, tab, seen} = await openWithHeadset(false);
  await enterVr(tab);
  const selecting = await waitForEvent(seen, {ev: 'state', state: 'SelectLevel'});
  await tab.evaluate((q) => window.esHeadset.quaternion.set(...q), turned(c_FloorOne));
  // A viewer's button is a select of an input source with no hand, which
  // may start and end between two frames.
  await tab.evaluate(() => {
    const session = window.esHeadset.activeSession, screen = {handedness: 'none', targetRayMode: 'gaze'};
    for (const type of ['selectstart', 'selectend', 'select']) {
      const event = new Event(type);
      event.inputSource = screen;
      session.dispatchEvent(event);
    }
  });
  await waitForEvent(seen, c_FloorOneChosen, selecting);
  assert.deepEqual(seen.errors, []);

  // The session's recording (the viewer, the head's turns, the tap) replays
  // natively to the same choice.
  const recording = await tab.evaluate(() => Module.FS.readFile('/run/record.es', {encoding: 'utf8'}));
  await context.close();
  assert.match(recording, /^device viewer$/m);
  const seed = /seed (\d+)/.exec(recording)[1];
  const data = fs.mkdtempSync(path.join(root, 'build', 'es-xr-replay-'));
  try {
    fs.copyFileSync(tutorialsDone, path.join(data, 'settings.json'));
    fs.writeFileSync(path.join(data, 'run.es'), recording);
    const replay = nativeTrace(['--seed', seed, '--lang', 'en', '--script', path.join(data, 'run.es')], data);
    assert.ok(chose(replay));
  } finally {
    fs.rmSync(data, {recursive: true, force: true});
  }
});

test('a headset controller pointed at a floor button and its trigger choose the floor', async () => {
  const {context, tab, seen} = await openWithHeadset(true);
  await enterVr(tab);
  const selecting = await waitForEvent(seen, {ev: 'state', state: 'SelectLevel'});
  // The right controller where the head is, pointing where floor 1 is; the
  // head looks ahead. The hand that presses aims.
  await tab.evaluate((q) => {
    const headset = window.esHeadset, right = headset.controllers.right;
    right.position.set(headset.position.x, headset.position.y, headset.position.z);
    right.quaternion.set(...q);
  }, turned(c_FloorOne));
  await tab.waitForTimeout(200);
  await tab.evaluate(() => window.esHeadset.controllers.right.updateButtonValue('trigger', 1));
  await tab.waitForTimeout(200);
  await tab.evaluate(() => window.esHeadset.controllers.right.updateButtonValue('trigger', 0));
  await waitForEvent(seen, c_FloorOneChosen, selecting);
  assert.deepEqual(seen.errors, []);
  await context.close();
});

test('both eyes are drawn into the layer and differ; hiding the session pauses, showing it goes on, ending it pauses the page', async () => {
  const {context, tab, seen} = await openWithHeadset(true);
  await enterVr(tab);
  await waitForEvent(seen, {ev: 'scene', name: 'main'});
  // Read back the layer right after the page's frame drew it (a callback
  // asked for later runs after the page's in the same frame).
  const eyes = await tab.evaluate(() => new Promise((resolve) => {
    const session = window.esHeadset.activeSession;
    session.requestAnimationFrame(() => {
      const gl = Module.esGl, layer = session.renderState.baseLayer;
      const width = layer.framebufferWidth, height = layer.framebufferHeight;
      const pixels = new Uint8Array(width * height * 4);
      gl.bindFramebuffer(gl.FRAMEBUFFER, layer.framebuffer);
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      const half = Math.floor(width / 2);
      const colours = [new Set(), new Set()];
      let differing = 0;
      for (let y = 0; y < height; y += 2) {
        for (let x = 0; x < half; x += 2) {
          const left = (y * width + x) * 4, right = left + half * 4;
          colours[0].add(pixels[left] << 16 | pixels[left + 1] << 8 | pixels[left + 2]);
          colours[1].add(pixels[right] << 16 | pixels[right + 1] << 8 | pixels[right + 2]);
          if (Math.abs(pixels[left] - pixels[right]) + Math.abs(pixels[left + 1] - pixels[right + 1]) > 24) ++differing;
        }
      }
      resolve({width, height, colours: colours.map((set) => set.size), differing});
    });
  }));
  assert.ok(eyes.colours[0] > 100 && eyes.colours[1] > 100, `an eye looks blank: ${JSON.stringify(eyes)}`);
  assert.ok(eyes.differing > 100, `the eyes are the same picture: ${JSON.stringify(eyes)}`);

  const shown = seen.trace.length;
  await tab.evaluate(() => window.esHeadset.updateVisibilityState('hidden'));
  const hidden = await waitForEvent(seen, {ev: 'pause', paused: true}, shown);
  await tab.evaluate(() => window.esHeadset.updateVisibilityState('visible'));
  const back = await waitForEvent(seen, {ev: 'pause', paused: false}, hidden);
  await tab.evaluate(() => window.esHeadset.activeSession.end());
  await waitForEvent(seen, {ev: 'pause', paused: true}, back);
  await tab.locator('#enter-vr').waitFor({state: 'visible'});
  assert.deepEqual(seen.errors, []);
  await context.close();
});
