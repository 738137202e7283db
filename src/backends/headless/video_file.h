// MP4 output (H.264 and AAC) through Debian's ffmpeg, run as child processes.
//
// The frames are gathered in pieces of a few seconds, each a file of BMP
// frames at their own size (320 x 200 indexed or 720 x 400 RGB) in the work
// folder. As soon as a piece is complete an ffmpeg of its own scales it to the
// video's size in its look (video_settings.h) and encodes it, while the run goes on
// with the next: one encoder keeps only a few cores busy, several pieces at
// once keep them all. At the end the sound is encoded to AAC while the last
// pieces finish, and a last ffmpeg joins the pieces, the sound and the
// chapters without encoding again, into a file renamed over the final one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/video_settings.h"
#include "host/child_process.h"
#include "pc/vga.h"

namespace headless {

// A stream closed with its owner. One whose closing is checked is released
// and closed where it is checked.
struct CloseStream {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedStream = std::unique_ptr<std::FILE, CloseStream>;

class VideoFile {
 public:
  // A piece is at most 5 s of the video's frames, the keyframe spacing, so a
  // piece of mode 13h frames adds no keyframe; text-mode frames (720 x 400
  // RGB) end a piece sooner, at its bytes' bound, so the work folder stays
  // small.
  static constexpr uint64_t kPieceSeconds = 5;
  static constexpr uint64_t kPieceBytes = 64 << 20;
  // How long `ffmpeg -version` may take before ffmpeg is said not to answer.
  static constexpr int kProbeSeconds = 10;
  // How long one ffmpeg step (a piece, the sound, the joining) may take: far
  // beyond any machine's need, so that only an ffmpeg that hangs reaches it.
  static constexpr int kStepSeconds = 1800;

  // Makes the work folder and checks that ffmpeg runs; `expectedFrames`
  // (display frames, 0: unknown) sizes the progress bar.
  [[nodiscard]] bool Open(const std::string& path, uint64_t expectedFrames,
                          const VideoSettings& settings, std::string* error);
  // Takes the next display frame, which the video shows as often as its
  // rate has frames while it is on view (TimesShown).
  [[nodiscard]] bool AddFrame(const vga::Picture& picture, std::string* error);
  // Encodes what is left, then joins it with the sound in `wavPath`, into a
  // file in the work folder that Commit puts in place.
  [[nodiscard]] bool Close(const std::string& wavPath, const std::vector<Chapter>& chapters,
                           uint64_t frames, std::string* error);
  // Whether the finished video is still there to be put in place.
  [[nodiscard]] bool StillThere(std::string* error) const;
  [[nodiscard]] bool Commit(std::string* error);
  bool IsOpen() const { return open_; }
  // A directory of its own for the work files (removed on Commit, on a
  // failure, and on SIGINT, SIGTERM and SIGHUP).
  const std::string& WorkDir() const { return workDir_; }
  // Ends the progress line, if one is shown, so that what follows is on a
  // line of its own.
  void EndProgressLine();

 private:
  struct Piece {
    ChildProcess encoder;
    std::string frames, pictures;  // its BMP frames, its H.264 stream
    uint64_t count = 0;
  };

  [[nodiscard]] bool AddVideoFrame(const vga::Picture& picture, std::string* error);
  [[nodiscard]] bool EncodePiece(std::string* error);
  static int EndPiece(Piece& piece);
  [[nodiscard]] bool FinishOldest(std::string* error);
  bool Fail(const std::string& reason, std::string* error);
  void ShowProgress(bool last);
  void RemoveWorkDir();

  void ShowFfmpegErrors();

  std::string path_, workDir_;
  VideoSettings settings_;
  std::string mask_;            // the crt look's gaps, a picture in the work folder
  uint64_t pieceFrames_ = 0;    // the video's frames in 5 s
  uint64_t displayFrames_ = 0;  // display frames taken
  std::string errors_;          // the ffmpeg children's stderr, shown when one fails
  bool open_ = false, lineOpen_ = false;
  OwnedStream gathering_;  // the frames of the piece being gathered
  std::string gatheringPath_;
  uint64_t gathered_ = 0, gatheredBytes_ = 0;  // frames and bytes in it
  std::vector<uint8_t> frame_;                 // the BMP of the frame being added
  std::deque<std::unique_ptr<Piece>> encoding_;
  OwnedStream joined_;         // the finished pieces' H.264, in order
  std::vector<char> copying_;  // what AppendFile moves at a time
  size_t pieces_ = 0;          // pieces started
  size_t parallel_ = 1;        // pieces encoded at once
  uint64_t encoded_ = 0, expected_ = 0;
  int shownPercent_ = -1;
};

}  // namespace headless
