// The page's side of web_page.h: the canvas, the WebGL context, storage,
// downloads, Web Audio, haptics and the frame callbacks. The page
// (page/page.js) sets Module.esPage up before the game starts.
mergeInto(LibraryManager.library, {
  es_page_create_context: function () {
    var canvas = Module.canvas;
    var attributes = {
      alpha: false, depth: true, stencil: false, antialias: true, premultipliedAlpha: false,
      preserveDrawingBuffer: false, powerPreference: 'high-performance', xrCompatible: true,
      majorVersion: 2, minorVersion: 0
    };
    var gl = canvas.getContext('webgl2', attributes);
    if (!gl) return 0;
    // Half-float targets are drawn into; WebGL 2 needs this to allow it.
    gl.getExtension('EXT_color_buffer_float');
    gl.getExtension('EXT_color_buffer_half_float');
    var handle = GL.registerContext(gl, attributes);
    GL.makeContextCurrent(handle);
    Module.esGl = gl;
    return handle;
  },
  es_page_canvas_size: function (widthPtr, heightPtr) {
    var canvas = Module.canvas;
    var scale = window.devicePixelRatio || 1;
    var width = Math.max(1, Math.round(canvas.clientWidth * scale));
    var height = Math.max(1, Math.round(canvas.clientHeight * scale));
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    HEAP32[widthPtr >> 2] = width;
    HEAP32[heightPtr >> 2] = height;
  },
  es_page_start_frames: function () {
    Module.esPage.startFrames();
  },
  es_page_sync_storage: function () {
    Module.esPage.syncStorage();
  },
  es_page_download: function (path, name) {
    Module.esPage.download(UTF8ToString(path), UTF8ToString(name));
  },
  es_page_open_audio: function (sampleRate) {
    return Module.esPage.openAudio(sampleRate) ? 1 : 0;
  },
  es_page_audio_latency: function () {
    return Module.esPage.audioLatency();
  },
  es_page_pulse: function (strength, seconds) {
    Module.esPage.pulse(strength, seconds);
  },
  es_page_pointer_locked: function () {
    return document.pointerLockElement === Module.canvas ? 1 : 0;
  },
  es_page_release_pointer: function () {
    if (document.pointerLockElement) document.exitPointerLock();
  },
  es_page_run_ended: function (status) {
    Module.esPage.runEnded(status);
  },
});
