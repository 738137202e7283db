// The real-time backend: a resizable 4:3 window, the keyboard and the pacing
// of frame boundaries by the host's monotonic clock at 70.086 Hz.
//
// Boundaries come from the clock alone: boundary k is at start + k / 70.086 s,
// whatever the monitor does; presents never wait for its vertical sync, so its
// refresh rate cannot stretch the intro's time. A boundary that passes while
// the intro is busy is counted, not made up.
//
// Pictures are drawn with sharp pixels (sdl_scale.h) in software, straight
// into the window's surface: the picture fills the largest 4:3 rectangle of
// the window, the rest is black. A frame whose picture is the one already on
// view is not drawn or presented again, so still screens cost next to nothing.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/host/host_system.h"
#include "platform/module_player.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_scale.h"
#include "platform/vga.h"

namespace {

using Clock = std::chrono::steady_clock;

// 70.086 frames a second: boundary k lies k * 10^12 / 70086 ns after the start.
constexpr int64_t kFramesPerKilosecond = 70086;
constexpr int kStartWidth = 960, kStartHeight = 720;

SDL_Window* window = nullptr;

// The picture on view, as 0x00RRGGBB pixels (in mode 13h also as it came:
// indices and palette), what changed in it with the last frame, and the state
// of the window.
std::vector<uint32_t> shown;
int shownWidth = 0, shownHeight = 0;
bool shownIndexed = false;
std::vector<uint8_t> shownIndices;
uint8_t shownPalette[768];
uint32_t shownColours[256];        // the palette as 0x00RRGGBB
std::vector<uint8_t> changedRows;  // one flag per row of `shown`
SourceChange change{};             // those rows, and the columns that changed in them
bool redraw = true;                // the whole surface must be drawn (new size, new surface)
SDL_Rect changed{0, 0, 0, 0};      // the part of the surface drawn since the last present
bool presentAll = false;           // the whole window must be shown again (it was uncovered)
std::vector<uint32_t> staging;     // for a surface whose pixels are not 0x00RRGGBB

Clock::time_point start;
uint64_t boundary = 0;  // the last boundary reached
SdlFrameStatistics stats{};
double deviationSumMs = 0;

uint64_t keysDelivered = 0;
uint8_t heldAlt = 0;  // an Alt press not yet delivered: it may be the start of Alt+Enter

Clock::time_point BoundaryTime(uint64_t k) {
  int64_t ns = int64_t(k) * 1'000'000'000'000 / kFramesPerKilosecond;
  return start + std::chrono::nanoseconds(ns);
}

// Ends the program now: sound off, window gone.
[[noreturn]] void Quit(int code) {
  SdlAudioClose();
  ReleaseModulePlayer();  // nothing mixes any more
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  std::fflush(stdout);
  std::exit(code);
}

void Deliver(uint8_t scanCode) {
  ++keysDelivered;
  PlatformKeyPressed(scanCode);
}

void ToggleFullscreen() {
  bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool IsAlt(SDL_Scancode key) {
  return key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT;
}

void KeyDown(const SDL_KeyboardEvent& key) {
  if (key.repeat) return;
  SDL_Scancode code = key.keysym.scancode;
  if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
      (key.keysym.mod & KMOD_ALT)) {
    heldAlt = 0;  // the window's key, not the intro's
    ToggleFullscreen();
    return;
  }
  uint8_t scanCode = PcScanCode(code);
  if (scanCode == 0) return;
  if (IsAlt(code)) {
    heldAlt = scanCode;
    return;
  }
  if (heldAlt) Deliver(heldAlt);
  heldAlt = 0;
  Deliver(scanCode);
}

void KeyUp(const SDL_KeyboardEvent& key) {
  if (IsAlt(key.keysym.scancode) && heldAlt) {
    Deliver(heldAlt);  // Alt alone after all
    heldAlt = 0;
  }
}

// Handles what the window received; closing it ends the program with `closeCode`.
void HandleEvents(int closeCode) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        Quit(closeCode);
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            Quit(closeCode);
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            presentAll = true;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        KeyDown(event.key);
        break;
      case SDL_KEYUP:
        KeyUp(event.key);
        break;
      default:
        break;
    }
  }
}

// The first and one past the last index at which the rows a and b differ
// (they do differ).
template <typename Pixel>
void DifferingSpan(const Pixel* a, const Pixel* b, int width, int* first, int* end) {
  int x = 0, y = width;
  while (a[x] == b[x]) ++x;
  while (a[y - 1] == b[y - 1]) --y;
  *first = x;
  *end = y;
}

