// The real-time backend: a resizable 4:3 window, the keyboard and the pacing
// of frame boundaries by the host's monotonic clock at 70.086 Hz.
//
// Boundaries come from the clock alone: boundary k is at start + k / 70.086 s,
// whatever the monitor does; presents never wait for its vertical sync, so its
// refresh rate cannot stretch the intro's time. A boundary that passes while
// the intro is busy is counted, not made up.
//
// Pictures are drawn with sharp pixels: the VGA's picture is first enlarged by
// whole factors (nearest neighbour) to at least the size it is shown at, then
// smoothed down to that size, so every source pixel keeps an even size and
// only its edges are blended. The picture fills the largest 4:3 rectangle of
// the window, the rest is black.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/vga.h"

namespace {

using Clock = std::chrono::steady_clock;

// 70.086 frames a second: boundary k lies k * 10^12 / 70086 ns after the start.
constexpr int64_t kFramesPerKilosecond = 70086;
constexpr int kStartWidth = 960, kStartHeight = 720;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* source = nullptr;  // the picture at its own size
SDL_Texture* scaled = nullptr;  // enlarged by whole factors
int sourceWidth = 0, sourceHeight = 0, scaledWidth = 0, scaledHeight = 0;
std::vector<uint32_t> pixels;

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
  if (renderer) SDL_DestroyRenderer(renderer);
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
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) Quit(closeCode);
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

SDL_Texture* MakeTexture(int width, int height, int access, SDL_ScaleMode mode) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, access, width, height);
  if (texture) SDL_SetTextureScaleMode(texture, mode);
  return texture;
}

// Takes the closing frame's picture into the source texture.
void TakePicture() {
  const vga::Picture& picture = vga::ComposePicture();
  if (!source || picture.width != sourceWidth || picture.height != sourceHeight) {
    if (source) SDL_DestroyTexture(source);
    sourceWidth = picture.width;
    sourceHeight = picture.height;
    source =
        MakeTexture(sourceWidth, sourceHeight, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
  }
  if (!source) return;
  const int count = sourceWidth * sourceHeight;
  if (picture.indexed) {
    pixels.resize(size_t(count));
    const uint8_t* palette = picture.palette;
    for (int i = 0; i < count; ++i) {
      const uint8_t* rgb = palette + 3 * picture.indices[i];
      pixels[size_t(i)] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    SDL_UpdateTexture(source, nullptr, pixels.data(), sourceWidth * 4);
  } else {
    SDL_UpdateTexture(source, nullptr, picture.rgb, sourceWidth * 4);
  }
}

// Draws the source texture into the largest 4:3 rectangle of the window's
// back buffer; SDL_RenderPresent shows it.
void Draw() {
  int outWidth = 0, outHeight = 0;
  SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
  SDL_Rect target{0, 0, outWidth, outHeight};
  if (outWidth * 3 > outHeight * 4)
    target.w = outHeight * 4 / 3;
  else
    target.h = outWidth * 3 / 4;
  target.x = (outWidth - target.w) / 2;
  target.y = (outHeight - target.h) / 2;

  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (source && target.w > 0 && target.h > 0) {
    int wantWidth = sourceWidth * ((target.w + sourceWidth - 1) / sourceWidth);
    int wantHeight = sourceHeight * ((target.h + sourceHeight - 1) / sourceHeight);
    if (SDL_RenderTargetSupported(renderer) &&
        (!scaled || wantWidth != scaledWidth || wantHeight != scaledHeight)) {
      if (scaled) SDL_DestroyTexture(scaled);
      scaledWidth = wantWidth;
      scaledHeight = wantHeight;
      scaled =
          MakeTexture(scaledWidth, scaledHeight, SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
    }
    if (scaled && SDL_SetRenderTarget(renderer, scaled) == 0) {
      SDL_RenderCopy(renderer, source, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_RenderCopy(renderer, scaled, nullptr, &target);
    } else {
      SDL_RenderCopy(renderer, source, nullptr, &target);  // nearest only
    }
  }
}

void Record(Clock::time_point due) {
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
  ++stats.boundaries;
  deviationSumMs += ms;
  if (ms > stats.maxDeviationMs) stats.maxDeviationMs = ms;
  stats.meanDeviationMs = deviationSumMs / double(stats.boundaries);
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
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    // Only the displays the environment names (and the console), so that no
    // library complains about one that is not there.
    std::string drivers;
    if (SDL_getenv("DISPLAY")) drivers += "x11,";
    if (SDL_getenv("WAYLAND_DISPLAY")) drivers += "wayland,";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !OnARealDisplay()) {
    std::fprintf(stderr,
                 "farhaven: no display to open a window on; farhaven-render plays the intro "
                 "without one\n");
    return false;
  }
  window = SDL_CreateWindow("Farhaven", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStartWidth,
                            kStartHeight, SDL_WINDOW_RESIZABLE);
  if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr,
                 "farhaven: cannot open a window (%s); farhaven-render plays the intro without "
                 "one\n",
                 SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  start = Clock::now();
  return true;
}

SdlFrameStatistics SdlStatistics() {
  return stats;
}

uint32_t BackendBoundary() {
  // Everything but the present happens before the wait, so the picture
  // appears as close to its boundary as the host allows.
  TakePicture();
  Draw();
  SDL_RenderFlush(renderer);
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
  SDL_RenderPresent(renderer);
  Record(BoundaryTime(boundary));
  SdlAudioFollowModule();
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
  // key or the window is closed.
  TakePicture();
  heldAlt = 0;
  uint64_t seen = keysDelivered;
  while (keysDelivered == seen) {
    Draw();
    SDL_RenderPresent(renderer);
    HandleEvents(code);
    std::this_thread::sleep_for(std::chrono::milliseconds(14));
  }
  Quit(code);
}
