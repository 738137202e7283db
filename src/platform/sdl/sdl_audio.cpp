// SDL audio: the device pulls the module player from its callback at the
// module's mixing rate; SDL converts to whatever the output takes. At each
// boundary the main thread tells the player how many samples have been heard,
// estimated from the last callback: what it had rendered, less the two
// device buffers in front of the speaker, plus the time since then. The
// samples heard are also held against the boundaries passed: both clocks
// should advance alike, and how far they drift apart is kept for statistics.
#include <SDL.h>

#include "platform/module_player.h"
#include "platform/sdl/sdl_internal.h"

namespace {

constexpr uint32_t kIntroRate = 22000;
constexpr uint16_t kBufferFrames = 512;  // about 23 ms at 22 kHz

SDL_AudioDeviceID device = 0;
int probed = -1;  // -1: not yet; 0: no output; 1: open
uint32_t deviceRate = 0;
uint32_t bufferFrames = 0;

// Written by the callback under the device lock.
uint64_t callbackEnd = 0;    // samples rendered when the last callback returned
uint64_t callbackTicks = 0;  // performance counter at that moment
uint64_t lastHeard = 0;

// The reference for the drift: the first boundary at which sound was heard
// (at the current rate) and the samples heard then.
bool driftStarted = false;
uint64_t driftBoundary = 0, driftHeard = 0;
SdlAudioDrift drift{};

void FollowDrift(uint64_t boundary, uint64_t heard) {
  if (!driftStarted) {
    driftStarted = true;
    driftBoundary = boundary;
    driftHeard = heard;
    return;
  }
  // 70.086 boundaries a second: a boundary is 10^6 / 70086 ms.
  double ms = double(heard - driftHeard) * 1000.0 / double(deviceRate) -
              double(boundary - driftBoundary) * 1e6 / 70086.0;
  ++drift.boundaries;
  drift.lastMs = ms;
  if ((ms < 0 ? -ms : ms) > (drift.maxMs < 0 ? -drift.maxMs : drift.maxMs)) drift.maxMs = ms;
}

void AudioCallback(void*, Uint8* stream, int length) {
  ModuleRender(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4);
  callbackEnd = ModuleRendered();
  callbackTicks = SDL_GetPerformanceCounter();
}

bool OpenDevice(uint32_t rate) {
  SDL_AudioSpec want{}, have{};
  want.freq = int(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = AudioCallback;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device) return false;
  deviceRate = rate;
  bufferFrames = have.samples;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void CloseDevice() {
  if (!device) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  lastHeard = callbackEnd;  // what was still buffered is gone: count it as past
  driftStarted = false;     // a new device, a new clock
}

}  // namespace

bool SdlAudioAvailable() {
  if (probed < 0) {
    probed = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenDevice(kIntroRate) ? 1 : 0;
  }
  return probed == 1;
}

void SdlAudioFollowModule(uint64_t boundary) {
  if (probed != 1) return;
  uint32_t rate = ModuleMixRate();
  if (rate != 0 && rate != deviceRate) {
    CloseDevice();
    if (!OpenDevice(rate)) {
      probed = 0;
      return;
    }
  }
  SDL_LockAudioDevice(device);
  uint64_t end = callbackEnd, ticks = callbackTicks;
  SDL_UnlockAudioDevice(device);
  if (ticks == 0) return;
  double elapsed =
      double(SDL_GetPerformanceCounter() - ticks) / double(SDL_GetPerformanceFrequency());
  double estimate = double(end) - 2.0 * bufferFrames + elapsed * deviceRate;
  // Only an estimate inside its bounds is a reading of the device's clock.
  const bool reading = estimate > double(lastHeard) && estimate < double(end);
  uint64_t heard = estimate > 0 ? uint64_t(estimate) : 0;
  if (heard > end) heard = end;
  if (heard < lastHeard) heard = lastHeard;
  if (reading) FollowDrift(boundary, heard);
  lastHeard = heard;
  ModuleHeard(heard);
}

SdlAudioDrift SdlAudioDriftStatistics() {
  return drift;
}

void SdlAudioClose() {
  CloseDevice();
  probed = 0;
}
