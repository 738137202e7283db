// SDL audio: the device pulls the module player from its callback at the
// module's mixing rate; SDL converts to whatever the output takes. The
// callback notes how many samples it has rendered and when it returned; the
// samples heard at any moment are estimated from that: what had been
// rendered, less the two device buffers in front of the speaker, plus the
// time since then. A sound server calls back a little early or late now and
// then without its clock jumping, so the estimate is the median of those from
// the last eight callbacks: one odd callback does not move it, while a device
// that does fall behind is followed within a few.
//
// At each boundary the main thread tells the player how many samples have
// been heard, and holds the samples heard at the boundary's time against the
// boundaries passed: the two clocks should advance alike, and how far they
// drift apart goes into the statistics and sets the scale of the frame period
// (sdl_pacing.h), so that the boundaries follow the sound.
#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/module_player.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_pacing.h"

#ifdef __linux__
#include <dlfcn.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kIntroRate = 22000;
constexpr uint16_t kBufferFrames = 512;  // about 23 ms at 22 kHz
// Readings taken after a device opens before the drift's reference: its first
// callbacks come in a burst while it fills its buffers.
constexpr uint64_t kSettlingReadings = 35;

SDL_AudioDeviceID device = 0;
int probed = -1;  // -1: not yet; 0: no output; 1: open
uint32_t deviceRate = 0;
uint32_t bufferFrames = 0;

// Written by the callback under the device lock: the samples rendered when
// each of the last callbacks returned, and the steady clock at that moment.
struct Callback {
  uint64_t end;
  int64_t ns;
};
constexpr int kCallbacksKept = 8;
Callback callbacks[kCallbacksKept];
int callbacksSeen = 0;  // since the device opened
uint64_t lastHeard = 0;

// The reference for the drift: a boundary at which sound was heard (at the
// current rate, once the device settled) and the samples heard then.
uint64_t readings = 0;
bool driftStarted = false;
uint64_t driftBoundary = 0;
double driftHeard = 0;
int64_t driftNs = 0;  // the reference boundary's time
SdlAudioDrift drift{1.0, 1.0, 0, 0, 0, 0};
SoundPace pace;

#ifdef __linux__
// ALSA prints each step of a failed search for a card to stderr ("ALSA lib
// ..."), which is only noise when the answer is that there is none. Its error
// handler is silenced while a device is looked for, then given back; SDL may
// link the library or load it later, and both find this one loaded.
void QuietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa(bool quiet) {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  static auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set) set(quiet ? QuietAlsaHandler : nullptr);  // null: ALSA's own handler
}
#else
void QuietAlsa(bool) {}
#endif

int64_t Nanoseconds(Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

void FollowDrift(uint64_t boundary, Clock::time_point due, double heard) {
  if (++readings <= kSettlingReadings) return;
  if (!driftStarted) {
    driftStarted = true;
    driftBoundary = boundary;
    driftHeard = heard;
    driftNs = Nanoseconds(due);
    return;
  }
  const double heardSeconds = (heard - driftHeard) / double(deviceRate);
  const double seconds = double(Nanoseconds(due) - driftNs) / 1e9;
  if (seconds > 0) drift.deviceRateShare = heardSeconds / seconds - 1.0;
  // 70.086 boundaries a second: a boundary is 10^6 / 70086 ms.
  double ms = heardSeconds * 1000.0 - double(boundary - driftBoundary) * 1e6 / 70086.0;
  ++drift.boundaries;
  drift.lastMs = ms;
  if ((ms < 0 ? -ms : ms) > (drift.maxMs < 0 ? -drift.maxMs : drift.maxMs)) drift.maxMs = ms;
  FollowSound(pace, ms);
  if (pace.scale < drift.leastScale) drift.leastScale = pace.scale;
  if (pace.scale > drift.mostScale) drift.mostScale = pace.scale;
}

void AudioCallback(void*, Uint8* stream, int length) {
  ModuleRender(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4);
  callbacks[callbacksSeen % kCallbacksKept] = Callback{ModuleRendered(), Nanoseconds(Clock::now())};
  ++callbacksSeen;
}

bool OpenDevice(uint32_t rate) {
  SDL_AudioSpec want{}, have{};
  want.freq = int(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = AudioCallback;
  QuietAlsa(true);
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  QuietAlsa(false);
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
  if (callbacksSeen > 0)  // what was still buffered is gone: count it as past
    lastHeard = callbacks[(callbacksSeen - 1) % kCallbacksKept].end;
  callbacksSeen = 0;
  // A new device, a new clock: the boundaries keep their period until it settles.
  readings = 0;
  driftStarted = false;
  pace = SoundPace{};
}

}  // namespace

bool SdlAudioAvailable() {
  if (probed < 0) {
    QuietAlsa(true);
    const bool init = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    QuietAlsa(false);
    probed = init && OpenDevice(kIntroRate) ? 1 : 0;
  }
  return probed == 1;
}

double SdlAudioFollowModule(uint64_t boundary, Clock::time_point due) {
  if (probed != 1) return 1.0;
  uint32_t rate = ModuleMixRate();
  if (rate != 0 && rate != deviceRate) {
    CloseDevice();
    if (!OpenDevice(rate)) {
      probed = 0;
      return 1.0;
    }
  }
  Callback kept[kCallbacksKept];
  SDL_LockAudioDevice(device);
  const int count = std::min(callbacksSeen, kCallbacksKept);
  std::copy(callbacks, callbacks + kCallbacksKept, kept);
  const uint64_t end = count > 0 ? callbacks[(callbacksSeen - 1) % kCallbacksKept].end : 0;
  SDL_UnlockAudioDevice(device);
  if (count == 0) return pace.scale;
  auto heardAt = [&](Clock::time_point time) {
    double estimates[kCallbacksKept] = {};  // in order, by insertion
    for (int i = 0; i < count; ++i) {
      double elapsed = double(Nanoseconds(time) - kept[i].ns) / 1e9;
      double estimate = double(kept[i].end) - 2.0 * bufferFrames + elapsed * deviceRate;
      int at = i;
      for (; at > 0 && estimates[at - 1] > estimate; --at) estimates[at] = estimates[at - 1];
      estimates[at] = estimate;
    }
    return (estimates[(count - 1) / 2] + estimates[count / 2]) / 2;
  };
  // Only an estimate inside its bounds is a reading of the device's clock (a
  // later one means the callbacks are late).
  const double atDue = heardAt(due);
  if (atDue > 0 && atDue < double(end)) FollowDrift(boundary, due, atDue);
  double estimate = heardAt(Clock::now());
  uint64_t heard = estimate > 0 ? uint64_t(estimate) : 0;
  if (heard > end) heard = end;
  if (heard < lastHeard) heard = lastHeard;
  lastHeard = heard;
  ModuleHeard(heard);
  return pace.scale;
}

SdlAudioDrift SdlAudioDriftStatistics() {
  return drift;
}

void SdlAudioClose() {
  CloseDevice();
  probed = 0;
}
