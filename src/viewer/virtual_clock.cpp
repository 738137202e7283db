// The virtual clock (see virtual_clock.h). Each boundary closes a frame: its
// picture is composed only when someone takes it, and exactly the sound
// samples of that frame are mixed (the fraction of a sample left over is
// carried to the next frame), so pictures, sound and the module's row counter
// are deterministic and in step.
#include "viewer/virtual_clock.h"

#include <xxhash.h>
// Where the library has them, the hashes take the widest vector unit the
// processor has (the same values, several times faster on a text-mode frame).
#if defined(__x86_64__) && !defined(XXH_INLINE_ALL) && __has_include(<xxh_x86dispatch.h>)
#include <xxh_x86dispatch.h>
#endif

#include <algorithm>

#include "pc/backend.h"
#include "pc/module_player.h"
#include "pc/run_constants.h"

namespace virtual_clock {

namespace {

constexpr uint8_t kSpaceKey = 0x39;
constexpr uint32_t kDefaultRate = 22000;  // the sound's rate while no module is loaded
// Frames the module player mixes ahead of the one closing (14.6 s of music):
// enough for the mixing to fill the stretches where the intro works long
// between frames and to carry the ones where it hardly works at all (the
// sweeps' thousand frames take a few milliseconds; half as many ahead, and the
// intro waits there for the music).
constexpr uint32_t kMixAheadFrames = 1024;

// Everything a run on the virtual clock keeps from frame to frame, at its
// value when a run starts: Start assigns a fresh one.
struct ClockState {
  Rules rules;
  std::FILE* hashes = nullptr;
  uint64_t framesClosed = 0;
  size_t nextKey = 0;
  bool keyDelivered = false;
  bool heldHashed = false;  // the final screen is hashed once
  uint64_t heldHash = 0;
  bool lastHashed = false;  // the last picture composed, its hash and its count of changes
  uint64_t lastHash = 0, lastHashedChanges = 0;

