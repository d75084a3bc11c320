/*
 * Forwards C++ calls to the page's JavaScript functions, declared with C linkage so that they link
 * by their plain names. The wrappers also convert at the border: references become pointers,
 * strings become char pointers and int answers become bool.
 */
#include "platform/web/web_page.h"

extern "C" {
int es_page_create_context();
void es_page_canvas_size(int* width, int* height);
void es_page_start_frames();
void es_page_sync_storage();
void es_page_download(const char* path, const char* name);
int es_page_open_audio(int sampleRate);
double es_page_audio_latency();
void es_page_pulse(float strength, float seconds);
int es_page_pointer_locked();
void es_page_release_pointer();
void es_page_run_ended(int status);
}

namespace platform::web_page {

int CreateContext() {
    return es_page_create_context();
}

void CanvasSize(int& width, int& height) {
    es_page_canvas_size(&width, &height);
}

void StartFrames() {
    es_page_start_frames();
}

void SyncStorage() {
    es_page_sync_storage();
}

void Download(const std::string& path, const std::string& name) {
    // Both pointers belong to the caller's strings, so they must be read before those strings
    // change or go.
    es_page_download(path.c_str(), name.c_str());
}

bool OpenAudio(int sampleRate) {
    return es_page_open_audio(sampleRate) != 0;
}

double AudioLatency() {
    return es_page_audio_latency();
}

void Pulse(float strength, float seconds) {
    es_page_pulse(strength, seconds);
}

bool IsPointerLocked() {
    return es_page_pointer_locked() != 0;
}

void ReleasePointer() {
    es_page_release_pointer();
}

void RunEnded(int status) {
    es_page_run_ended(status);
}

}  // namespace platform::web_page
