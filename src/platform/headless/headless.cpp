// The headless backend: virtual time, one frame per boundary, never sleeps.
// Each boundary closes a frame: its picture is composed only when a frame file,
// the video or the list of frame hashes will take it, and exactly the sound samples of that frame
// are mixed (the fraction of a sample left over is carried to the next frame), so pictures, sound
// and the module's row counter are deterministic and in step.
#include "platform/headless/headless.h"

#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/backend.h"
#include "platform/headless/png_file.h"
#include "platform/headless/video_file.h"
#include "platform/headless/wav_file.h"
#include "platform/host/host_files.h"
#include "platform/module_player.h"
#include "platform/vga.h"

namespace headless {

namespace {

constexpr uint8_t kSpaceKey = 0x39;
constexpr uint32_t kDefaultRate = 22000;  // the sound's rate while no module is loaded
constexpr uint64_t kFramesPer1000Seconds = 70086;
// Frames the module player mixes ahead of the one closing (7.3 s of music):
// enough for the mixing to fill the stretches where the intro works long
// between frames and to carry the ones where it hardly works at all.
constexpr uint32_t kMixAheadFrames = 512;

Options options;
uint64_t framesClosed = 0;
size_t nextKey = 0;
bool keyDelivered = false;

// Each written under a temporary name and renamed into place at the exit.
host::PendingFile timelineFile, frameTimesFile, hashesFile;
std::FILE* timeline = nullptr;
std::FILE* frameTimes = nullptr;  // --frame-times
std::chrono::steady_clock::time_point workStart;
std::FILE* hashes = nullptr;  // --hashes
bool heldHashed = false;      // the final screen is hashed once
uint64_t heldHash = 0;
std::vector<Chapter> chapters;
WavFile wav;         // --wav
WavFile videoSound;  // the video's own copy when there is no --wav
VideoFile video;

uint32_t soundRate = 0;  // the rate of the first module loaded: the files' rate
uint32_t clockRate = kDefaultRate;
uint64_t sampleRemainder = 0;  // in 1/70086 of a sample frame, times 1000
uint64_t samplesRendered = 0;
std::vector<int16_t> mix;
std::vector<uint32_t> upcoming;  // sample frames of the frames after the closing one
uint64_t upcomingRemainder = 0;  // sampleRemainder after the last of them
uint32_t upcomingRate = 0;       // the clock rate they were counted at (0: none)

// Ends a run that cannot finish: the ffmpeg child stopped, the temporary
// files removed, the files that were there before left as they were.
[[noreturn]] void EndIncomplete(int code, const std::string& why) {
  host::AbandonOutputs();
  ReleaseModulePlayer();
  std::fflush(stdout);
  std::fprintf(stderr, "farhaven-render: %s\n", why.c_str());
  std::exit(code);
}

[[noreturn]] void OutputFailed(const std::string& what) {
  EndIncomplete(3, what);
}

// Every frame asked for is written and nothing else needs the rest of the run.
[[noreturn]] void EndAfterLastFrame() {
  ReleaseModulePlayer();
  std::fflush(stdout);
  std::exit(0);
}

[[noreturn]] void RunTooLong() {
  std::string why =
      "the run did not end within " + std::to_string(options.maxFrames) + " frames (--max-frames)";
  if (!options.sound)
    why += "; without a sound card the opening waits for a key: give --key N, N after the menu";
  EndIncomplete(4, why);
}

// Opens `file` for `path` under its temporary name.
std::FILE* OpenPending(host::PendingFile& file, const std::string& path, std::string* error) {
  std::string reason;
  if (file.Create(path, reason)) return file.File();
  *error = path + ": " + reason;
  return nullptr;
}

// Renames `file` over its final name.
void CommitPending(host::PendingFile& file, std::FILE*& stream, const std::string& path) {
  std::string reason;
  stream = nullptr;
  if (file.IsOpen() && !file.Commit(reason)) OutputFailed("cannot write " + path + ": " + reason);
}

std::string FramePath(uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/%06llu.png", (unsigned long long)frame);
  return options.framesDir + name;
}

// XXH3 of the pixels and then of the palette, seeded with the picture's size:
// any change to a shown pixel or colour changes it.
uint64_t PictureHash(const vga::Picture& picture) {
  uint64_t seed = uint64_t(picture.width) << 16 | uint64_t(picture.height);
  size_t pixels = size_t(picture.width) * size_t(picture.height);
  if (!picture.indexed) return XXH3_64bits_withSeed(picture.rgb, pixels * 4, seed);
  uint64_t h = XXH3_64bits_withSeed(picture.indices, pixels, seed);
  return XXH3_64bits_withSeed(picture.palette, 768, h);
}

// The nanoseconds since the intro got control back from the backend.
unsigned long long WorkTime() {
  auto work = std::chrono::steady_clock::now() - workStart;
  return (unsigned long long)std::chrono::duration_cast<std::chrono::nanoseconds>(work).count();
}

// The sample frames of the next frame at `clockRate`; `remainder` carries the
// fraction of a sample left over.
uint32_t SamplesOfFrame(uint64_t* remainder) {
  *remainder += uint64_t(clockRate) * 1000;
  uint32_t count = uint32_t(*remainder / kFramesPer1000Seconds);
  *remainder %= kFramesPer1000Seconds;
  return count;
}

// Mixes the samples of the frame that closes into `mix`; returns how many
// sample frames it holds (silence where nothing plays, when someone takes it).
uint32_t MixFrame() {
  uint32_t rate = options.sound ? ModuleMixRate() : 0;
  if (rate) {
    clockRate = rate;
    if (!soundRate) soundRate = rate;
  }
  uint32_t count = SamplesOfFrame(&sampleRemainder);
  bool keep = wav.IsOpen() || videoSound.IsOpen() || (hashes && options.sound);
  if (rate) {
    // The counts of the frames after this one, kept from frame to frame:
    // this frame leaves the front and one more joins at the back.
    if (upcomingRate != clockRate) {
      upcoming.clear();
      upcomingRemainder = sampleRemainder;
      upcomingRate = clockRate;
    } else if (!upcoming.empty()) {
      upcoming.erase(upcoming.begin());
    }
    while (upcoming.size() < kMixAheadFrames)
      upcoming.push_back(SamplesOfFrame(&upcomingRemainder));
    mix.resize(size_t(count) * 2);
    ModuleRenderAhead(mix.data(), count, upcoming.data(), kMixAheadFrames);
    samplesRendered += count;
    ModuleHeard(samplesRendered);
  } else {
    upcomingRate = 0;
    if (keep) mix.assign(size_t(count) * 2, 0);
  }
  if (wav.IsOpen() && !wav.Append(mix.data(), count))
    OutputFailed("cannot write " + options.wavPath);
  if (videoSound.IsOpen() && !videoSound.Append(mix.data(), count)) {
    OutputFailed("cannot write the video's sound");
  }
  return count;
}

// Closes frame `framesClosed`; `held` is the final screen after the exit.
void CloseFrame(const vga::Picture* held) {
  uint64_t n = framesClosed;
  bool toFile = !options.framesDir.empty() && n >= options.firstFrame && n <= options.lastFrame;
  uint64_t pictureHash = 0;
  if (toFile || video.IsOpen() || hashes) {
    const vga::Picture& picture = held ? *held : vga::ComposePicture();
    if (toFile && !WritePng(FramePath(n), picture)) OutputFailed("cannot write " + FramePath(n));
    if (video.IsOpen() && !video.AddFrame(picture)) OutputFailed("ffmpeg stopped taking frames");
    if (hashes && held) {
      if (!heldHashed) heldHash = PictureHash(picture);
      heldHashed = true;
      pictureHash = heldHash;
    } else if (hashes) {
      pictureHash = PictureHash(picture);
    }
  }
  uint32_t samples = MixFrame();
  if (hashes && options.sound) {
    std::fprintf(hashes, "%llu %016llx %016llx\n", (unsigned long long)n,
                 (unsigned long long)pictureHash,
                 (unsigned long long)XXH3_64bits(mix.data(), size_t(samples) * 4));
  } else if (hashes) {
    std::fprintf(hashes, "%llu %016llx\n", (unsigned long long)n, (unsigned long long)pictureHash);
  }
  ++framesClosed;
  if (options.stopAfterLast && n >= options.lastFrame) EndAfterLastFrame();
  if (framesClosed >= options.maxFrames) RunTooLong();
}

// The key presses due at the boundary that closed frame `frame`.
void DeliverKeys(uint64_t frame) {
  while (nextKey < options.keyFrames.size() && options.keyFrames[nextKey] <= frame) {
    if (options.keyFrames[nextKey] == frame) {
      PlatformKeyPressed(kSpaceKey);
      keyDelivered = true;
    }
    ++nextKey;
  }
}

void WriteTimeline(const Chapter& chapter) {
  std::string name;
  for (char c : chapter.name) {
    if (c == '"' || c == '\\') name += '\\';
    name += c;
  }
  std::fprintf(timeline, "{\"chapter\": \"%s\", \"frame\": %llu}\n", name.c_str(),
               (unsigned long long)chapter.frame);
  if (std::fflush(timeline) != 0) OutputFailed("cannot write " + options.timelinePath);
}

}  // namespace

bool CheckOutputs(const Options& settings, const std::vector<std::string>& inputs,
                  std::string* error) {
  const std::pair<const char*, const std::string*> files[] = {
      {"--timeline", &settings.timelinePath},
      {"--wav", &settings.wavPath},
      {"--video", &settings.videoPath},
      {"--hashes", &settings.hashesPath},
      {"--frame-times", &settings.frameTimesPath}};
  std::vector<std::pair<std::string, host::FileIdentity>> seen;
  if (!settings.framesDir.empty())
    seen.push_back({"--frames", host::IdentifyFile(settings.framesDir)});
  for (const auto& [option, path] : files) {
    if (path->empty()) continue;
    host::FileIdentity id = host::IdentifyFile(*path);
    if (id.folder) {
      *error = std::string(option) + " " + *path + ": is a folder";
      return false;
    }
    for (const auto& [other, otherId] : seen) {
      if (host::SameFile(id, otherId)) {
        *error = std::string(option) + " and " + other + " name the same file";
        return false;
      }
    }
    for (const std::string& input : inputs) {
      if (host::SameFile(id, host::IdentifyFile(input))) {
        *error = std::string(option) + " " + *path + ": would replace the input " + input;
        return false;
      }
    }
    host::PendingFile probe;  // made and removed again: the name can be written
    std::string reason;
    if (!probe.Create(*path, reason)) {
      *error = *path + ": " + reason;
      return false;
    }
    seen.push_back({option, id});
  }
  return true;
}

bool ConfigureHeadless(const Options& settings, std::string* error) {
  options = settings;
  std::sort(options.keyFrames.begin(), options.keyFrames.end());
  nextKey = 0;
  if (!options.framesDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.framesDir, ec);
    if (!std::filesystem::is_directory(options.framesDir)) {
      *error = options.framesDir + ": cannot make the directory";
      return false;
    }
  }
  if (!options.timelinePath.empty() &&
      !(timeline = OpenPending(timelineFile, options.timelinePath, error)))
    return false;
  if (!options.frameTimesPath.empty() &&
      !(frameTimes = OpenPending(frameTimesFile, options.frameTimesPath, error)))
    return false;
  if (!options.hashesPath.empty() && !(hashes = OpenPending(hashesFile, options.hashesPath, error)))
    return false;
  if (!options.wavPath.empty() && !wav.Open(options.wavPath)) {
    *error = options.wavPath + ": cannot write";
    return false;
  }
  if (!options.videoPath.empty()) {
    if (!video.Open(options.videoPath, options.expectedFrames, error)) return false;
    if (!wav.IsOpen() && !videoSound.Open(video.WorkDir() + "/sound.wav")) {
      *error = video.WorkDir() + ": cannot write the sound";
      return false;
    }
  }
  workStart = std::chrono::steady_clock::now();
  return true;
}