  uint32_t soundRate = 0;  // the rate of the first module loaded
  uint32_t clockRate = kDefaultRate;
  uint64_t sampleRemainder = 0;  // in 1/kFramesPerKilosecond of a sample frame, times 1000
  uint64_t samplesRendered = 0;
  std::vector<int16_t> mix;
  std::vector<uint32_t> upcoming;  // sample frames of the frames after the closing one
  size_t upcomingStart = 0;        // from this index on
  uint64_t upcomingRemainder = 0;  // sampleRemainder after the last of them
  uint32_t upcomingRate = 0;       // the clock rate they were counted at (0: none)
  bool direct = false;             // each frame mixed as it closes, nothing ahead
};

ClockState state;

// The sample frames of the next frame at `state.clockRate`; `remainder` carries the
// fraction of a sample left over.
uint32_t SamplesOfFrame(uint64_t* remainder) {
  *remainder += uint64_t(state.clockRate) * 1000;
  uint32_t count = uint32_t(*remainder / run::kFramesPerKilosecond);
  *remainder %= run::kFramesPerKilosecond;
  return count;
}

// Mixes the samples of the frame that closes into `state.mix`; returns how many
// sample frames it holds (silence where nothing plays, when kept).
uint32_t MixFrame(bool keep) {
  uint32_t rate = state.rules.sound ? ModuleMixRate() : 0;
  if (rate) {
    state.clockRate = rate;
    if (!state.soundRate) state.soundRate = rate;
  }
  uint32_t count = SamplesOfFrame(&state.sampleRemainder);
  if (rate) {
    // The counts of the frames after this one, kept from frame to frame:
    // this frame leaves the front and one more joins at the back.
    if (state.upcomingRate != state.clockRate) {
      state.upcoming.clear();
      state.upcomingRemainder = state.sampleRemainder;
      state.upcomingRate = state.clockRate;
      state.upcomingStart = 0;
    } else if (state.upcomingStart < state.upcoming.size()) {
      ++state.upcomingStart;
    }
    // The frames that left the front go in one move now and then.
    if (state.upcomingStart >= kMixAheadFrames) {
      state.upcoming.erase(state.upcoming.begin(),
                           state.upcoming.begin() + long(state.upcomingStart));
      state.upcomingStart = 0;
    }
    while (state.upcoming.size() - state.upcomingStart < kMixAheadFrames)
      state.upcoming.push_back(SamplesOfFrame(&state.upcomingRemainder));
    state.mix.resize(size_t(count) * 2);
    if (state.direct) {
      ModuleRender(state.mix.data(), count);
    } else {
      ModuleRenderAhead(state.mix.data(), count, state.upcoming.data() + state.upcomingStart,
                        kMixAheadFrames);
    }
    state.samplesRendered += count;
    ModuleHeard(state.samplesRendered);
  } else {
    state.upcomingRate = 0;
    if (keep) {
      state.mix.assign(size_t(count) * 2, 0);
    } else {
      count = 0;
    }
  }
  return count;
}

// The key presses due at the boundary that closed frame `frame`.
void DeliverKeys(uint64_t frame) {
  while (state.nextKey < state.rules.keyFrames.size() &&
         state.rules.keyFrames[state.nextKey] <= frame) {
    if (state.rules.keyFrames[state.nextKey] == frame) {
      PlatformKeyPressed(kSpaceKey);
      state.keyDelivered = true;
    }
    ++state.nextKey;
  }
}

}  // namespace

// XXH3 of the pixels and then of the palette, seeded with the picture's size.
uint64_t PictureHash(const vga::Picture& picture) {
  uint64_t seed = uint64_t(picture.width) << 16 | uint64_t(picture.height);
  size_t pixels = size_t(picture.width) * size_t(picture.height);
  if (!picture.indexed) return XXH3_64bits_withSeed(picture.rgb, pixels * 4, seed);
  uint64_t h = XXH3_64bits_withSeed(picture.indices, pixels, seed);
  return XXH3_64bits_withSeed(picture.palette, 768, h);
}

void Start(const Rules& settings, std::FILE* hashesFile) {
  state = ClockState{};
  state.rules = settings;
  std::sort(state.rules.keyFrames.begin(), state.rules.keyFrames.end());
  state.hashes = hashesFile;
}

void MixEachFrame() {
  state.direct = true;
}

const Rules& CurrentRules() {
  return state.rules;
}

uint64_t FramesClosed() {
  return state.framesClosed;
}

Frame CloseFrame(bool wantPicture, bool keepSound, const vga::Picture* held) {
  Frame frame{state.framesClosed, nullptr, nullptr, 0};
  uint64_t pictureHash = 0;
  if (wantPicture || state.hashes) {
    frame.picture = held ? held : &vga::ComposePicture();
    if (state.hashes && held) {
      if (!state.heldHashed) state.heldHash = PictureHash(*held);
      state.heldHashed = true;
      pictureHash = state.heldHash;
    } else if (state.hashes) {
      // A picture composed as the one before it is hashed once: the menu and
      // still screens cost nothing more.
      if (!state.lastHashed || vga::PictureChanges() != state.lastHashedChanges)
        state.lastHash = PictureHash(*frame.picture);
      state.lastHashed = true;
      state.lastHashedChanges = vga::PictureChanges();
      pictureHash = state.lastHash;
    }
  }
  bool hashSound = state.hashes && state.rules.sound;
  frame.sampleCount = MixFrame(keepSound || hashSound);
  if (frame.sampleCount > 0 || keepSound) frame.samples = state.mix.data();
  if (hashSound) {
    std::fprintf(state.hashes, "%llu %016llx %016llx\n", (unsigned long long)frame.number,
                 (unsigned long long)pictureHash,
                 (unsigned long long)XXH3_64bits(state.mix.data(), size_t(frame.sampleCount) * 4));
  } else if (state.hashes) {
    std::fprintf(state.hashes, "%llu %016llx\n", (unsigned long long)frame.number,
                 (unsigned long long)pictureHash);
  }
  ++state.framesClosed;
  if (!held) DeliverKeys(frame.number);
  return frame;
}

void AddKey(uint64_t frame) {
  auto at = std::upper_bound(state.rules.keyFrames.begin() + long(state.nextKey),
                             state.rules.keyFrames.end(), frame);
  state.rules.keyFrames.insert(at, frame);
}

void WaitKey() {
  for (uint32_t i = 0; i < state.rules.menuFrames; ++i) {
    state.keyDelivered = false;
    PlatformBoundaryPassed(BackendBoundary());
    if (state.keyDelivered) return;  // a key press ends the wait early
  }
}

void Chapter(const char* name) {
  if (state.hashes) std::fprintf(state.hashes, "chapter %s\n", name);
}

void HoldFinalScreen(bool wantPictures, bool keepSound, void (*output)(const Frame&)) {
  // The final screen, composed once, as many times as asked.
  uint64_t holdEnd = state.framesClosed + state.rules.holdFrames;  // one past the last held frame
  const vga::Picture* held = nullptr;
  if (state.rules.holdFrames > 0 && (wantPictures || state.hashes)) held = &vga::ComposePicture();
  static const vga::Picture kNoPicture{};
  while (state.framesClosed < holdEnd) {
    Frame frame = CloseFrame(wantPictures, keepSound, held ? held : &kNoPicture);
    if (output) output(frame);
  }
}

uint32_t SoundRate() {
  return state.soundRate ? state.soundRate : kDefaultRate;
}

}  // namespace virtual_clock
