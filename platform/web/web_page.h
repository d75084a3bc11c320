// The page around the game: what the browser build asks of its HTML page and
// the JavaScript beside it (web_library.js), and what the page hands in.
//
// The page owns the canvas, the WebGL 2 context (made XR-compatible, so an
// immersive session can draw with it), the storage (IndexedDB under the
// data folder), the Web Audio graph, the immersive session and the browser's
// frame callbacks. The game asks through the calls below; the page calls the
// game back for every frame through es_web_frame (web_front_end.cpp) and for
// sound through es_web_audio_pull (web_audio_device.cpp).
#pragma once

#include <string>

namespace platform::web_page {

// The WebGL 2 context on the page's canvas, current; 0 when there is none.
int CreateContext();
// Sizes the canvas's drawing buffer to its shown size (device pixels).
void CanvasSize(int& width, int& height);
// From now on the browser calls the game for each frame (window animation
// frames, or the immersive session's), from the next of the browser's turns.
void StartFrames();
// Writes what the data folder holds to IndexedDB (asynchronously; a write
// asked for while one is under way follows it).
void SyncStorage();
// Offers the file as a download named `name`.
void Download(const std::string& path, const std::string& name);
// Web Audio at `sampleRate`, pulling from es_web_audio_pull; false when the
// page has none.
bool OpenAudio(int sampleRate);
// The output's latency in seconds as Web Audio reports it (base and output).
double AudioLatency();
// A pulse on the controllers of the immersive session (all that have one).
void Pulse(float strength, float seconds);
// The mouse: whether it is held (pointer lock), and letting it go.
bool IsPointerLocked();
void ReleasePointer();
// The run is over, with its exit status.
void RunEnded(int status);

}  // namespace platform::web_page
