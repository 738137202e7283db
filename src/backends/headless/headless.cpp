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

// Everything a run keeps from its configuring to its exit, at its value
// before the run is configured: ConfigureHeadless assigns a fresh one.
struct RunState {
  Options options;
  // Each written under a temporary name and renamed into place at the exit;
  // one that is not asked for stays closed.
  host::PendingFile timeline;      // --timeline
  host::PendingFile frameTimes;    // --frame-times
  host::PendingFile hashes;        // --hashes
  host::PendingFile chaptersText;  // --chapters-text, written at the exit
  std::chrono::steady_clock::time_point workStart;
  std::vector<Chapter> chapters;
  WavFile wav;         // --wav
  WavFile videoSound;  // the video's own copy when there is no --wav
  VideoFile video;
  uint64_t framesWritten = 0;  // by --frames

  // The frames are written into a work folder of their own inside the frames
  // folder and renamed into place with the other outputs, only when the run
  // ends well: a run that fails or is interrupted leaves the folder as it was.
  std::string framesWork;
  std::vector<uint64_t> framesInWork;
  std::vector<std::string> foldersMade;  // the frames folder and any above it that the run made
};

RunState state;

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
  if (state.options.printFrameCount)
    std::printf("\n%llu\n", (unsigned long long)virtual_clock::FramesClosed());
  std::string why = "the run did not end within " + std::to_string(state.options.maxFrames) +
                    " frames (--max-frames)";
  // Keys before the opening scene starts are lost: the first that counts is
  // one at the frame it starts at.
  if (!state.options.sound && !state.chapters.empty() &&
      state.chapters.back().name == "OpeningScene") {
    why += "; without a sound card the opening waits for a key: give --key N with N from " +
           std::to_string(state.chapters.back().frame) + ", the frame the opening starts at";
  }
  throw EarlyEnd{4, why};
}

// Opens `file` for `path` under its temporary name.
bool OpenPending(host::PendingFile& file, const std::string& path, std::string* error) {
  std::string reason;
  if (file.Create(path, &reason)) return true;
  *error = path + ": " + reason;
  return false;
}

// Flushes and closes `file`, still under its temporary name.
void ClosePending(host::PendingFile& file, const std::string& path) {
  std::string reason;
  if (file.IsOpen() && !file.Close(&reason)) OutputFailed("cannot write " + path + ": " + reason);
}

// Renames `file` over its final name.
void CommitPending(host::PendingFile& file, const std::string& path) {
  std::string reason;
  if (!file.TempPath().empty() && !file.Commit(&reason))
    OutputFailed("cannot write " + path + ": " + reason);
}

std::string FrameName(uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%06llu.png", (unsigned long long)frame);
  return name;
}

std::string FrameIn(const std::string& folder, uint64_t frame) {
  return folder + "/" + FrameName(frame);
}

std::string FramePath(uint64_t frame) {
  return FrameIn(state.options.framesDir, frame);
}

