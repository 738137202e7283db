#include "backends/headless/video_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "formats/bmp_frame.h"
#include "host/host_files.h"
#include "host/host_system.h"
#include "pc/run_constants.h"

namespace headless {

namespace {

// The video's rate as ffmpeg takes it: 70.086 frames a second, exactly as the
// display runs, or a rate of the video sites.
std::string FrameRate(uint32_t rate) {
  return std::to_string(rate) + "/1000";
}

// A path as ffmpeg takes it for a file, whatever it holds ("t10:30/a.wav" is
// no protocol).
std::string AsFile(const std::string& path) {
  return "file:" + path;
}

// One piece: its BMP frames scaled by ffmpeg to the video's size in its look
// (VideoFilter), into H.264 at `output`; the crt look also reads its gaps
// from `mask`. x264's fastest preset, as flat pixel art needs little search,
// with keyframes put back at scene changes (so each chapter starts on one), at
// most 5 s apart, and `threads` of its own, the cores shared among the pieces
// encoded at once. CAVLC rather than CABAC: a tenth larger, a third less of
// x264's time at this rate. Its lack of deblocking suits pixel art: block
// edges are real edges.
std::vector<std::string> EncoderArguments(const std::string& input, const std::string& output,
                                          const VideoSettings& settings, const std::string& mask,
                                          uint64_t keyframeFrames, size_t threads) {
  std::vector<std::string> args = {
      "ffmpeg",      "-hide_banner", "-nostdin",
      "-loglevel",   "error",        "-y",
      "-f",          "bmp_pipe",
      "-frame_size",  // reads of 1 MiB rather than 4 KiB: fewer system calls
      "1048576",     "-framerate",   FrameRate(settings.rate),
      "-i",          AsFile(input)};
  if (settings.look == Look::kCrt) args.insert(args.end(), {"-loop", "1", "-i", AsFile(mask)});
  args.insert(
      args.end(),
      {"-filter_complex", VideoFilter(settings), "-map", "[out]", "-c:v", "libx264", "-preset",
       "ultrafast", "-x264-params", "scenecut=40:threads=" + std::to_string(threads), "-g",
       std::to_string(keyframeFrames), "-crf", "16", "-f", "h264", AsFile(output)});
  return args;
}

// The sound alone, resampled to 48 kHz, as AAC.
std::vector<std::string> SoundArguments(const std::string& wav, const std::string& output) {
  return {"ffmpeg", "-hide_banner", "-nostdin",  "-loglevel", "error",
          "-y",     "-i",           AsFile(wav), "-c:a",      "aac",
          "-b:a",   "192k",         "-ar",       "48000",     AsFile(output)};
}

// Pieces encoded at once: one for every three cores, three at least: the
// pieces differ in their work several times over, and while the oldest is
// waited for, a younger one that has finished would leave its core idle.
size_t ParallelPieces() {
  return std::clamp<size_t>(UsableCores() / 3, 3, 6);
}

std::string PieceName(const char* stem, size_t index, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "%s-%04zu.%s", stem, index, extension);
  return name;
}

// The chapters as an ffmetadata file, in frames (a time base of one frame).
bool WriteChapters(const std::string& path, const std::vector<Chapter>& chapters, uint64_t frames) {
  OwnedStream file(OpenFile(PathFromUtf8(path), "wb"));
  if (!file) return false;
  std::FILE* f = file.get();
  std::fprintf(f, ";FFMETADATA1\n");
  for (size_t i = 0; i < chapters.size(); ++i) {
    uint64_t end = i + 1 < chapters.size() ? chapters[i + 1].frame : frames;
    std::string title;  // ffmetadata escapes its special characters with a backslash
    for (char c : chapters[i].name) {
      if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') title += '\\';
      title += c;
    }
    std::fprintf(f, "\n[CHAPTER]\nTIMEBASE=1000/%llu\nSTART=%llu\nEND=%llu\ntitle=%s\n",
                 (unsigned long long)run::kFramesPerKilosecond,
                 (unsigned long long)chapters[i].frame, (unsigned long long)end, title.c_str());
  }
  return std::fclose(file.release()) == 0;
}

// Appends the whole of file `from` to the open file `to`, a piece of
// `buffer`'s size (1 MiB, made at the first call) at a time.
bool AppendFile(const std::string& from, std::FILE* to, std::vector<char>& buffer) {
  OwnedStream f(OpenFile(PathFromUtf8(from), "rb"));
  if (!f) return false;
  if (buffer.empty()) buffer.resize(1 << 20);
  size_t n;
  bool ok = true;
  while (ok && (n = std::fread(buffer.data(), 1, buffer.size(), f.get())) > 0)
    ok = std::fwrite(buffer.data(), 1, n, to) == n;
  return ok && !std::ferror(f.get());
}

void RemovePath(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(PathFromUtf8(path), ignored);
}

}  // namespace

