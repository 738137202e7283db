// The viewer's test backend (replay_backend.h).
#include "replay_backend.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>

#include "pc/backend.h"
#include "pc/files.h"
#include "pc/module_player.h"
#include "pc/vga.h"
#include "viewer/virtual_clock.h"

namespace replay_backend {

namespace {

// Leaves Play once the last case has seen its frames.
struct Done {};

// A replay that closes this many frames never reaches its target (the whole
// run is about 8,600): the case ends with what it saw.
constexpr uint64_t kMostReplayFrames = 100000;

std::vector<Case> cases;
size_t current = 0;
std::vector<Seen> seen;
bool surveyOnly = false;

std::string Line(const virtual_clock::Frame& frame) {
  char line[64];
  uint64_t picture = virtual_clock::PictureHash(*frame.picture);
  if (!cases[current].sound) {
    std::snprintf(line, sizeof line, "%llu %016llx", (unsigned long long)frame.number,
                  (unsigned long long)picture);
  } else {
    uint64_t sound = XXH3_64bits(frame.samples, size_t(frame.sampleCount) * 4);
    std::snprintf(line, sizeof line, "%llu %016llx %016llx", (unsigned long long)frame.number,
                  (unsigned long long)picture, (unsigned long long)sound);
  }
  return line;
}

viewer::RunPlan PlanOf(const Case& c) {
  viewer::RunPlan plan;
  plan.keys = c.keys;
  plan.replayTo = c.target;
  plan.sound = c.sound;
  plan.survey = c.survey;
  plan.chapterName = c.chapter;
  if (!c.chapter.empty()) plan.replayTo = viewer::kNoFrame;
  return plan;
}

// A frame of the case in progress; the next case, or the end, once it has enough.
void Listed(const virtual_clock::Frame& frame) {
  Seen& s = seen[current];
  s.lines.push_back(Line(frame));
  if (s.lines.size() < cases[current].frames) return;
  s.chapters = viewer::RunChapters();
  if (++current == cases.size()) throw Done{};
  if (cases[current].beforeMove) cases[current].beforeMove();
  if (cases[current].seek) viewer::SeekTo(cases[current].target);
  viewer::StartAgain(PlanOf(cases[current]));
}

void HeldFrame(const virtual_clock::Frame& frame) {
  Listed(frame);
}

}  // namespace

std::vector<Seen> PlayCases(const std::vector<Case>& list, const std::string& assets) {
  SetAssetSource(assets.empty() ? FARHAVEN_BUILD_DIR "/assets.pack" : assets.c_str());
  cases = list;
  current = 0;
  seen.assign(list.size(), Seen{});
  surveyOnly = false;
  try {
    viewer::Play(PlanOf(cases[0]), nullptr);
  } catch (const Done&) {
  }
  return seen;
}

void Survey() {
  SetAssetSource(FARHAVEN_BUILD_DIR "/assets.pack");
  surveyOnly = true;
  viewer::RunPlan plan;
  plan.survey = true;
  try {
    viewer::Play(plan, nullptr);
  } catch (const Done&) {
  }
}

}  // namespace replay_backend

using namespace replay_backend;

uint32_t BackendBoundary() {
  if (viewer::Replaying()) {
    if (virtual_clock::FramesClosed() > kMostReplayFrames) throw Done{};
    virtual_clock::Frame frame{};
    if (viewer::ReplayBoundary(&frame)) {
      if (surveyOnly) throw Done{};
      frame.picture = &vga::ComposePicture();
      Listed(frame);
    }
    return 1;
  }
  if (surveyOnly) throw Done{};  // the survey is over: its plan came next
  Listed(virtual_clock::CloseFrame(true, true));
  viewer::BoundaryPassed();
  const std::vector<uint64_t>& later = cases[current].laterKeys;
  if (std::find(later.begin(), later.end(), viewer::Frame() - 1) != later.end()) {
    PlatformKeyPressed(0x39);
    viewer::KeyReachedIntro();
  }
  return 1;
}

void BackendWaitKey() {
  viewer::WaitKeyThroughBoundaries();
}

bool BackendHasSound() {
  return viewer::CurrentPlan().sound;
}

void BackendChapter(const char* name) {
  viewer::ChapterMarked(name);
}

void BackendExit(int) {
  if (viewer::Replaying()) viewer::ReplayExit();
  virtual_clock::HoldFinalScreen(true, true, HeldFrame);
  // The run is over and the case has not seen all it asked for.
  seen[current].chapters = viewer::RunChapters();
  throw Done{};
}
