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
#include <utility>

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

// The audio device, closed with its owner.
class AudioDevice {
 public:
  AudioDevice() = default;
  explicit AudioDevice(SDL_AudioDeviceID id) : id(id) {}
  AudioDevice(AudioDevice&& other) noexcept : id(std::exchange(other.id, 0)) {}
  AudioDevice& operator=(AudioDevice&& other) noexcept {
    if (this != &other) {
      Close();
      id = std::exchange(other.id, 0);
    }
    return *this;
  }
  ~AudioDevice() { Close(); }
  SDL_AudioDeviceID Id() const { return id; }
  explicit operator bool() const { return id != 0; }

 private:
  void Close() {
    if (id) SDL_CloseAudioDevice(id);
    id = 0;
  }
  SDL_AudioDeviceID id = 0;
};

struct Audio {
  AudioDevice device;
  int probed = -1;  // -1: not yet; 0: no output; 1: open
  uint32_t deviceRate = 0;
  // The clock is written by the callback, under the device's lock; everything
  // else takes the lock to use it.
  SoundClock sound{ModuleRender};
  SoundPacer pacer;
};
Audio audio;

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
  audio.sound.Fill(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4,
                   Nanoseconds(Clock::now()));
}

bool OpenDevice(uint32_t rate) {
  SDL_AudioSpec want{}, have{};
  want.freq = int(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = AudioCallback;
  QuietAlsa(true);
  audio.device = AudioDevice(SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0));
  QuietAlsa(false);
  if (!audio.device) return false;
  audio.deviceRate = rate;
  audio.sound.Open(rate, have.samples);  // the callback waits for the device to unpause
  SDL_PauseAudioDevice(audio.device.Id(), 0);
  return true;
}

void CloseDevice() {
  if (!audio.device) return;
  audio.device = AudioDevice();
  audio.sound.Close();
  audio.pacer.Reset();
}

}  // namespace

bool SdlAudioAvailable() {
  if (audio.probed < 0) {
    QuietAlsa(true);
    const bool init = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    QuietAlsa(false);
    audio.probed = init && OpenDevice(kIntroRate) ? 1 : 0;
  }
  return audio.probed == 1;
}

double SdlAudioFollowModule(uint64_t boundary, Clock::time_point due) {
  if (audio.probed != 1) return 1.0;
  uint32_t rate = ModuleMixRate();
  if (rate != 0 && rate != audio.deviceRate) {
    CloseDevice();
    if (!OpenDevice(rate)) {
      audio.probed = 0;
      return 1.0;
    }
  }
  SDL_LockAudioDevice(audio.device.Id());
  const std::optional<double> atDue = audio.sound.ReadingAt(Nanoseconds(due));
  const uint64_t heard = audio.sound.Heard(Nanoseconds(Clock::now()));
  SDL_UnlockAudioDevice(audio.device.Id());
  if (atDue) audio.pacer.Follow(boundary, Nanoseconds(due), *atDue, audio.deviceRate);
  ModuleHeard(heard);
  return audio.pacer.Scale();
}

void SdlAudioPause(bool pause) {
  if (audio.probed != 1) return;
  SDL_LockAudioDevice(audio.device.Id());
  if (pause)
    audio.sound.Pause(Nanoseconds(Clock::now()));
  else
    audio.sound.Resume();
  SDL_UnlockAudioDevice(audio.device.Id());
  if (!pause) audio.pacer.Rebase();
}

void SdlAudioRestart(uint64_t position) {
  if (audio.probed == 1) SDL_LockAudioDevice(audio.device.Id());
  audio.sound.Restart(position);
  if (audio.probed == 1) SDL_UnlockAudioDevice(audio.device.Id());
  audio.pacer.Rebase();
}

SoundDrift SdlAudioDriftStatistics() {
  return audio.pacer.Drift();
}

void SdlAudioEnd() {
  if (audio.probed != 1) return;
  SDL_LockAudioDevice(audio.device.Id());
  audio.sound.Pause(
      Nanoseconds(Clock::now()));  // from the next callback on: silence, nothing mixed
  SDL_UnlockAudioDevice(audio.device.Id());
}
