// The headless backend: the virtual clock (virtual_clock.h) with the
// renderer's outputs: frame files, the sound as WAV, the video, the timeline
// of chapters and the work time of each frame. A picture is composed only for
// a frame that an output takes.
#include "platform/headless/headless.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/backend.h"
#include "platform/headless/png_file.h"
#include "platform/headless/video_file.h"
#include "platform/headless/virtual_clock.h"
#include "platform/headless/wav_file.h"
#include "platform/module_player.h"
#include "platform/vga.h"

namespace headless {

namespace {

Options options;

std::FILE* timeline = nullptr;
std::FILE* frameTimes = nullptr;  // --frame-times
std::chrono::steady_clock::time_point workStart;
std::FILE* hashes = nullptr;  // --hashes
std::vector<Chapter> chapters;
WavFile wav;         // --wav
WavFile videoSound;  // the video's own copy when there is no --wav
VideoFile video;

[[noreturn]] void OutputFailed(const std::string& what) {
  std::fflush(stdout);
  std::fprintf(stderr, "farhaven-render: %s\n", what.c_str());
  std::exit(3);
}

std::string FramePath(uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/%06llu.png", (unsigned long long)frame);
  return options.framesDir + name;
}

// The nanoseconds since the intro got control back from the backend.
unsigned long long WorkTime() {
  auto work = std::chrono::steady_clock::now() - workStart;
  return (unsigned long long)std::chrono::duration_cast<std::chrono::nanoseconds>(work).count();
}

bool FrameToFile(uint64_t n) {
  return !options.framesDir.empty() && n >= options.firstFrame && n <= options.lastFrame;
}

bool KeepsSound() {
  return wav.IsOpen() || videoSound.IsOpen();
}

// Writes a closed frame into the outputs that take it.
void WriteFrame(const virtual_clock::Frame& frame) {
  if (frame.picture && FrameToFile(frame.number) &&
      !WritePng(FramePath(frame.number), *frame.picture))
    OutputFailed("cannot write " + FramePath(frame.number));
  if (frame.picture && video.IsOpen() && !video.AddFrame(*frame.picture))
    OutputFailed("ffmpeg stopped taking frames");
  if (wav.IsOpen() && !wav.Append(frame.samples, frame.sampleCount))
    OutputFailed("cannot write " + options.wavPath);
  if (videoSound.IsOpen() && !videoSound.Append(frame.samples, frame.sampleCount))
    OutputFailed("cannot write the video's sound");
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

bool ConfigureHeadless(const Options& settings, std::string* error) {
  options = settings;
  if (!options.framesDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.framesDir, ec);
    if (!std::filesystem::is_directory(options.framesDir)) {
      *error = options.framesDir + ": cannot make the directory";
      return false;
    }
  }
  if (!options.timelinePath.empty() &&
      !(timeline = std::fopen(options.timelinePath.c_str(), "w"))) {
    *error = options.timelinePath + ": cannot write";
    return false;
  }
  if (!options.frameTimesPath.empty() &&
      !(frameTimes = std::fopen(options.frameTimesPath.c_str(), "w"))) {
    *error = options.frameTimesPath + ": cannot write";
    return false;
  }
  if (!options.hashesPath.empty() && !(hashes = std::fopen(options.hashesPath.c_str(), "w"))) {
    *error = options.hashesPath + ": cannot write";
    return false;
  }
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
  virtual_clock::Rules rules;
  rules.keyFrames = options.keyFrames;
  rules.menuFrames = options.menuFrames;
  rules.holdFrames = options.holdFrames;
  rules.sound = options.sound;
  virtual_clock::Start(rules, hashes);
  workStart = std::chrono::steady_clock::now();
  return true;
}

uint64_t FramesClosed() {
  return virtual_clock::FramesClosed();
}

}  // namespace headless

using namespace headless;

uint32_t BackendBoundary() {
  if (frameTimes) {
    std::fprintf(frameTimes, "%llu %llu\n", (unsigned long long)virtual_clock::FramesClosed(),
                 WorkTime());
  }
  bool wantPicture = FrameToFile(virtual_clock::FramesClosed()) || video.IsOpen();
  WriteFrame(virtual_clock::CloseFrame(wantPicture, KeepsSound()));
  if (frameTimes) workStart = std::chrono::steady_clock::now();
  return 1;
}

void BackendWaitKey() {
  virtual_clock::WaitKey();
}

bool BackendHasSound() {
  return options.sound;
}

void BackendChapter(const char* name) {
  // The work up to the mark belongs to the chapter before it.
  if (frameTimes) std::fprintf(frameTimes, "+ %llu\nchapter %s\n", WorkTime(), name);
  chapters.push_back({name, virtual_clock::FramesClosed()});
  if (timeline) WriteTimeline(chapters.back());
  virtual_clock::Chapter(name);
  if (frameTimes) workStart = std::chrono::steady_clock::now();
}

void BackendExit(int code) {
  uint64_t holdStart = virtual_clock::FramesClosed();
  uint64_t holdEnd = holdStart + options.holdFrames;  // one past the last held frame
  bool filesWant =
      !options.framesDir.empty() && options.lastFrame >= holdStart && options.firstFrame < holdEnd;
  virtual_clock::HoldFinalScreen(filesWant || video.IsOpen(), KeepsSound(), WriteFrame);

  if (timeline && std::fclose(timeline) != 0) OutputFailed("cannot write " + options.timelinePath);
  timeline = nullptr;
  if (hashes && std::fclose(hashes) != 0) OutputFailed("cannot write " + options.hashesPath);
  hashes = nullptr;
  if (frameTimes && std::fclose(frameTimes) != 0) {
    OutputFailed("cannot write " + options.frameTimesPath);
  }
  frameTimes = nullptr;
  uint32_t rate = virtual_clock::SoundRate();
  if (wav.IsOpen() && !wav.Close(rate)) OutputFailed("cannot write " + options.wavPath);
  if (videoSound.IsOpen() && !videoSound.Close(rate))
    OutputFailed("cannot write the video's sound");
  if (video.IsOpen()) {
    std::string error;
    std::string sound = options.wavPath.empty() ? video.WorkDir() + "/sound.wav" : options.wavPath;
    if (!video.Close(sound, chapters, virtual_clock::FramesClosed(), &error)) OutputFailed(error);
  }
  if (options.frameCountFd >= 0) {
    uint64_t frames = virtual_clock::FramesClosed();
    if (write(options.frameCountFd, &frames, sizeof frames) != sizeof frames) std::exit(3);
    close(options.frameCountFd);
  }
  ReleaseModulePlayer();  // nothing mixes any more
  std::fflush(stdout);
  std::exit(code);
}
