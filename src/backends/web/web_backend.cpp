// The browser backend: the intro in a page, compiled to WebAssembly. Its
// blocking loop stays as it is: at each frame boundary the program suspends
// (asyncify) and the browser runs its events until the boundary is due. The
// page chooses the clock: the real one (web_realtime.cpp) or the virtual one
// (web_virtual.cpp). The page (site/page.js) supplies the calls made here
// through Module.page.
#include "backends/web/web_backend.h"

#include <emscripten.h>

#include <cstdio>

#include "backends/web/web_internal.h"
#include "pc/backend.h"
#include "pc/files.h"
#include "pc/module_player.h"
#include "viewer/sound_choice.h"
#include "viewer/virtual_clock.h"

// ---- The page's side (web_internal.h) -----------------------------------------

// Shows a width x height RGBA picture; `hash` is its hash in the frame list (hex).
// The page reads the pixels in place, during the call.
EM_JS(void, PageShow, (const uint8_t* rgba, int width, int height, const char* hash),
      { Module.page.show(HEAPU8.buffer, rgba, width, height, UTF8ToString(hash)); });
// The next key pressed on the page (its USB HID usage), 0 when none is waiting.
EM_JS(int, PageTakeKey, (), { return Module.page.takeKey(); });
// True when the browser can play sound.
EM_JS(int, PageAudioAvailable, (), { return Module.page.audioAvailable() ? 1 : 0; });
// The frame of the queue's clock (frames put out since the last
// PageAudioRestart) at the speaker now, or -1 while the page's sound does not run.
EM_JS(double, PageAudioHeard, (int rate), { return Module.page.audioHeard(rate); });
// Starts a new queue: whatever the old one held is dropped.
EM_JS(void, PageAudioRestart, (), { Module.page.audioRestart(); });
// `count` interleaved stereo 16-bit sample frames to play from frame `start`
// of the queue's clock on.
EM_JS(void, PageAudioPush, (const int16_t* samples, int count, double start),
      { Module.page.audioPush(HEAP16.slice(samples >> 1, (samples >> 1) + count * 2), start); });
EM_JS(void, PageAudioStop, (), { Module.page.audioStop(); });
// The real clock's figures so far, as JSON.
EM_JS(void, PageStatistics, (const char* json), { Module.page.statistics(UTF8ToString(json)); });
// A line beside the picture ("" clears it).
// (A page without the viewer's calls leaves them out.)
EM_JS(void, PageNotice, (const char* text), {
  if (Module.page.notice) Module.page.notice(UTF8ToString(text));
});
// The frame on view, its chapter, its picture's hash and whether the run is paused, as JSON.
EM_JS(void, PageNow, (const char* json), {
  if (Module.page.now) Module.page.now(UTF8ToString(json));
});
// The default run's chapters and frame count, as JSON.
EM_JS(void, PageChapters, (const char* json), {
  if (Module.page.chapters) Module.page.chapters(UTF8ToString(json));
});
// A line of the viewer's beside the picture: a survey running, a link past
// the end ("" clears it).
EM_JS(void, PageLine, (const char* text), {
  if (Module.page.line) Module.page.line(UTF8ToString(text));
});
// The page's next command as "KIND" or "KIND NUMBER" into `out` (at most
// `size` bytes), or "" when none is waiting.
EM_JS(void, PageTakeCommand, (char* out, int size), {
  const command = Module.page.takeCommand ? Module.page.takeCommand() : null;
  let text = "";
  if (command && typeof command.kind == "string") {
    text = command.kind;
    if (command.kind == "seek") text += " " + Math.max(0, Math.floor(Number(command.frame) || 0));
    if (command.kind == "chapter") text += " " + (Number(command.step) < 0 ? -1 : 1);
  }
  stringToUTF8(text, out, size);
});
// The run is over: its exit code and, on the virtual clock, the frame list.
EM_JS(void, PageEnded, (int code, const char* hashes, int length),
      { Module.page.ended(code, hashes ? UTF8ToString(hashes, length) : null); });

namespace {

constexpr const char* kAssets = "/assets.pack";  // written by the page before the start

bool onVirtualClock = false;  // the page chose the virtual clock

}  // namespace

void ShowOnCanvas(const realtime::PictureCache& picture, const vga::Picture& composed,
                  char (&hash)[17]) {
  std::snprintf(hash, sizeof hash, "%016llx",
                (unsigned long long)virtual_clock::PictureHash(composed));
  PageShow(reinterpret_cast<const uint8_t*>(picture.Pixels()), picture.Width(), picture.Height(),
           hash);
}

void WebBackendStart(const WebSettings& settings, const std::string& refused) {
  SetAssetSource(kAssets);
  SetModuleRenderSettings(settings.sound);
  SetPace(settings.pace);
  onVirtualClock = settings.virtualClock;
  if (onVirtualClock)
    page_virtual_clock::Start(settings, refused);
  else
    page_real_clock::Start(settings, refused);
}

void WebBackendPlay() {
  if (onVirtualClock) page_virtual_clock::Play();
  page_real_clock::Play();
}

uint32_t BackendBoundary() {
  return onVirtualClock ? page_virtual_clock::Boundary() : page_real_clock::Boundary();
}

void BackendWaitKey() {
  onVirtualClock ? page_virtual_clock::WaitKey() : page_real_clock::WaitKey();
}

bool BackendHasSound() {
  return onVirtualClock ? page_virtual_clock::HasSound() : page_real_clock::HasSound();
}

void BackendChapter(const char* name) {
  onVirtualClock ? page_virtual_clock::Chapter(name) : page_real_clock::Chapter(name);
}

void BackendExit(int code) {
  if (onVirtualClock) page_virtual_clock::Exit(code);
  page_real_clock::Exit(code);
}
