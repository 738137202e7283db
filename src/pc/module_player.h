// The backends' side of the module player (the intro's side is in services.h).
#pragma once

#include <cstdint>

// Stereo separation of the mix in percent (libopenmpt: 0 mono, 100 the
// channels' hard left and right). Moderate, so that no part sits in one ear
// alone on headphones; the music's checks render with the same value.
constexpr int32_t kModuleStereoSeparation = 60;

// How the module is mixed, beside what the intro asks for: the listener's
// choice, the same on every platform. The defaults are the intro's own sound.
struct ModuleRenderSettings {
  int32_t separation = kModuleStereoSeparation;  // percent, 0 (mono) to 200
  int32_t interpolation =
      0;  // libopenmpt's filter taps: 1 none, 2 linear, 4 cubic, 8 sinc; 0 its default
  uint32_t mixRate =
      0;  // Hz, 8000 to 192000, in place of the rate ModuleLoad asks for; 0: that one
};

// Takes effect at the next ModuleLoad.
void SetModuleRenderSettings(const ModuleRenderSettings& settings);

// The rate a module that ModuleLoad is asked to mix at `asked` Hz mixes at:
// the listener's choice, if there is one.
uint32_t ModuleRateFor(uint32_t asked);

// Mixing rate of the loaded module in Hz, or 0 when none is loaded.
uint32_t ModuleMixRate();

// Mixes the next `count` stereo sample frames (interleaved 16-bit, left first)
// at the mixing rate into `out`; silence while nothing plays. May be called
// from an audio thread.
void ModuleRender(int16_t* out, uint32_t count);

// ModuleRender for a backend on a virtual clock, which knows the counts of the
// frames to come: mixes the `count` sample frames of this frame and has the
// `upcomingCount` frames after it, of `upcoming[i]` sample frames each, mixed
// ahead on a thread of the player's own. The same samples and positions as
// ModuleRender while the frames come as announced. After ModuleStop the frames
// mixed ahead are what a restart plays first, so the samples stay the same; a
// restart's frames may end inside a chunk mixed for the announced ones, and
// such a frame reports the position at that chunk's start. A backend uses
// this or ModuleRender, not both.
void ModuleRenderAhead(int16_t* out, uint32_t count, const uint32_t* upcoming,
                       uint32_t upcomingCount);

// The backend's count of sample frames heard so far, counted like those
// handed out by ModuleRender since the first call; ModuleQuery reports the
// position at the last sample heard. Headless passes everything rendered at each frame.
void ModuleHeard(uint64_t sampleFrames);

// At the program's exit, once nothing asks for samples any more: releases the
// player's own storage. Nothing may use the player afterwards.
void ReleaseModulePlayer();

// A run starts again within the process: the module freed, the counts of
// samples rendered and heard back at 0, full volume (the render settings stay).
// Nothing may be rendering meanwhile.
void ResetModulePlayer();

// ---- Inside the platform and for tests ------------------------------------------

// Decides whether a card is found (SoundDetect, ModuleLoad), in place of
// asking the backend.
void SetSoundCardPresent(bool present);

// ModuleLoad's work after the file is read: checks the layout of the `size`
// bytes at `data` and hands them to the mixer (whether or not a card is found).
bool ModuleLoadBytes(const uint8_t* data, uint32_t size, uint32_t rate, uint32_t flags);

// The mixer behind the player: libopenmpt's for a module file, a stand-in in
// tests.
struct MixerPosition {
  uint16_t order, pattern, row;  // row: the row counter, r + 1 once row r has started
};
class ModuleMixer {
 public:
  virtual ~ModuleMixer() = default;
  // Mixes up to `count` stereo sample frames at `rate` Hz into `out`: fewer
  // past the song's end. Throws when it fails.
  virtual uint32_t Mix(uint32_t rate, uint32_t count, int16_t* out) = 0;
  // The position after the last sample mixed.
  virtual MixerPosition Position() = 0;
};
// Loads `mixer` (the player owns it) as a module of `channels` channels
// mixed at `rate`, whose first position plays pattern `firstPattern`.
void ModuleLoadMixer(ModuleMixer* mixer, uint32_t rate, uint16_t channels, uint16_t firstPattern);

// Channel count of the loaded module, 0 when none is loaded.
uint16_t ModuleChannels();

// Sample frames handed out by ModuleRender so far: the clock ModuleHeard counts on.
uint64_t ModuleRendered();
