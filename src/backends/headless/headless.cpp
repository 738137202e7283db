// The headless backend: the virtual clock (virtual_clock.h) with the
// renderer's outputs: frame files, the sound as WAV, the video, the timeline
// of chapters and the work time of each frame. A picture is composed only for
// a frame that an output takes.
#include "backends/headless/headless.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "backends/headless/video_file.h"
#include "driver/run_intro.h"
#include "formats/png_file.h"
#include "formats/wav_file.h"
#include "host/host_files.h"
#include "host/host_system.h"
#include "pc/backend.h"
#include "pc/module_player.h"
#include "pc/vga.h"
#include "viewer/virtual_clock.h"

namespace headless {

namespace {

Options options;

std::FILE* timeline = nullptr;
std::FILE* frameTimes = nullptr;  // --frame-times
std::chrono::steady_clock::time_point workStart;
std::FILE* hashes = nullptr;  // --hashes
// Each written under a temporary name and renamed into place at the exit.
host::PendingFile timelineFile, frameTimesFile, hashesFile, chaptersTextFile;
std::FILE* chaptersText = nullptr;  // --chapters-text, written at the exit
std::vector<Chapter> chapters;
WavFile wav;         // --wav
WavFile videoSound;  // the video's own copy when there is no --wav
VideoFile video;

[[noreturn]] void OutputFailed(const std::string& what) {
  throw EarlyEnd{3, what};
}

// Every frame asked for is written and nothing else needs the rest of the run.
void CheckFramesCanCommit();
void CommitFrames();

[[noreturn]] void EndAfterLastFrame() {
  CheckFramesCanCommit();
  CommitFrames();
  throw EarlyEnd{0, ""};
}

[[noreturn]] void RunTooLong() {
  // A counting run gives its count too, for the run that asked for it.
  if (options.printFrameCount)
    std::printf("\n%llu\n", (unsigned long long)virtual_clock::FramesClosed());
  std::string why =
      "the run did not end within " + std::to_string(options.maxFrames) + " frames (--max-frames)";
  // Keys before the opening scene starts are lost: the first that counts is
  // one at the frame it starts at.
  if (!options.sound && !chapters.empty() && chapters.back().name == "OpeningScene") {
    why += "; without a sound card the opening waits for a key: give --key N with N from " +
           std::to_string(chapters.back().frame) + ", the frame the opening starts at";
  }
  throw EarlyEnd{4, why};
}

// Opens `file` for `path` under its temporary name.
std::FILE* OpenPending(host::PendingFile& file, const std::string& path, std::string* error) {
  std::string reason;
  if (file.Create(path, &reason)) return file.File();
  *error = path + ": " + reason;
  return nullptr;
}

// Flushes and closes `file`, still under its temporary name.
void ClosePending(host::PendingFile& file, std::FILE*& stream, const std::string& path) {
  std::string reason;
  stream = nullptr;
  if (file.IsOpen() && !file.Close(&reason)) OutputFailed("cannot write " + path + ": " + reason);
}

// Renames `file` over its final name.
void CommitPending(host::PendingFile& file, const std::string& path) {
  std::string reason;
  if (!file.TempPath().empty() && !file.Commit(&reason))
    OutputFailed("cannot write " + path + ": " + reason);
}

uint64_t framesWritten = 0;  // by --frames

std::string FrameName(uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%06llu.png", (unsigned long long)frame);
  return name;
}

std::string FramePath(uint64_t frame) {
  return options.framesDir + "/" + FrameName(frame);
}

// The frames are written into a work folder of their own inside the frames
// folder and renamed into place with the other outputs, only when the run
// ends well: a run that fails or is interrupted leaves the folder as it was.
std::string framesWork;
std::vector<uint64_t> framesInWork;
std::vector<std::string> foldersMade;  // the frames folder and any above it that the run made

// Every frame can be renamed into place: its name is no folder and no device,
// and is on the work folder's file system. Asked before any output is renamed.
void CheckFramesCanCommit() {
  host::FileIdentity work = host::IdentifyFile(framesWork);
  for (uint64_t frame : framesInWork) {
    bool direct = false;
    std::string target = host::OutputTarget(FramePath(frame), &direct);
    host::FileIdentity id = host::IdentifyFile(target);
    std::string why = direct                                 ? "is a device or a FIFO"
                      : id.folder                            ? "is a folder"
                      : id.known && id.device != work.device ? "is a link to another file system"
                                                             : "";
    if (!why.empty()) OutputFailed("cannot write " + FramePath(frame) + ": it " + why);
  }
}

void CommitFrames() {
  if (framesWork.empty()) return;
  std::vector<std::pair<std::string, std::string>> moves;
  for (uint64_t frame : framesInWork) {
    bool direct = false;
    moves.push_back(
        {framesWork + "/" + FrameName(frame), host::OutputTarget(FramePath(frame), &direct)});
  }
  std::string failed, reason;
  if (!host::RenameAllOver(moves, &failed, &reason))
    OutputFailed("cannot write " + failed + ": " + reason);
  std::error_code ec;
  std::filesystem::remove(PathFromUtf8(framesWork), ec);
  host::ForgetOnInterrupt(framesWork);
  framesWork.clear();
  for (const std::string& folder : foldersMade) host::ForgetOnInterrupt(folder);
  foldersMade.clear();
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
  std::string error;
  if (frame.picture && FrameToFile(frame.number)) {
    std::string path = framesWork + "/" + FrameName(frame.number);
    host::RemoveOnInterrupt(path);  // before it is there, so an interrupt never misses it
    framesInWork.push_back(frame.number);
    if (!WritePng(path, *frame.picture, &error))
      OutputFailed("cannot write " + FramePath(frame.number) + ": " + error);
    ++framesWritten;
  }
  if (frame.picture && video.IsOpen() && !video.AddFrame(*frame.picture, &error))
    OutputFailed(error);
  if (wav.IsOpen() && !wav.Append(frame.samples, frame.sampleCount, &error))
    OutputFailed("cannot write " + options.wavPath + ": " + error);
  if (videoSound.IsOpen() && !videoSound.Append(frame.samples, frame.sampleCount, &error))
    OutputFailed("cannot write the video's sound: " + error);
  if (options.stopAfterLast && frame.number >= options.lastFrame) EndAfterLastFrame();
  if (virtual_clock::FramesClosed() >= options.maxFrames) RunTooLong();
}

void WriteTimeline(const Chapter& chapter) {
  std::string name;
  for (char c : chapter.name) {
    if (c == '"' || c == '\\') name += '\\';
    name += c;
  }
  std::fprintf(timeline, "{\"chapter\": \"%s\", \"frame\": %llu}\n", name.c_str(),
               (unsigned long long)chapter.frame);
  if (std::fflush(timeline) != 0)
    OutputFailed("cannot write " + options.timelinePath + ": " + std::strerror(errno));
}

// The --frames folder, made if it is not there, and a file in it written and
// removed again.
bool CheckFramesFolder(const std::string& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::path dir = PathFromUtf8(folder);
  // The folders the run makes go again when it fails, outermost last.
  std::vector<std::string> missing;
  for (std::filesystem::path up = dir.lexically_normal(); up.has_relative_path();
       up = up.parent_path()) {
    if (up.filename().empty() || up.filename() == "." || up.filename() == "..") continue;
    if (std::filesystem::symlink_status(up, ec).type() != std::filesystem::file_type::not_found)
      break;
    missing.push_back(Utf8FromPath(up));
  }
  for (size_t i = missing.size(); i-- > 0;) host::RemoveOnInterrupt(missing[i]);
  foldersMade.insert(foldersMade.end(), missing.begin(), missing.end());
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    // The reason as every system says it when a file is in the way.
    std::string reason = ec ? ec.message() : "";
    for (std::filesystem::path up = dir; up.has_relative_path(); up = up.parent_path()) {
      if (!std::filesystem::exists(up, ec)) continue;
      if (!std::filesystem::is_directory(up, ec)) reason = Utf8FromPath(up) + " is not a folder";
      break;
    }
    *error =
        "--frames " + folder + ": cannot make the folder" + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  host::PendingFile probe;
  std::string reason;
  if (!probe.Create(FramePath(0), &reason)) {
    *error = "--frames " + folder + ": cannot write in it: " + reason;
    return false;
  }
  return true;
}

// "000123.png": six digits or more, the names of the frames.
bool IsFrameName(const std::string& name) {
  size_t digits = name.find_first_not_of("0123456789");
  return digits >= 6 && digits != std::string::npos && name.substr(digits) == ".png";
}

}  // namespace

bool CheckOutputs(const Options& settings, const std::vector<std::string>& inputs,
                  std::string* error) {
  const std::pair<const char*, const std::string*> files[] = {
      {"--timeline", &settings.timelinePath}, {"--wav", &settings.wavPath},
      {"--video", &settings.videoPath},       {"--chapters-text", &settings.chaptersTextPath},
      {"--hashes", &settings.hashesPath},     {"--frame-times", &settings.frameTimesPath}};
  std::vector<std::pair<std::string, host::FileIdentity>> seen;
  if (!settings.framesDir.empty()) {
    host::FileIdentity frames = host::IdentifyFile(settings.framesDir);
    if (frames.exists && !frames.folder) {
      *error = "--frames " + settings.framesDir + ": is not a folder";
      return false;
    }
    seen.push_back({"--frames", frames});
  }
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
    std::string name;
    if (!settings.framesDir.empty() && host::InFolder(*path, settings.framesDir, &name) &&
        IsFrameName(name)) {
      *error = std::string(option) + " " + *path + ": is a name the frames take in --frames " +
               settings.framesDir;
      return false;
    }
    std::string reason;
    if (!host::CheckOutput(*path, &reason)) {
      *error = std::string(option) + " " + *path + ": cannot write: " + reason;
      return false;
    }
    seen.push_back({option, id});
  }
  options.framesDir = settings.framesDir;  // for FramePath
  return settings.framesDir.empty() || CheckFramesFolder(settings.framesDir, error);
}