bool VideoFile::Open(const std::string& path, uint64_t expectedFrames,
                     const VideoSettings& settings, std::string* error) {
  path_ = path;
  settings_ = settings;
  pieceFrames_ = kPieceSeconds * settings.rate / 1000;
  // The video's frames up to the end of the display's last.
  expected_ = (expectedFrames * settings.rate + kDisplayRate - 1) / kDisplayRate;
  parallel_ = ParallelPieces();
  // Beside the final file (beside the target of a link), so the finished
  // video is renamed into place; for a device or a FIFO, which takes a copy,
  // in the system's folder for temporary files.
  bool direct = false;
  std::string beside = host::OutputTarget(path, &direct);
  std::error_code ec;
  if (direct) beside = Utf8FromPath(std::filesystem::temp_directory_path(ec) / "video");
  if (!host::MakeWorkFolder(beside, "farhaven-video", &workDir_, error)) return false;
  errors_ = workDir_ + "/ffmpeg-errors.txt";
  host::RemoveOnInterrupt(errors_);
  // Said now, not after the first piece.
  ChildProcess probe;
  if (!probe.Start({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-version"},
                   ChildProcess::Pipe::kNone, error)) {
    *error = "--video needs ffmpeg: " + *error;
    RemoveWorkDir();
    return false;
  }
  host::StopOnInterrupt(probe.Id());
  const int probeId = probe.Id();
  const int answer = probe.Wait(kProbeSeconds);
  host::ForgetChild(probeId);
  if (answer == ChildProcess::kTimedOut) {
    *error = "--video needs ffmpeg: ffmpeg -version did not answer within " +
             std::to_string(kProbeSeconds) + " s";
    RemoveWorkDir();
    return false;
  }
  if (answer != 0) {
    *error = "--video needs ffmpeg: ffmpeg does not run";
    RemoveWorkDir();
    return false;
  }
  if (settings.look == Look::kCrt) {
    mask_ = workDir_ + "/gaps.pgm";
    host::RemoveOnInterrupt(mask_);
    const std::vector<uint8_t> pgm = CrtMask(settings);
    OwnedStream f(OpenFile(PathFromUtf8(mask_), "wb"));
    const bool written = f && std::fwrite(pgm.data(), 1, pgm.size(), f.get()) == pgm.size();
    const bool closed = f && std::fclose(f.release()) == 0;
    if (!written || !closed)
      return Fail("cannot write " + mask_ + ": " + std::strerror(errno), error);
  }
  std::string pictures = workDir_ + "/pictures.h264";
  host::RemoveOnInterrupt(pictures);
  joined_.reset(OpenFile(PathFromUtf8(pictures), "wb"));
  if (!joined_) return Fail("cannot write " + pictures + ": " + std::strerror(errno), error);
  open_ = true;
  return true;
}

void VideoFile::RemoveWorkDir() {
  gathering_.reset();
  for (std::unique_ptr<Piece>& piece : encoding_) {
    EndPiece(*piece);
    host::ForgetOnInterrupt(piece->pictures);
  }
  encoding_.clear();
  std::error_code ignored;
  std::filesystem::remove_all(PathFromUtf8(workDir_), ignored);
  joined_.reset();
  for (const char* name : {"sound.m4a", "pictures.h264", "chapters.txt", "video.mp4", "gaps.pgm"})
    host::ForgetOnInterrupt(workDir_ + "/" + name);
  host::ForgetOnInterrupt(errors_);
  if (!gatheringPath_.empty()) host::ForgetOnInterrupt(gatheringPath_);
  host::ForgetOnInterrupt(workDir_);
  open_ = false;
}

bool VideoFile::Fail(const std::string& reason, std::string* error) {
  *error = reason;
  ShowFfmpegErrors();
  RemoveWorkDir();
  return false;
}

void VideoFile::EndProgressLine() {
  if (!lineOpen_) return;
  std::fputc('\n', stderr);
  std::fflush(stderr);
  lineOpen_ = false;
}

// What the ffmpeg children said, after the progress line.
void VideoFile::ShowFfmpegErrors() {
  OwnedStream f(errors_.empty() ? nullptr : OpenFile(PathFromUtf8(errors_), "rb"));
  if (!f) return;
  char buffer[4096];
  size_t n;
  bool ended = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
    if (ended) EndProgressLine();
    std::fwrite(buffer, 1, n, stderr);
    ended = buffer[n - 1] == '\n';
  }
  if (!ended) std::fputc('\n', stderr);
}