// Composes the closing frame's picture; true when it differs from the one on
// view (it then becomes the one to show, and `change` says where it changed).
bool TakePicture() {
  const vga::Picture& picture = vga::ComposePicture();
  const int width = picture.width, height = picture.height;
  const size_t count = size_t(width) * size_t(height);
  const bool all = width != shownWidth || height != shownHeight || picture.indexed != shownIndexed;
  if (all) {
    shown.assign(count, 0);
    shownIndices.assign(picture.indexed ? count : 0, 0);
    shownWidth = width;
    shownHeight = height;
    shownIndexed = picture.indexed;
  }
  changedRows.assign(size_t(height), 0);
  change = SourceChange{changedRows.data(), width, 0};
  bool newColours = false;
  if (picture.indexed && (all || std::memcmp(picture.palette, shownPalette, 768) != 0)) {
    std::memcpy(shownPalette, picture.palette, 768);
    for (int i = 0; i < 256; ++i) {
      const uint8_t* rgb = shownPalette + 3 * i;
      shownColours[i] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    newColours = true;
  }
  for (int y = 0; y < height; ++y) {
    const size_t at = size_t(y) * size_t(width);
    int first = 0, end = width;
    if (picture.indexed) {
      const uint8_t* in = picture.indices + at;
      uint8_t* was = shownIndices.data() + at;
      if (!newColours) {
        if (std::memcmp(in, was, size_t(width)) == 0) continue;
        DifferingSpan(in, was, width, &first, &end);
      }
      std::memcpy(was + first, in + first, size_t(end - first));
      for (int x = first; x < end; ++x) shown[at + size_t(x)] = shownColours[in[x]];
    } else {
      const uint32_t* in = picture.rgb + at;
      uint32_t* was = shown.data() + at;
      if (!all) {
        if (std::memcmp(in, was, size_t(width) * 4) == 0) continue;
        DifferingSpan(in, was, width, &first, &end);
      }
      std::memcpy(was + first, in + first, size_t(end - first) * 4);
    }
    changedRows[size_t(y)] = 1;
    change.firstColumn = std::min(change.firstColumn, first);
    change.endColumn = std::max(change.endColumn, end);
  }
  return change.firstColumn < change.endColumn;
}

void AddChanged(const SDL_Rect& rect) {
  if (rect.w <= 0 || rect.h <= 0) return;
  if (changed.w <= 0 || changed.h <= 0) {
    changed = rect;
    return;
  }
  SDL_UnionRect(&changed, &rect, &changed);
}

// Draws the picture on view into the largest 4:3 rectangle of the window's
// surface (the rest black): only the part that changed, unless the whole
// surface is to be drawn. Present then shows it.
void Draw() {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->w <= 0 || surface->h <= 0) return;
  const bool all = redraw;
  redraw = false;
  if (all) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    AddChanged(SDL_Rect{0, 0, surface->w, surface->h});
  }
  SDL_Rect target{0, 0, surface->w, surface->h};
  if (target.w * 3 > target.h * 4)
    target.w = target.h * 4 / 3;
  else
    target.h = target.w * 3 / 4;
  target.x = (surface->w - target.w) / 2;
  target.y = (surface->h - target.h) / 2;
  if (shown.empty() || target.w <= 0 || target.h <= 0) return;
  const SourceChange* part = all ? nullptr : &change;

  // 0x00RRGGBB is SDL's RGB888 (and ARGB8888 with the unused alpha at 0).
  const Uint32 format = surface->format->format;
  TargetRect drawn{0, 0, 0, 0};
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* pixels =
        static_cast<uint8_t*>(surface->pixels) + target.y * surface->pitch + target.x * 4;
    drawn = ScaleSharp(shown.data(), shownWidth, shownHeight, reinterpret_cast<uint32_t*>(pixels),
                       surface->pitch / 4, target.w, target.h, part);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    staging.resize(size_t(target.w) * size_t(target.h));
    drawn = ScaleSharp(shown.data(), shownWidth, shownHeight, staging.data(), target.w, target.w,
                       target.h, part);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        staging.data(), target.w, target.h, 32, target.w * 4, SDL_PIXELFORMAT_RGB888);
    if (picture) {
      SDL_Rect from{drawn.x, drawn.y, drawn.width, drawn.height};
      SDL_Rect to{target.x + drawn.x, target.y + drawn.y, drawn.width, drawn.height};
      SDL_BlitSurface(picture, &from, surface, &to);
      SDL_FreeSurface(picture);
    }
  }
  AddChanged(SDL_Rect{target.x + drawn.x, target.y + drawn.y, drawn.width, drawn.height});
}