bool ConfigureHeadless(const Options& settings, std::string* error) {
  options = settings;
  if (!options.framesDir.empty()) {
    std::string reason;
    if (!CheckFramesFolder(options.framesDir, error)) return false;
    if (!host::MakeWorkFolder(FramePath(0), "farhaven-frames", &framesWork, &reason)) {
      *error = "--frames " + options.framesDir + ": " + reason;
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
  if (!options.chaptersTextPath.empty() &&
      !(chaptersText = OpenPending(chaptersTextFile, options.chaptersTextPath, error)))
    return false;
  // The rate the run's sound will have: a FIFO's header is the first thing
  // written, before the module is loaded.
  uint32_t rate = options.sound ? ModuleRateFor(IntroMixRate()) : virtual_clock::SoundRate();
  std::string reason;
  if (!options.wavPath.empty() && !wav.Open(options.wavPath, rate, &reason)) {
    *error = "cannot write " + options.wavPath + ": " + reason;
    return false;
  }
  if (!options.videoPath.empty()) {
    if (!video.Open(options.videoPath, options.expectedFrames, options.video, error)) return false;
    // ffmpeg reads the sound from a file: its own copy when --wav is not one.
    bool wavIsFile = wav.IsOpen() && !wav.Path().empty();
    if (!wavIsFile && !videoSound.Open(video.WorkDir() + "/sound.wav", rate, &reason)) {
      *error = "cannot write " + video.WorkDir() + "/sound.wav: " + reason;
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

int EndEarly(const EarlyEnd& end) {
  // A run that cannot finish: the ffmpeg child stopped, the temporary files
  // removed, the files that were there before left as they were.
  if (end.code != 0) host::AbandonOutputs();
  ReleaseModulePlayer();
  std::fflush(stdout);
  if (end.code != 0) video.EndProgressLine();  // the reason on a line of its own
  if (!end.why.empty()) std::fprintf(stderr, "farhaven-render: %s\n", Printable(end.why).c_str());
  return end.code;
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

  if (options.printFrameCount)
    std::printf("\n%llu\n", (unsigned long long)virtual_clock::FramesClosed());
  // The console text is an output too: a stdout that cannot take it fails the run.
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    OutputFailed(std::string("cannot write the console text to stdout: ") + std::strerror(errno));
  if (!options.framesDir.empty() && framesWritten == 0) {
    OutputFailed("--frames " + options.framesDir +
                 ": no frame written: the run's frames are 0 to " +
                 std::to_string(virtual_clock::FramesClosed() - 1));
  }

  // Every output is written, flushed and closed under its temporary name
  // before any of them is renamed into place: a run that fails replaces none.
  uint32_t rate = virtual_clock::SoundRate();
  bool wavOpen = wav.IsOpen();
  std::string videoSoundPath = videoSound.IsOpen() ? videoSound.Path() : wav.Path();
  std::string error;
  if (wavOpen && !wav.Close(rate, &error))
    OutputFailed("cannot write " + options.wavPath + ": " + error);
  if (videoSound.IsOpen() && !videoSound.Close(rate, &error))
    OutputFailed("cannot write the video's sound: " + error);
  ClosePending(timelineFile, timeline, options.timelinePath);
  ClosePending(hashesFile, hashes, options.hashesPath);
  ClosePending(frameTimesFile, frameTimes, options.frameTimesPath);
  if (chaptersText &&
      std::fputs(ChaptersText(chapters, virtual_clock::FramesClosed()).c_str(), chaptersText) < 0)
    OutputFailed("cannot write " + options.chaptersTextPath);
  ClosePending(chaptersTextFile, chaptersText, options.chaptersTextPath);
  if (video.IsOpen() &&
      !video.Close(videoSoundPath, chapters, virtual_clock::FramesClosed(), &error))
    OutputFailed(error);
  // Only when every one is there to be renamed is the first renamed.
  if (video.IsOpen() && !video.StillThere(&error)) OutputFailed(error);
  if (wavOpen && !wav.StillThere(&error))
    OutputFailed("cannot write " + options.wavPath + ": " + error);
  const std::pair<const host::PendingFile*, const std::string*> pending[] = {
      {&timelineFile, &options.timelinePath},
      {&hashesFile, &options.hashesPath},
      {&frameTimesFile, &options.frameTimesPath},
      {&chaptersTextFile, &options.chaptersTextPath}};
  for (const auto& [file, path] : pending) {
    std::string reason;
    if (!file->StillThere(&reason)) OutputFailed("cannot write " + *path + ": " + reason);
  }
  CheckFramesCanCommit();
  if (video.IsOpen() && !video.Commit(&error)) OutputFailed(error);
  if (wavOpen && !wav.Commit(&error))
    OutputFailed("cannot write " + options.wavPath + ": " + error);
  CommitPending(timelineFile, options.timelinePath);
  CommitPending(hashesFile, options.hashesPath);
  CommitPending(frameTimesFile, options.frameTimesPath);
  CommitPending(chaptersTextFile, options.chaptersTextPath);
  CommitFrames();
  ReleaseModulePlayer();  // nothing mixes any more
  std::exit(code);
}
