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

namespace virtual_clock {

namespace {

constexpr uint8_t kSpaceKey = 0x39;
constexpr uint32_t kDefaultRate = 22000;  // the sound's rate while no module is loaded
constexpr uint64_t kFramesPer1000Seconds = 70086;
// Frames the module player mixes ahead of the one closing (14.6 s of music):
// enough for the mixing to fill the stretches where the intro works long
// between frames and to carry the ones where it hardly works at all (the
// sweeps' thousand frames take a few milliseconds; half as many ahead, and the
// intro waits there for the music).
constexpr uint32_t kMixAheadFrames = 1024;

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
uint64_t sampleRemainder = 0;  // in 1/70086 of a sample frame, times 1000
uint64_t samplesRendered = 0;
std::vector<int16_t> mix;
std::vector<uint32_t> upcoming;  // sample frames of the frames after the closing one
size_t upcomingStart = 0;        // from this index on
uint64_t upcomingRemainder = 0;  // sampleRemainder after the last of them
uint32_t upcomingRate = 0;       // the clock rate they were counted at (0: none)
bool direct = false;             // each frame mixed as it closes, nothing ahead

// The sample frames of the next frame at `clockRate`; `remainder` carries the
// fraction of a sample left over.
uint32_t SamplesOfFrame(uint64_t* remainder) {
  *remainder += uint64_t(clockRate) * 1000;
  uint32_t count = uint32_t(*remainder / kFramesPer1000Seconds);
  *remainder %= kFramesPer1000Seconds;
  return count;
}

// Mixes the samples of the frame that closes into `mix`; returns how many
// sample frames it holds (silence where nothing plays, when kept).
uint32_t MixFrame(bool keep) {
  uint32_t rate = rules.sound ? ModuleMixRate() : 0;
  if (rate) {
    clockRate = rate;
    if (!soundRate) soundRate = rate;
  }
  uint32_t count = SamplesOfFrame(&sampleRemainder);
  if (rate) {
    // The counts of the frames after this one, kept from frame to frame:
    // this frame leaves the front and one more joins at the back.
    if (upcomingRate != clockRate) {
      upcoming.clear();
      upcomingRemainder = sampleRemainder;
      upcomingRate = clockRate;
      upcomingStart = 0;
    } else if (upcomingStart < upcoming.size()) {
      ++upcomingStart;
    }
    // The frames that left the front go in one move now and then.
    if (upcomingStart >= kMixAheadFrames) {
      upcoming.erase(upcoming.begin(), upcoming.begin() + long(upcomingStart));
      upcomingStart = 0;
    }
    while (upcoming.size() - upcomingStart < kMixAheadFrames)
      upcoming.push_back(SamplesOfFrame(&upcomingRemainder));
    mix.resize(size_t(count) * 2);
    if (direct) {
      ModuleRender(mix.data(), count);
    } else {
      ModuleRenderAhead(mix.data(), count, upcoming.data() + upcomingStart, kMixAheadFrames);
    }
    samplesRendered += count;
    ModuleHeard(samplesRendered);
  } else {
    upcomingRate = 0;
    if (keep) {
      mix.assign(size_t(count) * 2, 0);
    } else {
      count = 0;
    }
  }
  return count;
}

// The key presses due at the boundary that closed frame `frame`.
void DeliverKeys(uint64_t frame) {
  while (nextKey < rules.keyFrames.size() && rules.keyFrames[nextKey] <= frame) {
    if (rules.keyFrames[nextKey] == frame) {
      PlatformKeyPressed(kSpaceKey);
      keyDelivered = true;
    }
    ++nextKey;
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
  rules = settings;
  std::sort(rules.keyFrames.begin(), rules.keyFrames.end());
  hashes = hashesFile;
  nextKey = 0;
  framesClosed = 0;
  keyDelivered = false;
  heldHashed = false;
  heldHash = 0;
  lastHashed = false;
  lastHash = lastHashedChanges = 0;
  soundRate = 0;
  clockRate = kDefaultRate;
  sampleRemainder = samplesRendered = 0;
  upcoming.clear();
  upcomingStart = 0;
  upcomingRemainder = 0;
  upcomingRate = 0;
  direct = false;
}

void MixEachFrame() {
  direct = true;
}

const Rules& CurrentRules() {
  return rules;
}

uint64_t FramesClosed() {
  return framesClosed;
}

Frame CloseFrame(bool wantPicture, bool keepSound, const vga::Picture* held) {
  Frame frame{framesClosed, nullptr, nullptr, 0};
  uint64_t pictureHash = 0;
  if (wantPicture || hashes) {
    frame.picture = held ? held : &vga::ComposePicture();
    if (hashes && held) {
      if (!heldHashed) heldHash = PictureHash(*held);
      heldHashed = true;
      pictureHash = heldHash;
    } else if (hashes) {
      // A picture composed as the one before it is hashed once: the menu and
      // still screens cost nothing more.
      if (!lastHashed || vga::PictureChanges() != lastHashedChanges)
        lastHash = PictureHash(*frame.picture);
      lastHashed = true;
      lastHashedChanges = vga::PictureChanges();
      pictureHash = lastHash;
    }
  }
  bool hashSound = hashes && rules.sound;
  frame.sampleCount = MixFrame(keepSound || hashSound);
  if (frame.sampleCount > 0 || keepSound) frame.samples = mix.data();
  if (hashSound) {
    std::fprintf(hashes, "%llu %016llx %016llx\n", (unsigned long long)frame.number,
                 (unsigned long long)pictureHash,
                 (unsigned long long)XXH3_64bits(mix.data(), size_t(frame.sampleCount) * 4));
  } else if (hashes) {
    std::fprintf(hashes, "%llu %016llx\n", (unsigned long long)frame.number,
                 (unsigned long long)pictureHash);
  }
  ++framesClosed;
  if (!held) DeliverKeys(frame.number);
  return frame;
}

void AddKey(uint64_t frame) {
  auto at = std::upper_bound(rules.keyFrames.begin() + long(nextKey), rules.keyFrames.end(), frame);
  rules.keyFrames.insert(at, frame);
}

void WaitKey() {
  for (uint32_t i = 0; i < rules.menuFrames; ++i) {
    keyDelivered = false;
    PlatformBoundaryPassed(BackendBoundary());
    if (keyDelivered) return;  // a key press ends the wait early
  }
}

void Chapter(const char* name) {
  if (hashes) std::fprintf(hashes, "chapter %s\n", name);
}

void HoldFinalScreen(bool wantPictures, bool keepSound, void (*output)(const Frame&)) {
  // The final screen, composed once, as many times as asked.
  uint64_t holdEnd = framesClosed + rules.holdFrames;  // one past the last held frame
  const vga::Picture* held = nullptr;
  if (rules.holdFrames > 0 && (wantPictures || hashes)) held = &vga::ComposePicture();
  static const vga::Picture kNoPicture{};
  while (framesClosed < holdEnd) {
    Frame frame = CloseFrame(wantPictures, keepSound, held ? held : &kNoPicture);
    if (output) output(frame);
  }
}

uint32_t SoundRate() {
  return soundRate ? soundRate : kDefaultRate;
}

}  // namespace virtual_clock
