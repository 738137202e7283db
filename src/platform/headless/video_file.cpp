#include "platform/headless/video_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/headless/bmp_frame.h"
#include "platform/host/host_files.h"

extern char** environ;

namespace headless {

namespace {

// What the passes write into the work folder.
constexpr const char* kWorkFiles[] = {"pictures.mp4", "sound.wav", "chapters.txt", "video.mp4"};

// 70.086 frames a second, exactly as the display runs.
constexpr const char* kFrameRate = "70086/1000";

// Pass 1: the frames as BMP files on stdin, enlarged by ffmpeg to 1440 x 1080
// (4:3) with sharp pixels, into H.264 at `output`. Each frame becomes YUV at
// its own size with full colour resolution, then every output pixel takes the
// nearest source pixel, colour included, so no colour bleeds across a pixel's
// edge. x264's fastest preset, as flat pixel art needs little search, with
// two things put back: CABAC (a sixth smaller for a little more work) and
// keyframes at scene changes (so each chapter starts on one), at most 5 s
// apart. Its lack of deblocking suits pixel art: block edges are real edges.
std::vector<std::string> EncoderArguments(const std::string& output) {
  return {"ffmpeg",
          "-hide_banner",
          "-loglevel",
          "error",
          "-y",
          "-f",
          "bmp_pipe",
          "-frame_size",  // reads of 1 MiB rather than 4 KiB: fewer system calls
          "1048576",
          "-framerate",
          kFrameRate,
          "-i",
          "pipe:0",
          "-vf",
          "format=yuv444p,scale=1440:1080:flags=neighbor,format=yuv420p",
          "-c:v",
          "libx264",
          "-preset",
          "ultrafast",
          "-x264-params",
          "cabac=1:scenecut=40",
          "-g",
          "350",
          "-crf",
          "16",
          "-video_track_timescale",
          "70086",
          output};
}

// Starts `args` (args[0] looked up on PATH) with its stdout on /dev/null and,
// when `stdinPipe` is given, its stdin on the read end of a new pipe whose
// write end is returned there.
pid_t Spawn(const std::vector<std::string>& args, int* stdinPipe, std::string* error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  if (stdinPipe && pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinPipe) posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (stdinPipe) close(fds[0]);
  if (rc != 0) {
    if (stdinPipe) close(fds[1]);
    *error = "cannot run " + args[0] + ": " + std::strerror(rc);
    return -1;
  }
  if (stdinPipe) *stdinPipe = fds[1];
  return pid;
}

bool Finished(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// The chapters as an ffmetadata file, in frames (a time base of one frame).
bool WriteChapters(const std::string& path, const std::vector<Chapter>& chapters, uint64_t frames) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, ";FFMETADATA1\n");
  for (size_t i = 0; i < chapters.size(); ++i) {
    uint64_t end = i + 1 < chapters.size() ? chapters[i + 1].frame : frames;
    std::string title;  // ffmetadata escapes its special characters with a backslash
    for (char c : chapters[i].name) {
      if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') title += '\\';
      title += c;
    }
    std::fprintf(f, "\n[CHAPTER]\nTIMEBASE=1000/70086\nSTART=%llu\nEND=%llu\ntitle=%s\n",
                 (unsigned long long)chapters[i].frame, (unsigned long long)end, title.c_str());
  }
  return std::fclose(f) == 0;
}

}  // namespace

bool VideoFile::Open(const std::string& path, uint64_t expectedFrames, std::string* error) {
  path_ = path;
  expected_ = expectedFrames;
  // Beside the final file, so the finished video is renamed into place.
  if (!host::MakeWorkFolder(std::filesystem::absolute(path).string(), "farhaven-video", workDir_,
                            *error))
    return false;
  for (const char* name : kWorkFiles) host::RemoveOnInterrupt(workDir_ + "/" + name);
  std::signal(SIGPIPE, SIG_IGN);  // a failed ffmpeg shows as a failed write
  pid_ = Spawn(EncoderArguments(workDir_ + "/pictures.mp4"), &pipe_, error);
  if (pid_ < 0) {
    RemoveWorkDir();
    return false;
  }
  host::StopOnInterrupt(pid_);
  return true;
}

void VideoFile::RemoveWorkDir() {
  std::error_code ignored;
  std::filesystem::remove_all(workDir_, ignored);
  for (const char* name : kWorkFiles) host::ForgetOnInterrupt(workDir_ + "/" + name);
  host::ForgetOnInterrupt(workDir_);
}

void VideoFile::ShowProgress(bool last) {
  int percent = expected_ ? int(frames_ * 100 / expected_) : -1;
  if (percent > 100) percent = 100;
  if (!last && expected_ && percent == shownPercent_) return;
  if (!last && !expected_ && frames_ % 700 != 0) return;
  shownPercent_ = percent;
  constexpr int kBarWidth = 40;
  char bar[kBarWidth + 1];
  int filled = percent < 0 ? 0 : percent * kBarWidth / 100;
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = 0;
  if (expected_) {
    std::fprintf(stderr, "\rvideo [%s] %3d%% frame %llu of %llu", bar, percent,
                 (unsigned long long)frames_, (unsigned long long)expected_);
  } else {
    std::fprintf(stderr, "\rvideo frame %llu", (unsigned long long)frames_);
  }
  if (last) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

bool VideoFile::AddFrame(const vga::Picture& picture) {
  static std::vector<uint8_t> frame;
  EncodeBmp(picture, &frame);
  if (!WriteAll(pipe_, frame.data(), frame.size())) return false;
  ++frames_;
  ShowProgress(false);
  return true;
}

bool VideoFile::Close(const std::string& wavPath, const std::vector<Chapter>& chapters,
                      uint64_t frames, std::string* error) {
  ShowProgress(true);
  close(pipe_);
  pipe_ = -1;
  bool ok = Finished(pid_);
  host::ForgetChild(pid_);
  pid_ = -1;
  if (!ok) *error = "ffmpeg could not encode the pictures";
  std::string chaptersPath = workDir_ + "/chapters.txt";
  std::string video = workDir_ + "/video.mp4";
  if (ok && !WriteChapters(chaptersPath, chapters, frames)) {
    *error = "cannot write " + chaptersPath;
    ok = false;
  }
  if (ok) {
    pid_t mux = Spawn({"ffmpeg",
                       "-hide_banner",
                       "-nostdin",
                       "-loglevel",
                       "error",
                       "-y",
                       "-i",
                       workDir_ + "/pictures.mp4",
                       "-i",
                       wavPath,
                       "-f",
                       "ffmetadata",
                       "-i",
                       chaptersPath,
                       "-map",
                       "0:v",
                       "-map",
                       "1:a",
                       "-map_metadata",
                       "2",
                       "-map_chapters",
                       "2",
                       "-c:v",
                       "copy",
                       "-c:a",
                       "aac",
                       "-b:a",
                       "192k",
                       "-ar",
                       "48000",
                       "-movflags",
                       "+faststart",
                       video},
                      nullptr, error);
    if (mux > 0) host::StopOnInterrupt(mux);
    ok = mux > 0 && Finished(mux);
    if (mux > 0) host::ForgetChild(mux);
    if (mux > 0 && !ok) *error = "ffmpeg could not write " + path_;
  }
  // Only a finished video replaces what was there.
  if (ok && std::rename(video.c_str(), path_.c_str()) != 0) {
    *error = "cannot write " + path_ + ": " + std::strerror(errno);
    ok = false;
  }
  RemoveWorkDir();
  return ok;
}

}  // namespace headless
