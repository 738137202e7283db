// The viewer's runs (replay.h).
#include "viewer/replay.h"

#include <algorithm>
#include <string_view>

#include "driver/run_intro.h"
#include "pc/backend.h"
#include "pc/module_player.h"
#include "pc/run_constants.h"
#include "viewer/virtual_clock.h"

namespace viewer {

namespace {

constexpr uint64_t kFramesPerSecond = 70;  // near enough, for "within its first second"
// A move to the next chapter gives up when none starts within this many
// frames (the opening without sound waits for a key): the run stays where it was.
constexpr uint64_t kChapterSearchFrames = 20000;

constexpr const char* kOpening = "OpeningScene";

// The run in progress, at its value when a run begins: Begin assigns a fresh one.
struct RunState {
  RunPlan plan;
  bool replaying = false;
  uint64_t realFrames = 0;  // frames closed on the backend's clock (after the replay)
  std::vector<uint64_t> keys;
  std::vector<Chapter> chapters;
  bool openingKeyByReplay = false;  // the replay pressed the opening's key
  bool endedBeforeMoment = false;   // the run ended before the frame a replay was to close
};

// What outlives a run: the next plan, and the default run once it is known.
struct ViewerState {
  RunState run;
  RunPlan nextPlan;     // the one StartAgain asked for
  RunPlan afterSurvey;  // the plan a survey was given, to play once it is over
  bool defaultKnown = false;
  std::vector<Chapter> defaultChapters;
  uint64_t defaultFrames = 0;
};

ViewerState state;
RunState& current = state.run;

uint64_t ReplayTarget() {
  return current.plan.replayTo;
}

void Begin(const RunPlan& next, void (*beforeRun)()) {
  current = RunState{};
  current.plan = next;
  if (current.plan.survey) {
    state.afterSurvey = next;
    state.afterSurvey.survey = false;
    // The run this machine plays, with or without its sound card: its sound
    // is only mixed, never played.
    current.plan.keys = DefaultKeys();
    current.plan.replayTo = kNoFrame;
    current.plan.chapterAfter = kNoFrame;
  }
  if (!current.plan.survey && !current.plan.chapterName.empty() && state.defaultKnown) {
    for (const Chapter& c : state.defaultChapters)
      if (c.name == current.plan.chapterName) current.plan.replayTo = c.frame;
    current.plan.keys = DefaultKeys();
    current.plan.chapterName.clear();
  }
  for (uint64_t k : current.plan.keys)
    if (current.plan.replayTo == kNoFrame || k < current.plan.replayTo) current.keys.push_back(k);
  std::sort(current.keys.begin(), current.keys.end());
  current.replaying = current.plan.survey || current.plan.replayTo != kNoFrame ||
                      current.plan.chapterAfter != kNoFrame;

  ResetIntroState();
  PlatformRestart();
  EchoConsoleText(
      !current.plan.survey);  // the survey's text is the run's after it, written as it plays
  SetSoundCardPresent(current.plan.sound);  // the run's card, which a survey has in any case
  virtual_clock::Rules rules;
  rules.keyFrames = current.replaying ? current.keys : std::vector<uint64_t>{};
  rules.menuFrames = UINT32_MAX;  // the menu's wait ends with a key of the history
  rules.sound = current.plan.sound;
  virtual_clock::Start(rules, current.plan.hashes);
  if (beforeRun) beforeRun();
}

// The replay is over: the backend's clock goes on from here.
void HandOver() {
  current.replaying = false;
  current.realFrames = virtual_clock::FramesClosed();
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
      next = state.nextPlan;
    }
  }
}

void StartAgain(const RunPlan& next) {
  state.nextPlan = next;
  state.nextPlan.hashes = current.plan.hashes;
  throw Restart{};
}

bool Replaying() {
  return current.replaying;
}

