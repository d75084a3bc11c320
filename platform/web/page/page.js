// The page around the game (game.js, game.wasm, game.data).
//
// The query string is the test interface: ?seed=N&lang=en|ja&autoplay=1
// &frames=N&script=URL&settings=URL&trace=console. A run with a script,
// autoplay or a frame count is a scripted run: fixed frame times as fast as
// the page can, no sound, no pause, its data folder in memory only (from the
// settings file, when one is named), so the player's own progress is never
// touched. With trace=console every trace line goes to the console as
// "trace {json}".
//
// Otherwise the data folder is /data, kept in IndexedDB: read before the game
// starts, written after every flush of the stored settings and when the page
// goes (pagehide flushes, as a clean end does natively). IndexedDB writes
// finish later, so a page closed at once could lose the last one: each flush
// also goes, synchronously, into a journal in localStorage with a sequence
// number, and the next load puts a journal newer than what IndexedDB holds
// back into the data folder before the game reads it. Every run records
// itself into /run/record.es; "Save recording" downloads it, for a bug
// report (it replays natively).
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  const enterVr = document.getElementById('enter-vr');
  const saveRecording = document.getElementById('save-recording');

  const scripted = query.has('script') || query.has('autoplay') || query.has('frames');
  const traceToConsole = query.get('trace') === 'console';
  const persistent = !scripted && !query.has('settings');
  const dataFolder = persistent ? '/data' : '/run/data';
  const recording = '/run/record.es';

  function fail(message) {
    status.textContent = message;
    console.error(message);
  }

  function commandLine() {
    const args = ['--data-dir', dataFolder, '--record', recording];
    const number = (name) => {
      const value = query.get(name);
      if (value === null) return null;
      if (!/^[0-9]+$/.test(value)) throw new Error(`?${name}= needs a whole number, got "${value}"`);
      return value;
    };
    const seed = number('seed');
    if (seed !== null) args.push('--seed', seed);
    const frames = number('frames');
    if (frames !== null) args.push('--frames', frames);
    const lang = query.get('lang') || (navigator.language || '').slice(0, 2);
    if (query.has('lang') && lang !== 'en' && lang !== 'ja') throw new Error(`?lang= is en or ja, got "${lang}"`);
    args.push('--lang', lang === 'ja' ? 'ja' : 'en');
    if (query.get('autoplay') === '1') args.push('--autoplay');
    if (query.has('script')) args.push('--script', '/run/script.es');
    if (scripted) args.push('--headless');
    if (traceToConsole) args.push('--trace', '-');
    return args;
  }

  async function fetchText(name) {
    const url = query.get(name);
    const response = await fetch(url);
    if (!response.ok) throw new Error(`?${name}=${url}: ${response.status} ${response.statusText}`);
    return response.text();
  }

  // Storage. The journal: {"sequence": N, "settings": text of settings.json};
  // journalKey's sequence is the last flush, storedKey's the last one that
  // IndexedDB finished writing.
  const journalKey = 'elevator-siege.journal', storedKey = 'elevator-siege.stored';
  const settingsFile = dataFolder + '/settings.json';

  function readJournal() {
    try {
      const journal = JSON.parse(localStorage.getItem(journalKey));
      return journal && Number.isInteger(journal.sequence) && typeof journal.settings === 'string' ? journal : null;
    } catch (e) {
      return null;
    }
  }

  function writeJournal() {
    let settings;
    try {
      settings = Module.FS.readFile(settingsFile, {encoding: 'utf8'});
    } catch (e) {
      return null;  // nothing flushed yet
    }
    const sequence = ((readJournal() || {}).sequence || 0) + 1;
    try {
      localStorage.setItem(journalKey, JSON.stringify({sequence, settings}));
    } catch (e) {
      console.warn('the progress could not be written to the browser\'s journal: ' + e);
      return null;
    }
    return sequence;
  }

  // Before the game starts: a flush that IndexedDB did not finish is taken
  // from the journal.
  function restoreJournal() {
    const journal = readJournal();
    const stored = Number(localStorage.getItem(storedKey) || 0);
    if (!journal || journal.sequence <= stored) return false;
    Module.FS.writeFile(settingsFile, journal.settings);
    console.info('the progress of the last flush was taken from the browser\'s journal');
    return true;
  }

  // One IndexedDB write at a time; a write asked for meanwhile follows it.
  let syncing = false, syncAgain = false;
  function syncStorage() {
    if (!persistent) return;
    const sequence = writeJournal();
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) {
        console.warn('the progress could not be written to the browser\'s storage: ' + error);
      } else if (sequence !== null) {
        localStorage.setItem(storedKey, String(sequence));
      }
      if (syncAgain) {
        syncAgain = false;
        syncStorage();
      }
    });
  }

  function download(path, name) {
    const bytes = Module.FS.readFile(path);
    const url = URL.createObjectURL(new Blob([bytes], {type: name.endsWith('.png') ? 'image/png' : 'text/plain'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // Sound: Web Audio pulls the game's mixer ring between frames.
  let audio = null;
  function openAudio(sampleRate) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    try {
      audio = new Context({sampleRate, latencyHint: 'interactive'});
    } catch (e) {
      return false;
    }
    const block = 512;
    const node = audio.createScriptProcessor(block, 0, 2);
    const pointer = Module._malloc(block * 2 * 4);
    node.onaudioprocess = (event) => {
      const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
      const frames = left.length;
      Module._es_web_audio_pull(pointer, frames);
      const samples = Module.HEAPF32.subarray(pointer >> 2, (pointer >> 2) + frames * 2);
      for (let i = 0; i < frames; ++i) {
        left[i] = samples[2 * i];
        right[i] = samples[2 * i + 1];
      }
    };
    node.connect(audio.destination);
    // Browsers start sound only after the player's first gesture.
    const resume = () => audio.state !== 'running' && audio.resume();
    for (const type of ['pointerdown', 'keydown', 'touchstart']) window.addEventListener(type, resume, true);
    return true;
  }

  function audioLatency() {
    return audio ? (audio.baseLatency || 0) + (audio.outputLatency || 0) : 0;
  }

  // The immersive session. Its play space is local-floor moved to where the
  // head is on the first frame, turned to its heading: as a headset's play
  // space, the player starts at the rig's eye looking ahead, and a recentre
  // (the reference space's reset) does the same again. Poses are read in
  // local-floor and moved into the play space here.
  let xr = null;  // {session, floor, origin: {x, y, z, c, s} or null}
  const held = new Map();  // input source -> select held
  let gazePressed = false;  // a select of a source with no hand began since the last frame

  function pulse(strength, seconds) {
    if (!xr) return;
    for (const source of xr.session.inputSources) {
      const actuator = source.gamepad && source.gamepad.hapticActuators && source.gamepad.hapticActuators[0];
      if (actuator && actuator.pulse) actuator.pulse(strength, seconds * 1000);
    }
  }

  function layerFramebuffer(layer) {
    if (!layer.framebuffer) return 0;
    if (!layer.framebuffer.name) {
      const id = GL.getNewId(GL.framebuffers);
      layer.framebuffer.name = id;
      GL.framebuffers[id] = layer.framebuffer;
    }
    return layer.framebuffer.name;
  }

  // A pose in local-floor as position and orientation in the play space,
  // whose origin is at o (x, y, z), turned by the yaw whose half-angle's
  // cosine and sine are o.c and o.s.
  function poseArgs(transform) {
    const p = transform.position, q = transform.orientation, o = xr.origin;
    const dx = p.x - o.x, dy = p.y - o.y, dz = p.z - o.z;
    const cos = o.c * o.c - o.s * o.s, sin = 2 * o.s * o.c;
    return [cos * dx - sin * dz, dy, sin * dx + cos * dz,
            o.c * q.x - o.s * q.z, o.c * q.y - o.s * q.w, o.c * q.z + o.s * q.x, o.c * q.w + o.s * q.y];
  }

  // The play space's origin for a head at `transform`: there, turned to the
  // heading of its forward (-z).
  function upright(transform) {
    const p = transform.position, q = transform.orientation;
    const fx = -2 * (q.x * q.z + q.w * q.y), fz = -(1 - 2 * (q.x * q.x + q.y * q.y));
    const yaw = Math.atan2(-fx, -fz);
    return {x: p.x, y: p.y, z: p.z, c: Math.cos(yaw / 2), s: Math.sin(yaw / 2)};
  }

  function onXrFrame(time, frame) {
    if (!xr) return;
    xr.session.requestAnimationFrame(onXrFrame);
    const layer = xr.session.renderState.baseLayer;
    const pose = frame.getViewerPose(xr.floor);
    if (pose && !xr.origin) xr.origin = upright(pose.transform);
    Module._es_web_xr_layer(layerFramebuffer(layer), layer.framebufferWidth, layer.framebufferHeight,
                            pose ? Math.min(pose.views.length, 2) : 0);
    Module._es_web_xr_head(pose ? 1 : 0, ...(pose ? poseArgs(pose.transform) : [0, 0, 0, 0, 0, 0, 1]));
    if (pose) {
      pose.views.slice(0, 2).forEach((view, i) => {
        const m = view.projectionMatrix, v = layer.getViewport(view);
        // The frustum's half-angle tangents from the projection matrix.
        const tanLeft = (m[8] - 1) / m[0], tanRight = (m[8] + 1) / m[0];
        const tanDown = (m[9] - 1) / m[5], tanUp = (m[9] + 1) / m[5];
        Module._es_web_xr_view(i, ...poseArgs(view.transform), tanLeft, tanRight, tanUp, tanDown,
                               v.x, v.y, v.width, v.height);
      });
    }
    const hands = [null, null];
    for (const source of xr.session.inputSources)
      if (source.handedness === 'right' || source.handedness === 'left') hands[source.handedness === 'right' ? 0 : 1] = source;
    // A phone's screen or a gaze has no hand; its select may begin and end
    // between two frames (a quick tap), so a begun one counts once.
    let gazeHeld = false;
    for (const [source, down] of held) if (down && source.handedness !== 'right' && source.handedness !== 'left') gazeHeld = true;
    hands.forEach((source, i) => {
      if (!source) return Module._es_web_xr_hand(i, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
      // The remote points along the source's target ray (WebXR's pointing
      // pose; a grip is turned to how the hand holds the controller).
      const space = source.targetRaySpace || source.gripSpace;
      const grip = space && xr.origin && frame.getPose(space, xr.floor);
      const pad = source.gamepad;
      // xr-standard: axes 2, 3 the thumbstick, else 0, 1 the touchpad; +y down.
      const axes = pad ? (pad.axes.length >= 4 ? [pad.axes[2], pad.axes[3]] : pad.axes.length >= 2 ? [pad.axes[0], pad.axes[1]] : null) : null;
      const haptic = pad && pad.hapticActuators && pad.hapticActuators.length > 0;
      Module._es_web_xr_hand(i, 1, grip ? 1 : 0, ...(grip ? poseArgs(grip.transform) : [0, 0, 0, 0, 0, 0, 1]),
                             held.get(source) ? 1 : 0, axes ? 1 : 0, axes ? axes[0] : 0, axes ? -axes[1] : 0,
                             haptic ? 1 : 0);
    });
    Module._es_web_xr_gaze_select(gazeHeld ? 1 : 0, gazePressed ? 1 : 0);
    gazePressed = false;
    Module._es_web_frame(time);
  }

  async function startVr() {
    try {
      const session = await navigator.xr.requestSession('immersive-vr', {requiredFeatures: ['local-floor']});
      const gl = Module.esGl;
      if (gl.makeXRCompatible) await gl.makeXRCompatible();
      const layer = new XRWebGLLayer(session, gl);
      session.updateRenderState({baseLayer: layer, depthNear: 0.03, depthFar: 60});
      const floor = await session.requestReferenceSpace('local-floor');
      xr = {session, floor, origin: null};
      floor.addEventListener('reset', () => {
        if (xr) xr.origin = null;
      });
      const visible = () => (session.visibilityState || 'visible') === 'visible' ? 1 : 0;
      const hasHand = (source) => source.handedness === 'right' || source.handedness === 'left';
      session.addEventListener('selectstart', (e) => {
        held.set(e.inputSource, true);
        if (!hasHand(e.inputSource)) gazePressed = true;
      });
      session.addEventListener('selectend', (e) => held.delete(e.inputSource));
      session.addEventListener('inputsourceschange', (e) => {
        for (const source of e.removed) held.delete(source);
      });
      session.addEventListener('visibilitychange', () => Module._es_web_xr_session(1, visible()));
      session.addEventListener('end', () => {
        xr = null;
        held.clear();
        Module._es_web_xr_session(0, 1);
        enterVr.hidden = false;
        requestAnimationFrame(onWindowFrame);
      });
      Module._es_web_xr_session(1, visible());
      enterVr.hidden = true;
      session.requestAnimationFrame(onXrFrame);
    } catch (e) {
      fail('The immersive session could not start: ' + e.message);
    }
  }

  async function offerVr() {
    if (!navigator.xr || !navigator.xr.isSessionSupported) return;
    try {
      if (await navigator.xr.isSessionSupported('immersive-vr')) enterVr.hidden = false;
    } catch (e) {
      // No immersive sessions here: the page plays flat.
    }
  }

  let framesStarted = false;
  function onWindowFrame(time) {
    if (xr) return;
    requestAnimationFrame(onWindowFrame);
    Module._es_web_frame(time);
  }

  function startFrames() {
    framesStarted = true;
    status.textContent = '';
    saveRecording.hidden = false;
    offerVr();
    requestAnimationFrame(onWindowFrame);
  }

  function runEnded(code) {
    status.textContent = code === 0 ? 'The run has ended.' : `The run ended with status ${code}.`;
    if (traceToConsole) console.log(`exit ${code}`);
    syncStorage();
  }

  enterVr.addEventListener('click', startVr);
  saveRecording.addEventListener('click', () => download(recording, 'elevator-siege-run.es'));
  canvas.addEventListener('click', () => {
    if (!framesStarted || xr) return;
    Module._es_web_resume();
    if (document.pointerLockElement !== canvas && canvas.requestPointerLock) canvas.requestPointerLock();
  });
  // A page may be closed without notice once hidden: flush then too.
  window.addEventListener('pagehide', () => {
    if (framesStarted) Module._es_web_pagehide();
  });
  document.addEventListener('visibilitychange', () => {
    if (framesStarted && document.visibilityState === 'hidden') Module._es_web_pagehide();
  });

  // For a look from the console: the front end's measurements so far.
  window.esStats = () => JSON.parse(Module.UTF8ToString(Module._es_web_stats()));

  window.Module = {
    canvas,
    esPage: {startFrames, syncStorage, download, openAudio, audioLatency, pulse, runEnded},
    print: (line) => (traceToConsole ? console.log('trace ' + line) : console.log(line)),
    printErr: (line) => (line.startsWith('[warning]') ? console.warn(line)
                         : line.startsWith('[info]') ? console.info(line) : console.error(line)),
    setStatus: (text) => {
      if (!framesStarted) status.textContent = text || 'Loading…';
    },
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir('/run');
      FS.mkdir(dataFolder);
      if (!persistent) return;
      FS.mount(Module.IDBFS, {}, dataFolder);
      Module.addRunDependency('storage');
      FS.syncfs(true, (error) => {
        if (error) console.warn('the browser\'s storage could not be read: ' + error);
        if (restoreJournal()) syncStorage();
        Module.removeRunDependency('storage');
      });
    }],
    onRuntimeInitialized: async () => {
      try {
        const args = commandLine();
        if (query.has('script')) Module.FS.writeFile('/run/script.es', await fetchText('script'));
        if (query.has('settings')) Module.FS.writeFile(dataFolder + '/settings.json', await fetchText('settings'));
        // main returns once the run has started (the frames play it from
        // then on), or at once with the status of a run that could not start.
        const status = Module.callMain(args);
        if (!framesStarted) runEnded(status);
      } catch (e) {
        if (e && e.name === 'ExitStatus') return;
        fail(String(e && e.message ? e.message : e));
      }
    },
    onExit: (code) => runEnded(code),
    onAbort: (what) => fail('The game stopped: ' + what),
  };
})();
