// SDL audio: the device pulls the module player from its callback at the
// module's mixing rate; SDL converts to whatever the output takes. The sound
// clock (sound_clock.h) mixes for the callback and estimates the samples
// heard; at each boundary the main thread tells the player how many samples
// have been heard, and the pacer (sound_pacing.h) holds the samples heard at
// the boundary's time against the boundaries passed and scales the frame
// period so that the boundaries follow the sound.
#include <SDL.h>

#include <chrono>
#include <optional>

#include "backends/sdl/sdl_internal.h"
#include "pc/module_player.h"
#include "pc/sound_clock.h"
#include "viewer/sound_pacing.h"

#ifdef __linux__
#include <dlfcn.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kIntroRate = 22000;
constexpr uint16_t kBufferFrames = 512;  // about 23 ms at 22 kHz

SDL_AudioDeviceID device = 0;
int probed = -1;  // -1: not yet; 0: no output; 1: open
uint32_t deviceRate = 0;

// The clock is written by the callback, under the device's lock; everything
// else takes the lock to use it.
SoundClock sound(ModuleRender);
SoundPacer pacer;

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

void AudioCallback(void*, Uint8* stream, int length) {
  sound.Fill(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4, Nanoseconds(Clock::now()));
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
  sound.Open(rate, have.samples);  // the callback waits for the device to unpause
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void CloseDevice() {
  if (!device) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  sound.Close();
  pacer.Reset();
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
  SDL_LockAudioDevice(device);
  const std::optional<double> atDue = sound.ReadingAt(Nanoseconds(due));
  const uint64_t heard = sound.Heard(Nanoseconds(Clock::now()));
  SDL_UnlockAudioDevice(device);
  if (atDue) pacer.Follow(boundary, Nanoseconds(due), *atDue, deviceRate);
  ModuleHeard(heard);
  return pacer.Scale();
}

void SdlAudioPause(bool pause) {
  if (probed != 1) return;
  SDL_LockAudioDevice(device);
  if (pause)
    sound.Pause(Nanoseconds(Clock::now()));
  else
    sound.Resume();
  SDL_UnlockAudioDevice(device);
  if (!pause) pacer.Rebase();
}

void SdlAudioRestart(uint64_t position) {
  if (probed == 1) SDL_LockAudioDevice(device);
  sound.Restart(position);
  if (probed == 1) SDL_UnlockAudioDevice(device);
  pacer.Rebase();
}

SoundDrift SdlAudioDriftStatistics() {
  return pacer.Drift();
}

void SdlAudioEnd() {
  if (probed != 1) return;
  SDL_LockAudioDevice(device);
  sound.Pause(Nanoseconds(Clock::now()));  // from the next callback on: silence, nothing mixed
  SDL_UnlockAudioDevice(device);
}
