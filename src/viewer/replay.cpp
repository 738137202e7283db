// The viewer's runs (replay.h).
#include "viewer/replay.h"

#include <algorithm>
#include <string_view>

#include "driver/run_intro.h"
#include "pc/backend.h"
#include "pc/module_player.h"
#include "viewer/virtual_clock.h"

namespace viewer {

namespace {

constexpr uint64_t kMenuFrames = 140;
constexpr uint64_t kFramesPerSecond = 70;  // near enough, for "within its first second"
// A move to the next chapter gives up when none starts within this many
// frames (the opening without sound waits for a key): the run stays where it was.
constexpr uint64_t kChapterSearchFrames = 20000;

RunPlan plan;         // the run in progress
RunPlan nextPlan;     // the one StartAgain asked for
RunPlan afterSurvey;  // the plan a survey was given, to play once it is over
bool replaying = false;
uint64_t realFrames = 0;  // frames closed on the backend's clock (after the replay)
std::vector<uint64_t> keys;
std::vector<Chapter> chapters;
bool openingKeyByReplay = false;  // the replay pressed the opening's key
bool endedBeforeMoment = false;   // the run ended before the frame a replay was to close
constexpr const char* kOpening = "OpeningScene";

bool defaultKnown = false;
std::vector<Chapter> defaultChapters;
uint64_t defaultFrames = 0;

uint64_t ReplayTarget() {
  return plan.replayTo;
}

void Begin(const RunPlan& next, void (*beforeRun)()) {
  plan = next;
  if (plan.survey) {
    afterSurvey = next;
    afterSurvey.survey = false;
    // The run this machine plays, with or without its sound card: its sound
    // is only mixed, never played.
    plan.keys = DefaultKeys();
    plan.replayTo = kNoFrame;
    plan.chapterAfter = kNoFrame;
  }
  if (!plan.survey && !plan.chapterName.empty() && defaultKnown) {
    for (const Chapter& c : defaultChapters)
      if (c.name == plan.chapterName) plan.replayTo = c.frame;
    plan.keys = DefaultKeys();
    plan.chapterName.clear();
  }
  keys.clear();
  for (uint64_t k : plan.keys)
    if (plan.replayTo == kNoFrame || k < plan.replayTo) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  chapters.clear();
  openingKeyByReplay = false;
  endedBeforeMoment = false;
  realFrames = 0;
  replaying = plan.survey || plan.replayTo != kNoFrame || plan.chapterAfter != kNoFrame;

  ResetIntroState();
  PlatformRestart();
  EchoConsoleText(!plan.survey);    // the survey's text is the run's after it, written as it plays
  SetSoundCardPresent(plan.sound);  // the run's card, which a survey has in any case
  virtual_clock::Rules rules;
  rules.keyFrames = replaying ? keys : std::vector<uint64_t>{};
  rules.menuFrames = UINT32_MAX;  // the menu's wait ends with a key of the history
  rules.sound = plan.sound;
  virtual_clock::Start(rules, plan.hashes);
  if (beforeRun) beforeRun();
}

// The replay is over: the backend's clock goes on from here.
void HandOver() {
  replaying = false;
  realFrames = virtual_clock::FramesClosed();
  virtual_clock::MixEachFrame();
}

}  // namespace

void Play(const RunPlan& first, void (*beforeRun)()) {
  RunPlan next = first;
  for (;;) {
    try {
      Begin(next, beforeRun);
      RunIntro();
    } catch (const Restart&) {
      next = nextPlan;
    }
  }
}

void StartAgain(const RunPlan& next) {
  nextPlan = next;
  nextPlan.hashes = plan.hashes;
  throw Restart{};
}

bool Replaying() {
  return replaying;
}

bool ReplayBoundary(virtual_clock::Frame* closed) {
  // Only the last frame of the replay is composed, by the backend that shows
  // it; its sound is kept for a backend that asks for it.
  virtual_clock::Frame frame = virtual_clock::CloseFrame(false, closed != nullptr);
  if (closed) *closed = frame;
  uint64_t framesClosed = virtual_clock::FramesClosed();
  if (plan.chapterAfter != kNoFrame && framesClosed > plan.chapterAfter + kChapterSearchFrames) {
    RunPlan stay = plan;
    stay.chapterAfter = kNoFrame;
    stay.replayTo = plan.chapterAfter;
    StartAgain(stay);
  }
  if (ReplayTarget() == kNoFrame || framesClosed <= ReplayTarget()) return false;
  HandOver();
  return true;
}

void WaitKeyThroughBoundaries() {
  uint64_t seen = PlatformKeyCount();
  while (PlatformKeyCount() == seen) PlatformBoundaryPassed(BackendBoundary());
}

void ReplayExit() {
  if (plan.survey) {
    defaultKnown = true;
    defaultChapters = chapters;
    defaultFrames = virtual_clock::FramesClosed() + kFinalScreenFrames;
    RunPlan next = afterSurvey;
    if (!next.chapterName.empty()) {
      for (const Chapter& c : defaultChapters)
        if (c.name == next.chapterName) next.replayTo = c.frame;
      next.keys = DefaultKeys();
      next.chapterName.clear();
    }
    StartAgain(next);
  }
  endedBeforeMoment = true;
  HandOver();
}

bool EndedBeforeMoment() {
  return endedBeforeMoment;
}

void BoundaryPassed() {
  ++realFrames;
}

void KeyReachedIntro() {
  if (!replaying && realFrames > 0) keys.push_back(realFrames - 1);
}

// True when the history has a key at or after `frame`.
bool KeyFrom(uint64_t frame) {
  return std::any_of(keys.begin(), keys.end(), [frame](uint64_t k) { return k >= frame; });
}

void ChapterMarked(const char* name) {
  uint64_t frame = Frame();
  chapters.push_back({name, frame});
  // Without sound, a replay that goes on past the opening's start presses its
  // key at the first frame where a key ends it.
  bool goesPast = plan.survey || plan.chapterAfter != kNoFrame ||
                  (plan.replayTo != kNoFrame && plan.replayTo > frame);
  if (replaying && !plan.sound && goesPast && std::string_view(name) == kOpening &&
      !KeyFrom(frame)) {
    keys.push_back(frame);
    virtual_clock::AddKey(frame);
    openingKeyByReplay = true;
  }
  if (replaying && plan.chapterAfter != kNoFrame && frame > plan.chapterAfter &&
      plan.replayTo == kNoFrame)
    plan.replayTo = frame;
}

uint64_t Frame() {
  return replaying ? virtual_clock::FramesClosed() : realFrames;
}

uint64_t FrameOnView() {
  uint64_t frame = Frame();
  return frame > 0 ? frame - 1 : 0;
}

const std::vector<Chapter>& RunChapters() {
  return chapters;
}

std::string ChapterAt(uint64_t frame) {
  std::string name;
  for (const Chapter& c : chapters)
    if (c.frame <= frame) name = c.name;
  return name;
}

std::vector<uint64_t> KeysBefore(uint64_t frame) {
  std::vector<uint64_t> before;
  for (uint64_t k : keys)
    if (k < frame) before.push_back(k);
  return before;
}

bool OpeningWaitsForKey() {
  if (plan.sound || chapters.empty() || chapters.back().name != kOpening) return false;
  return !KeyFrom(chapters.back().frame);
}

bool OpeningKeyPressedByReplay() {
  return openingKeyByReplay;
}

const RunPlan& CurrentPlan() {
  return plan;
}

void SeekTo(uint64_t frame) {
  RunPlan next;
  next.sound = plan.sound;
  // Forward, the keys still to come are those of the default run's menu, if
  // the run has not had its menu key yet.
  next.keys = KeysBefore(frame);
  if (next.keys.empty() && frame > DefaultKeys().front()) next.keys = DefaultKeys();
  next.replayTo = frame;
  StartAgain(next);
}

void NextChapter() {
  RunPlan next;
  next.sound = plan.sound;
  uint64_t now = FrameOnView();
  next.keys = KeysBefore(now + 1);
  if (next.keys.empty()) next.keys = DefaultKeys();
  // In the opening's wait, the key that ends it is pressed now.
  if (OpeningWaitsForKey()) next.keys.push_back(now);
  next.chapterAfter = now;
  StartAgain(next);
}

void PreviousChapter() {
  uint64_t now = FrameOnView();
  uint64_t target = 0;
  for (size_t i = 0; i < chapters.size(); ++i) {
    if (chapters[i].frame > now) break;
    bool early = now - chapters[i].frame < kFramesPerSecond;
    target = early && i > 0 ? chapters[i - 1].frame : chapters[i].frame;
  }
  SeekTo(target);
}

void RestartRun() {
  RunPlan next;
  next.sound = plan.sound;
  next.replayTo = 0;
  StartAgain(next);
}

std::vector<uint64_t> DefaultKeys() {
  return {kMenuFrames - 1};
}

bool DefaultRunKnown() {
  return defaultKnown;
}

void SetDefaultRun(const std::vector<Chapter>& known, uint64_t frameCount) {
  defaultKnown = true;
  defaultChapters = known;
  defaultFrames = frameCount;
}

const std::vector<Chapter>& DefaultChapters() {
  return defaultChapters;
}

uint64_t DefaultFrameCount() {
  return defaultFrames;
}

}  // namespace viewer