// Every frame can be renamed into place: its name is no folder and no device,
// and is on the work folder's file system. Asked before any output is renamed.
void CheckFramesCanCommit() {
  host::FileIdentity work = host::IdentifyFile(state.framesWork);
  for (uint64_t frame : state.framesInWork) {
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
  if (state.framesWork.empty()) return;
  std::vector<std::pair<std::string, std::string>> moves;
  for (uint64_t frame : state.framesInWork) {
    bool direct = false;
    moves.push_back(
        {state.framesWork + "/" + FrameName(frame), host::OutputTarget(FramePath(frame), &direct)});
  }
  std::string failed, reason;
  if (!host::RenameAllOver(moves, &failed, &reason))
    OutputFailed("cannot write " + failed + ": " + reason);
  std::error_code ec;
  std::filesystem::remove(PathFromUtf8(state.framesWork), ec);
  host::ForgetOnInterrupt(state.framesWork);
  state.framesWork.clear();
  for (const std::string& folder : state.foldersMade) host::ForgetOnInterrupt(folder);
  state.foldersMade.clear();
}

// The nanoseconds since the intro got control back from the backend.
unsigned long long WorkTime() {
  auto work = std::chrono::steady_clock::now() - state.workStart;
  return (unsigned long long)std::chrono::duration_cast<std::chrono::nanoseconds>(work).count();
}

bool FrameToFile(uint64_t n) {
  return !state.options.framesDir.empty() && n >= state.options.firstFrame &&
         n <= state.options.lastFrame;
}

bool KeepsSound() {
  return state.wav.IsOpen() || state.videoSound.IsOpen();
}

// Writes a closed frame into the outputs that take it.
void WriteFrame(const virtual_clock::Frame& frame) {
  std::string error;
  if (frame.picture && FrameToFile(frame.number)) {
    std::string path = state.framesWork + "/" + FrameName(frame.number);
    host::RemoveOnInterrupt(path);  // before it is there, so an interrupt never misses it
    state.framesInWork.push_back(frame.number);
    if (!WritePng(path, *frame.picture, &error))
      OutputFailed("cannot write " + FramePath(frame.number) + ": " + error);
    ++state.framesWritten;
  }
  if (frame.picture && state.video.IsOpen() && !state.video.AddFrame(*frame.picture, &error))
    OutputFailed(error);
  if (state.wav.IsOpen() && !state.wav.Append(frame.samples, frame.sampleCount, &error))
    OutputFailed("cannot write " + state.options.wavPath + ": " + error);
  if (state.videoSound.IsOpen() &&
      !state.videoSound.Append(frame.samples, frame.sampleCount, &error))
    OutputFailed("cannot write the video's sound: " + error);
  if (state.options.stopAfterLast && frame.number >= state.options.lastFrame) EndAfterLastFrame();
  if (virtual_clock::FramesClosed() >= state.options.maxFrames) RunTooLong();
}

void WriteTimeline(const Chapter& chapter) {
  std::string name;
  for (char c : chapter.name) {
    if (c == '"' || c == '\\') name += '\\';
    name += c;
  }
  std::fprintf(state.timeline.File(), "{\"chapter\": \"%s\", \"frame\": %llu}\n", name.c_str(),
               (unsigned long long)chapter.frame);
  if (std::fflush(state.timeline.File()) != 0)
    OutputFailed("cannot write " + state.options.timelinePath + ": " + std::strerror(errno));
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
  state.foldersMade.insert(state.foldersMade.end(), missing.begin(), missing.end());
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
  if (!probe.Create(FrameIn(folder, 0), &reason)) {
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
  return settings.framesDir.empty() || CheckFramesFolder(settings.framesDir, error);
}

bool ConfigureHeadless(const Options& settings, std::string* error) {
  // The folders that CheckOutputs made for the frames are this run's to keep
  // once its frames are in place.
  std::vector<std::string> made = std::move(state.foldersMade);
  state = RunState{};
  state.foldersMade = std::move(made);
  state.options = settings;
  if (!state.options.framesDir.empty()) {
    std::string reason;
    if (!CheckFramesFolder(state.options.framesDir, error)) return false;
    if (!host::MakeWorkFolder(FramePath(0), "farhaven-frames", &state.framesWork, &reason)) {
      *error = "--frames " + state.options.framesDir + ": " + reason;
      return false;
    }
  }
  const std::pair<host::PendingFile*, const std::string*> pending[] = {
      {&state.timeline, &state.options.timelinePath},
      {&state.frameTimes, &state.options.frameTimesPath},
      {&state.hashes, &state.options.hashesPath},
      {&state.chaptersText, &state.options.chaptersTextPath}};
  for (const auto& [file, path] : pending) {
    if (!path->empty() && !OpenPending(*file, *path, error)) return false;
  }
  // The rate the run's sound will have: a FIFO's header is the first thing
  // written, before the module is loaded.
  uint32_t rate = state.options.sound ? ModuleRateFor(IntroMixRate()) : virtual_clock::SoundRate();
  std::string reason;
  if (!state.options.wavPath.empty() && !state.wav.Open(state.options.wavPath, rate, &reason)) {
    *error = "cannot write " + state.options.wavPath + ": " + reason;
    return false;
  }
  if (!state.options.videoPath.empty()) {
    if (!state.video.Open(state.options.videoPath, state.options.expectedFrames,
                          state.options.video, error))
      return false;
    // ffmpeg reads the sound from a file: its own copy when --wav is not one.
    bool wavIsFile = state.wav.IsOpen() && !state.wav.Path().empty();
    if (!wavIsFile && !state.videoSound.Open(state.video.WorkDir() + "/sound.wav", rate, &reason)) {
      *error = "cannot write " + state.video.WorkDir() + "/sound.wav: " + reason;
      return false;
    }
  }
  virtual_clock::Rules rules;
  rules.keyFrames = state.options.keyFrames;
  rules.menuFrames = state.options.menuFrames;
  rules.holdFrames = state.options.holdFrames;
  rules.sound = state.options.sound;
  virtual_clock::Start(rules, state.hashes.File());
  state.workStart = std::chrono::steady_clock::now();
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
  if (end.code != 0) state.video.EndProgressLine();  // the reason on a line of its own
  if (!end.why.empty()) std::fprintf(stderr, "farhaven-render: %s\n", Printable(end.why).c_str());
  return end.code;
}

}  // namespace headless

using namespace headless;

uint32_t BackendBoundary() {
  if (state.frameTimes.IsOpen()) {
    std::fprintf(state.frameTimes.File(), "%llu %llu\n",
                 (unsigned long long)virtual_clock::FramesClosed(), WorkTime());
  }
  bool wantPicture = FrameToFile(virtual_clock::FramesClosed()) || state.video.IsOpen();
  WriteFrame(virtual_clock::CloseFrame(wantPicture, KeepsSound()));
  if (state.frameTimes.IsOpen()) state.workStart = std::chrono::steady_clock::now();
  return 1;
}

void BackendWaitKey() {
  virtual_clock::WaitKey();
}

bool BackendHasSound() {
  return state.options.sound;
}

void BackendChapter(const char* name) {
  // The work up to the mark belongs to the chapter before it.
  if (state.frameTimes.IsOpen())
    std::fprintf(state.frameTimes.File(), "+ %llu\nchapter %s\n", WorkTime(), name);
  state.chapters.push_back({name, virtual_clock::FramesClosed()});
  if (state.timeline.IsOpen()) WriteTimeline(state.chapters.back());
  virtual_clock::Chapter(name);
  if (state.frameTimes.IsOpen()) state.workStart = std::chrono::steady_clock::now();
}

void BackendExit(int code) {
  uint64_t holdStart = virtual_clock::FramesClosed();
  uint64_t holdEnd = holdStart + state.options.holdFrames;  // one past the last held frame
  bool filesWant = !state.options.framesDir.empty() && state.options.lastFrame >= holdStart &&
                   state.options.firstFrame < holdEnd;
  virtual_clock::HoldFinalScreen(filesWant || state.video.IsOpen(), KeepsSound(), WriteFrame);

  if (state.options.printFrameCount)
    std::printf("\n%llu\n", (unsigned long long)virtual_clock::FramesClosed());
  // The console text is an output too: a stdout that cannot take it fails the run.
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    OutputFailed(std::string("cannot write the console text to stdout: ") + std::strerror(errno));
  if (!state.options.framesDir.empty() && state.framesWritten == 0) {
    OutputFailed("--frames " + state.options.framesDir +
                 ": no frame written: the run's frames are 0 to " +
                 std::to_string(virtual_clock::FramesClosed() - 1));
  }

  // Every output is written, flushed and closed under its temporary name
  // before any of them is renamed into place: a run that fails replaces none.
  uint32_t rate = virtual_clock::SoundRate();
  bool wavOpen = state.wav.IsOpen();
  std::string videoSoundPath =
      state.videoSound.IsOpen() ? state.videoSound.Path() : state.wav.Path();
  std::string error;
  if (wavOpen && !state.wav.Close(rate, &error))
    OutputFailed("cannot write " + state.options.wavPath + ": " + error);
  if (state.videoSound.IsOpen() && !state.videoSound.Close(rate, &error))
    OutputFailed("cannot write the video's sound: " + error);
  ClosePending(state.timeline, state.options.timelinePath);
  ClosePending(state.hashes, state.options.hashesPath);
  ClosePending(state.frameTimes, state.options.frameTimesPath);
  if (state.chaptersText.IsOpen() &&
      std::fputs(ChaptersText(state.chapters, virtual_clock::FramesClosed()).c_str(),
                 state.chaptersText.File()) < 0)
    OutputFailed("cannot write " + state.options.chaptersTextPath);
  ClosePending(state.chaptersText, state.options.chaptersTextPath);
  if (state.video.IsOpen() &&
      !state.video.Close(videoSoundPath, state.chapters, virtual_clock::FramesClosed(), &error))
    OutputFailed(error);
  // Only when every one is there to be renamed is the first renamed.
  if (state.video.IsOpen() && !state.video.StillThere(&error)) OutputFailed(error);
  if (wavOpen && !state.wav.StillThere(&error))
    OutputFailed("cannot write " + state.options.wavPath + ": " + error);
  const std::pair<const host::PendingFile*, const std::string*> pending[] = {
      {&state.timeline, &state.options.timelinePath},
      {&state.hashes, &state.options.hashesPath},
      {&state.frameTimes, &state.options.frameTimesPath},
      {&state.chaptersText, &state.options.chaptersTextPath}};
  for (const auto& [file, path] : pending) {
    std::string reason;
    if (!file->StillThere(&reason)) OutputFailed("cannot write " + *path + ": " + reason);
  }
  CheckFramesCanCommit();
  if (state.video.IsOpen() && !state.video.Commit(&error)) OutputFailed(error);
  if (wavOpen && !state.wav.Commit(&error))
    OutputFailed("cannot write " + state.options.wavPath + ": " + error);
  CommitPending(state.timeline, state.options.timelinePath);
  CommitPending(state.hashes, state.options.hashesPath);
  CommitPending(state.frameTimes, state.options.frameTimesPath);
  CommitPending(state.chaptersText, state.options.chaptersTextPath);
  CommitFrames();
  ReleaseModulePlayer();  // nothing mixes any more
  std::exit(code);
}