void VideoFile::ShowProgress(bool last) {
  int percent = expected_ ? int(encoded_ * 100 / expected_) : -1;
  if (percent > 100) percent = 100;
  if (!last && expected_ && percent == shownPercent_) return;
  shownPercent_ = percent;
  constexpr int kBarWidth = 40;
  char bar[kBarWidth + 1];
  int filled = percent < 0 ? 0 : percent * kBarWidth / 100;
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = 0;
  if (expected_) {
    std::fprintf(stderr, "\rvideo [%s] %3d%% frame %llu of %llu", bar, percent,
                 (unsigned long long)encoded_, (unsigned long long)expected_);
  } else {
    std::fprintf(stderr, "\rvideo frame %llu", (unsigned long long)encoded_);
  }
  lineOpen_ = !last;
  if (last) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

// Starts the encoder of the piece gathered so far, after waiting for the
// oldest while as many are running as the cores keep busy.
bool VideoFile::EncodePiece(std::string* error) {
  if (!gathering_) return true;
  bool written = std::fclose(gathering_.release()) == 0;
  if (!written) return Fail("cannot write " + gatheringPath_ + ": " + std::strerror(errno), error);
  while (encoding_.size() >= parallel_) {
    if (!FinishOldest(error)) return false;
  }
  auto piece = std::make_unique<Piece>();
  piece->frames = gatheringPath_;
  piece->pictures = workDir_ + "/" + PieceName("pictures", pieces_++, "h264");
  piece->count = gathered_;
  gatheringPath_.clear();
  gathered_ = gatheredBytes_ = 0;
  host::RemoveOnInterrupt(piece->pictures);
  if (!piece->encoder.Start(
          EncoderArguments(piece->frames, piece->pictures, settings_, mask_, pieceFrames_,
                           std::max<size_t>(1, UsableCores() / parallel_)),
          ChildProcess::Pipe::kNone, error, errors_)) {
    host::ForgetOnInterrupt(piece->frames);
    RemovePath(piece->frames);
    return Fail("--video needs ffmpeg: " + *error, error);
  }
  host::StopOnInterrupt(piece->encoder.Id());
  encoding_.push_back(std::move(piece));
  return true;
}

// Waits for a piece's encoder, at most kStepSeconds, and removes its frames;
// the encoder's exit code (0 when it encoded them) or ChildProcess::kTimedOut.
int VideoFile::EndPiece(Piece& piece) {
  int id = piece.encoder.Id();
  int code = piece.encoder.Wait(kStepSeconds);
  host::ForgetChild(id);
  RemovePath(piece.frames);
  host::ForgetOnInterrupt(piece.frames);
  return code;
}

namespace {

std::string NoAnswer(const char* what) {
  return std::string("ffmpeg did not finish ") + what + " within " +
         std::to_string(VideoFile::kStepSeconds) + " s";
}

}  // namespace

// Waits for the oldest running encoder and joins its stream to the others.
bool VideoFile::FinishOldest(std::string* error) {
  std::unique_ptr<Piece> piece = std::move(encoding_.front());
  encoding_.pop_front();
  const int code = EndPiece(*piece);
  const bool encoded = code == 0;
  // An ffmpeg that says it succeeded must have written the piece's stream.
  std::error_code ec;
  const bool made =
      encoded && std::filesystem::file_size(PathFromUtf8(piece->pictures), ec) > 0 && !ec;
  // The pieces' streams join into one, in order: one stream of the same
  // settings, whose frames the muxer times at the display's rate.
  errno = 0;
  bool joined = made && AppendFile(piece->pictures, joined_.get(), copying_);
  const std::string reason = errno ? std::strerror(errno) : "a short write";
  RemovePath(piece->pictures);
  host::ForgetOnInterrupt(piece->pictures);
  if (code == ChildProcess::kTimedOut) return Fail(NoAnswer("a piece of the pictures"), error);
  if (!encoded) return Fail("ffmpeg could not encode the pictures", error);
  if (!made) return Fail("ffmpeg exited without an error but wrote no pictures", error);
  if (!joined) return Fail("cannot write " + workDir_ + "/pictures.h264: " + reason, error);
  encoded_ += piece->count;
  ShowProgress(false);
  return true;
}

bool VideoFile::AddFrame(const vga::Picture& picture, std::string* error) {
  for (uint64_t times = TimesShown(displayFrames_++, settings_.rate); times > 0; --times)
    if (!AddVideoFrame(picture, error)) return false;
  return true;
}

bool VideoFile::AddVideoFrame(const vga::Picture& picture, std::string* error) {
  if (!gathering_) {
    gatheringPath_ = workDir_ + "/" + PieceName("frames", pieces_, "bmp");
    host::RemoveOnInterrupt(gatheringPath_);
    gathering_.reset(OpenFile(PathFromUtf8(gatheringPath_), "wb"));
    if (!gathering_)
      return Fail("cannot write " + gatheringPath_ + ": " + std::strerror(errno), error);
  }
  EncodeBmp(picture, &frame_);
  if (std::fwrite(frame_.data(), 1, frame_.size(), gathering_.get()) != frame_.size())
    return Fail("cannot write " + gatheringPath_ + ": " + std::strerror(errno), error);
  gatheredBytes_ += frame_.size();
  if (++gathered_ == pieceFrames_ || gatheredBytes_ + frame_.size() > kPieceBytes)
    return EncodePiece(error);
  return true;
}

bool VideoFile::Close(const std::string& wavPath, const std::vector<Chapter>& chapters,
                      uint64_t frames, std::string* error) {
  if (!EncodePiece(error)) return false;
  if (pieces_ == 0) return Fail("the run made no frames", error);
  // The sound is encoded while the last pieces are.
  std::string sound = workDir_ + "/sound.m4a";
  host::RemoveOnInterrupt(sound);
  ChildProcess soundEncoder;
  if (!soundEncoder.Start(SoundArguments(wavPath, sound), ChildProcess::Pipe::kNone, error,
                          errors_))
    return Fail("--video needs ffmpeg: " + *error, error);
  int soundId = soundEncoder.Id();
  host::StopOnInterrupt(soundId);
  while (!encoding_.empty()) {
    if (!FinishOldest(error)) return false;
  }
  ShowProgress(true);
  const int soundCode = soundEncoder.Wait(kStepSeconds);
  host::ForgetChild(soundId);
  if (soundCode == ChildProcess::kTimedOut) return Fail(NoAnswer("the sound"), error);
  if (soundCode != 0) return Fail("ffmpeg could not encode the sound", error);

  std::string chaptersPath = workDir_ + "/chapters.txt";
  std::string pictures = workDir_ + "/pictures.h264";
  std::string video = workDir_ + "/video.mp4";
  for (const std::string& name : {chaptersPath, video}) host::RemoveOnInterrupt(name);
  bool joined = std::fclose(joined_.release()) == 0;
  if (!joined) return Fail("cannot write " + pictures + ": " + std::strerror(errno), error);
  if (!WriteChapters(chaptersPath, chapters, frames))
    return Fail("cannot write " + chaptersPath + ": " + std::strerror(errno), error);
  ChildProcess mux;
  // Frame n at n * 1000 / rate s exactly, in ticks of 1 / rate s (70086 ticks
  // a second at the display's rate).
  const std::string ticks = std::to_string(settings_.rate);
  bool started = mux.Start({"ffmpeg",
                            "-hide_banner",
                            "-nostdin",
                            "-loglevel",
                            "error",
                            "-y",
                            "-f",
                            "h264",
                            "-framerate",
                            FrameRate(settings_.rate),
                            "-i",
                            AsFile(pictures),
                            "-i",
                            AsFile(sound),
                            "-f",
                            "ffmetadata",
                            "-i",
                            AsFile(chaptersPath),
                            "-map",
                            "0:v",
                            "-map",
                            "1:a",
                            "-map_metadata",
                            "2",
                            "-map_chapters",
                            "2",
                            "-c",
                            "copy",
                            "-bsf:v",
                            "setts=ts=N*1000:duration=1000:time_base=1/" + ticks,
                            "-video_track_timescale",
                            ticks,
                            "-movflags",
                            "+faststart",
                            AsFile(video)},
                           ChildProcess::Pipe::kNone, error, errors_);
  if (!started) return Fail("--video needs ffmpeg: " + *error, error);
  int muxer = mux.Id();
  host::StopOnInterrupt(muxer);
  const int muxCode = mux.Wait(kStepSeconds);
  host::ForgetChild(muxer);
  if (muxCode == ChildProcess::kTimedOut)
    return Fail(NoAnswer(("writing " + path_).c_str()), error);
  if (muxCode != 0) return Fail("ffmpeg could not write " + path_, error);
  std::error_code ec;
  if (std::filesystem::file_size(PathFromUtf8(video), ec) == 0 || ec)
    return Fail("ffmpeg exited without an error but wrote no video", error);
  return true;
}

bool VideoFile::StillThere(std::string* error) const {
  std::error_code ec;
  if (std::filesystem::is_regular_file(PathFromUtf8(workDir_ + "/video.mp4"), ec)) return true;
  *error = "cannot write " + path_ + ": " + (ec ? ec.message() : "the finished video is gone");
  return false;
}

// Only a finished video replaces what was there: renamed over the file, or
// copied into a device or a FIFO.
bool VideoFile::Commit(std::string* error) {
  std::string video = workDir_ + "/video.mp4";
  std::string reason;
  bool direct = false;
  std::string target = host::OutputTarget(path_, &direct);
  bool ok;
  if (direct) {
    host::PendingFile out;
    ok = out.Create(path_, &reason);
    if (ok && !AppendFile(video, out.File(), copying_)) {
      reason = std::strerror(errno);
      ok = false;
    }
    ok = ok && out.Commit(&reason);
  } else {
    ok = host::RenameOver(video, target, &reason);
  }
  if (!ok) return Fail("cannot write " + path_ + ": " + reason, error);
  RemoveWorkDir();
  return true;
}

}  // namespace headless