uint64_t FramesClosed() {
  return framesClosed;
}

}  // namespace headless

using namespace headless;

uint32_t BackendBoundary() {
  if (frameTimes)
    std::fprintf(frameTimes, "%llu %llu\n", (unsigned long long)framesClosed, WorkTime());
  CloseFrame(nullptr);
  DeliverKeys(framesClosed - 1);
  if (frameTimes) workStart = std::chrono::steady_clock::now();
  return 1;
}

void BackendWaitKey() {
  for (uint32_t i = 0; i < options.menuFrames; ++i) {
    keyDelivered = false;
    PlatformBoundaryPassed(BackendBoundary());
    if (keyDelivered) return;  // a --key press ends the wait early
  }
}

bool BackendHasSound() {
  return options.sound;
}

void BackendChapter(const char* name) {
  // The work up to the mark belongs to the chapter before it.
  if (frameTimes) std::fprintf(frameTimes, "+ %llu\nchapter %s\n", WorkTime(), name);
  chapters.push_back({name, framesClosed});
  if (timeline) WriteTimeline(chapters.back());
  if (hashes) std::fprintf(hashes, "chapter %s\n", name);
  if (frameTimes) workStart = std::chrono::steady_clock::now();
}

void BackendExit(int code) {
  // The final screen, composed once, as many times as asked.
  uint64_t holdEnd = framesClosed + options.holdFrames;  // one past the last held frame
  bool filesWant = !options.framesDir.empty() && options.lastFrame >= framesClosed &&
                   options.firstFrame < holdEnd;
  const vga::Picture* held = nullptr;
  if (options.holdFrames > 0 && (filesWant || video.IsOpen() || hashes)) {
    held = &vga::ComposePicture();
  }
  static const vga::Picture kNoPicture{};
  while (framesClosed < holdEnd) CloseFrame(held ? held : &kNoPicture);

  // Every output is complete before any of them is renamed into place.
  uint32_t rate = soundRate ? soundRate : kDefaultRate;
  bool wavOpen = wav.IsOpen();
  if (wavOpen && !wav.Close(rate)) OutputFailed("cannot write " + options.wavPath);
  if (videoSound.IsOpen() && !videoSound.Close(rate))
    OutputFailed("cannot write the video's sound");
  if (video.IsOpen()) {
    std::string error;
    std::string sound = wavOpen ? wav.Path() : videoSound.Path();
    if (!video.Close(sound, chapters, framesClosed, &error)) OutputFailed(error);
  }
  if (wavOpen && !wav.Commit()) OutputFailed("cannot write " + options.wavPath);
  CommitPending(timelineFile, timeline, options.timelinePath);
  CommitPending(hashesFile, hashes, options.hashesPath);
  CommitPending(frameTimesFile, frameTimes, options.frameTimesPath);
  if (options.frameCountFd >= 0) {
    uint64_t frames = framesClosed;
    if (write(options.frameCountFd, &frames, sizeof frames) != sizeof frames) std::exit(3);
    close(options.frameCountFd);
  }
  ReleaseModulePlayer();  // nothing mixes any more
  std::fflush(stdout);
  std::exit(code);
}