bool ReplayBoundary(virtual_clock::Frame* closed) {
  // Only the last frame of the replay is composed, by the backend that shows
  // it; its sound is kept for a backend that asks for it.
  virtual_clock::Frame frame = virtual_clock::CloseFrame(false, closed != nullptr);
  if (closed) *closed = frame;
  uint64_t framesClosed = virtual_clock::FramesClosed();
  if (current.plan.chapterAfter != kNoFrame &&
      framesClosed > current.plan.chapterAfter + kChapterSearchFrames) {
    RunPlan stay = current.plan;
    stay.chapterAfter = kNoFrame;
    stay.replayTo = current.plan.chapterAfter;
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
  if (current.plan.survey) {
    state.defaultKnown = true;
    state.defaultChapters = current.chapters;
    state.defaultFrames = virtual_clock::FramesClosed() + kFinalScreenFrames;
    RunPlan next = state.afterSurvey;
    if (!next.chapterName.empty()) {
      for (const Chapter& c : state.defaultChapters)
        if (c.name == next.chapterName) next.replayTo = c.frame;
      next.keys = DefaultKeys();
      next.chapterName.clear();
    }
    StartAgain(next);
  }
  current.endedBeforeMoment = true;
  HandOver();
}

bool EndedBeforeMoment() {
  return current.endedBeforeMoment;
}

void BoundaryPassed() {
  ++current.realFrames;
}

void KeyReachedIntro() {
  if (!current.replaying && current.realFrames > 0) current.keys.push_back(current.realFrames - 1);
}

// True when the history has a key at or after `frame`.
bool KeyFrom(uint64_t frame) {
  return std::any_of(current.keys.begin(), current.keys.end(),
                     [frame](uint64_t k) { return k >= frame; });
}

void ChapterMarked(const char* name) {
  uint64_t frame = Frame();
  current.chapters.push_back({name, frame});
  // Without sound, a replay that goes on past the opening's start presses its
  // key at the first frame where a key ends it.
  bool goesPast = current.plan.survey || current.plan.chapterAfter != kNoFrame ||
                  (current.plan.replayTo != kNoFrame && current.plan.replayTo > frame);
  if (current.replaying && !current.plan.sound && goesPast && std::string_view(name) == kOpening &&
      !KeyFrom(frame)) {
    current.keys.push_back(frame);
    virtual_clock::AddKey(frame);
    current.openingKeyByReplay = true;
  }
  if (current.replaying && current.plan.chapterAfter != kNoFrame &&
      frame > current.plan.chapterAfter && current.plan.replayTo == kNoFrame)
    current.plan.replayTo = frame;
}

uint64_t Frame() {
  return current.replaying ? virtual_clock::FramesClosed() : current.realFrames;
}

uint64_t FrameOnView() {
  uint64_t frame = Frame();
  return frame > 0 ? frame - 1 : 0;
}

const std::vector<Chapter>& RunChapters() {
  return current.chapters;
}

std::string ChapterAt(uint64_t frame) {
  std::string name;
  for (const Chapter& c : current.chapters)
    if (c.frame <= frame) name = c.name;
  return name;
}

std::vector<uint64_t> KeysBefore(uint64_t frame) {
  std::vector<uint64_t> before;
  for (uint64_t k : current.keys)
    if (k < frame) before.push_back(k);
  return before;
}

bool OpeningWaitsForKey() {
  if (current.plan.sound || current.chapters.empty() || current.chapters.back().name != kOpening)
    return false;
  return !KeyFrom(current.chapters.back().frame);
}

bool OpeningKeyPressedByReplay() {
  return current.openingKeyByReplay;
}

const RunPlan& CurrentPlan() {
  return current.plan;
}

void SeekTo(uint64_t frame) {
  RunPlan next;
  next.sound = current.plan.sound;
  // Forward, the keys still to come are those of the default run's menu, if
  // the run has not had its menu key yet.
  next.keys = KeysBefore(frame);
  if (next.keys.empty() && frame > DefaultKeys().front()) next.keys = DefaultKeys();
  next.replayTo = frame;
  StartAgain(next);
}

void NextChapter() {
  RunPlan next;
  next.sound = current.plan.sound;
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
  for (size_t i = 0; i < current.chapters.size(); ++i) {
    if (current.chapters[i].frame > now) break;
    bool early = now - current.chapters[i].frame < kFramesPerSecond;
    target = early && i > 0 ? current.chapters[i - 1].frame : current.chapters[i].frame;
  }
  SeekTo(target);
}

void RestartRun() {
  RunPlan next;
  next.sound = current.plan.sound;
  next.replayTo = 0;
  StartAgain(next);
}

std::vector<uint64_t> DefaultKeys() {
  return {run::kMenuFrames - 1};
}

bool DefaultRunKnown() {
  return state.defaultKnown;
}

void SetDefaultRun(const std::vector<Chapter>& known, uint64_t frameCount) {
  state.defaultKnown = true;
  state.defaultChapters = known;
  state.defaultFrames = frameCount;
}

const std::vector<Chapter>& DefaultChapters() {
  return state.defaultChapters;
}

uint64_t DefaultFrameCount() {
  return state.defaultFrames;
}

}  // namespace viewer