// Shows what Draw changed in the surface, or all of it when the window was
// uncovered; true if anything was shown.
bool Present() {
  if (presentAll) {
    presentAll = false;
    changed = SDL_Rect{0, 0, 0, 0};
    SDL_UpdateWindowSurface(window);
    return true;
  }
  if (changed.w <= 0 || changed.h <= 0) return false;
  SDL_UpdateWindowSurfaceRects(window, &changed, 1);
  changed = SDL_Rect{0, 0, 0, 0};
  return true;
}

void Record(Clock::time_point due) {
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
  ++stats.presents;
  deviationSumMs += ms;
  if (ms > stats.maxDeviationMs) stats.maxDeviationMs = ms;
  stats.meanDeviationMs = deviationSumMs / double(stats.presents);
}

// SDL falls back to drivers that draw nowhere when it finds no display; they
// count as a display only when asked for by name.
bool OnARealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  std::string name = driver;
  if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && name == asked;
}

}  // namespace

bool SdlBackendStart() {
  // Where SDL shows the surface through a texture of its own, that must not
  // wait for the monitor either.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  UseBinaryStandardStreams();  // the intro's texts are the same bytes on every system
#ifdef __linux__
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    // Only the displays the environment names (and the console), so that no
    // library complains about one that is not there. Elsewhere SDL's own
    // choice is the system's display.
    std::string drivers;
    if (SDL_getenv("DISPLAY")) drivers += "x11,";
    if (SDL_getenv("WAYLAND_DISPLAY")) drivers += "wayland,";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !OnARealDisplay()) {
    std::fprintf(stderr,
                 "farhaven: no display to open a window on; farhaven-render plays the intro "
                 "without one\n");
    return false;
  }
  // X11 takes the finished picture as it is (shared memory), with no 3D
  // context that would copy it once more, and in software where there is no
  // graphics card. Other drivers keep SDL's own choice (Wayland needs a texture).
  if (std::string(SDL_GetCurrentVideoDriver()) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window = SDL_CreateWindow("Farhaven", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStartWidth,
                            kStartHeight, SDL_WINDOW_RESIZABLE);
  if (!window || !SDL_GetWindowSurface(window)) {
    std::fprintf(stderr,
                 "farhaven: cannot open a window (%s); farhaven-render plays the intro without "
                 "one\n",
                 SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  Draw();
  Present();
  start = Clock::now();
  return true;
}

SdlFrameStatistics SdlStatistics() {
  SdlFrameStatistics all = stats;
  SdlAudioDrift drift = SdlAudioDriftStatistics();
  all.driftBoundaries = drift.boundaries;
  all.lastDriftMs = drift.lastMs;
  all.maxDriftMs = drift.maxMs;
  return all;
}

uint32_t BackendBoundary() {
  // Everything but the present happens before the wait, so the picture
  // appears as close to its boundary as the host allows.
  if (TakePicture() || redraw) Draw();
  Clock::time_point next = BoundaryTime(boundary + 1);
  Clock::time_point now = Clock::now();
  uint32_t passed = 1;
  if (now < next) {
    std::this_thread::sleep_until(next);
  } else {
    auto late = std::chrono::duration_cast<std::chrono::nanoseconds>(now - next).count();
    passed = uint32_t(1 + late * kFramesPerKilosecond / 1'000'000'000'000);
    stats.missed += passed - 1;
  }
  boundary += passed;
  ++stats.boundaries;
  if (Present()) Record(BoundaryTime(boundary));
  SdlAudioFollowModule(boundary);
  HandleEvents(0);
  return passed;
}

void BackendWaitKey() {
  uint64_t seen = keysDelivered;
  while (keysDelivered == seen) PlatformBoundaryPassed(BackendBoundary());
}

bool BackendHasSound() {
  return SdlAudioAvailable();
}

void BackendChapter(const char*) {}

void BackendExit(int code) {
  SdlAudioClose();
  // The final screen (the platform has closed the last frame) stays until a
  // key or the window is closed; it is drawn again only when the window
  // needs it.
  TakePicture();
  redraw = true;
  heldAlt = 0;
  uint64_t seen = keysDelivered;
  while (keysDelivered == seen) {
    if (redraw) Draw();
    Present();
    SDL_WaitEventTimeout(nullptr, 100);
    HandleEvents(code);
  }
  Quit(code);
}
