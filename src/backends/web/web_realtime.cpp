// The page on the real clock (viewer/realtime.h): a boundary is due 1 / 70.086 s
// after the one before by the page's clock, the period scaled a little so that
// the frames follow the sound that is heard, as the window's do. The picture
// goes to the canvas at its boundary when it differs from the one on view; the
// page's keys are delivered at the next boundary; the sound goes ahead of the
// speaker by a short lead into the page's AudioWorklet.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/web/page_json.h"
#include "backends/web/web_internal.h"
#include "pc/backend.h"
#include "pc/module_player.h"
#include "pc/pc_keys.h"
#include "pc/run_constants.h"
#include "pc/vga.h"
#include "viewer/options.h"
#include "viewer/replay.h"
#include "viewer/sound_pacing.h"

namespace {

constexpr uint32_t kIntroRate = 22000;  // the sound's rate while no module is loaded
// Sound sent ahead of the speaker: more than the output's latency (about
// 0.1 s on the page's 'playback' setting) once a third of it has played.
constexpr double kLeadSeconds = 0.3;
// The last samples mixed, so that a pause can go on from the sample at which
// it stopped: sample frame n at (n % kRecentFrames).
constexpr uint32_t kRecentFrames = 32768;  // more than the lead at any rate
// The default run's chapters, when the page knows them for these assets: the
// frame count, then a line "FRAME NAME" for each chapter.
constexpr const char* kDefaultRun = "/default-run";

// The page's side of the real-time run.
class PageHost {
 public:
  int64_t NowNs();
  void SleepUntil(int64_t dueNs);
  void Ready(const realtime::PictureCache& picture, const vga::Picture& composed, bool changed);
  bool Present();
  void ShowAll(const realtime::PictureCache& picture, const vga::Picture& composed, bool changed);
  double FollowSound(uint64_t boundary, int64_t dueNs, uint32_t passed);
  void SoundPlays(bool plays);
  void RestartSound(uint64_t position);
  void AfterBoundary(bool presented);
  void WhilePaused();
  void Changed();
};

// The sound: a queue in the page, fed ahead of what is heard. Sample n of the
// mixer plays at frame n - queueBase of the queue's clock; samples whose time
// passed while the browser was busy are mixed and dropped, so the music keeps
// to the clock as it would on a sound card. While the page's sound does not
// run, the frame's samples are mixed at its boundary and count as heard at
// once, so the music moves on all the same.
struct PageSound {
  bool on = false;  // the run has sound and the browser can play it
  bool queueRunning = false;
  uint64_t queueBase = 0;  // ModuleRendered() when the queue started
  uint64_t lastHeard = 0;
  uint64_t resumeFrom = 0;  // the sample a new queue starts with (the one after the last heard)
  uint64_t sampleRemainder = 0;  // in 1/70086 of a sample frame, times 1000
  SoundPacer pacer;              // the frame period's scale, from the sound heard
  std::vector<int16_t> mixed;
  std::vector<int16_t> recent = std::vector<int16_t>(2 * kRecentFrames);
};

struct RealPage {
  PageHost host;
  realtime::Realtime<PageHost> run{host, realtime::PixelLayout::kRgba};
  PageSound sound;
  char hash[17] = {};
  bool pictureWaiting = false;  // ready, not yet on the canvas
  const vga::Picture* waiting = nullptr;
  // Held past the end of the run: the frame the page is told is on view.
  uint64_t heldFrame = viewer::kNoFrame;
  bool chaptersSent = false;
  WebSettings played;  // the settings the run started with
};
RealPage page;

// Tells the page what is on view.
void ReportNow() {
  uint64_t frame = page.heldFrame != viewer::kNoFrame ? page.heldFrame : viewer::FrameOnView();
  const std::string json = JsonObject()
                               .Add("frame", frame)
                               .Add("chapter", viewer::ChapterAt(frame))
                               .Add("picture", page.hash)
                               .Add("paused", page.run.Paused())
                               .Text();
  PageNow(json.c_str());
}

void Mix(uint32_t count) {
  PageSound& s = page.sound;
  s.mixed.resize(size_t(count) * 2);
  uint64_t first = ModuleRendered();
  ModuleRender(s.mixed.data(), count);
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = size_t((first + i) % kRecentFrames) * 2;
    s.recent[at] = s.mixed[2 * size_t(i)];
    s.recent[at + 1] = s.mixed[2 * size_t(i) + 1];
  }
}

// Mixes `count` sample frames that nobody hears.
void Drop(uint64_t count) {
  constexpr uint32_t kPiece = 4096;
  for (; count > kPiece; count -= kPiece) Mix(kPiece);
  Mix(uint32_t(count));
}

// The page sends USB HID usages, as SDL does; the intro gets the PC's scan code.
void DeliverKeys() {
  while (int usage = PageTakeKey()) {
    uint8_t scanCode = PcScanCodeOfUsage(uint16_t(usage));
    if (scanCode == 0) continue;
    PlatformKeyPressed(scanCode);
    viewer::KeyReachedIntro();
  }
}

void ReportStatistics() {
  const realtime::Statistics& stats = page.run.Stats();
  const SoundDrift& drift = page.sound.pacer.Drift();
  const std::string json = JsonObject()
                               .Add("boundaries", stats.boundaries)
                               .Add("missed", stats.missed)
                               .Add("presents", stats.presents)
                               .Add("lateMeanMs", stats.LateMeanMs(), 3)
                               .Add("lateMaxMs", stats.lateMaxMs, 3)
                               .Add("driftBoundaries", drift.boundaries)
                               .Add("driftLastMs", drift.lastMs, 3)
                               .Add("driftMaxMs", drift.maxMs, 3)
                               .Add("leastScale", drift.leastScale, 6)
                               .Add("mostScale", drift.mostScale, 6)
                               .Add("deviceRateShare", drift.deviceRateShare, 6)
                               .Text();
  PageStatistics(json.c_str());
}

// The page's commands, taken at each boundary and while paused; a move ends
// the run in progress (viewer/replay.h).
void TakeCommands() {
  for (;;) {
    char text[64];
    PageTakeCommand(text, sizeof text);
    std::string_view command(text);
    if (command.empty()) return;
    uint64_t frame = 0;
    if (command == "pause") {
      page.run.SetPaused(true);
    } else if (command == "resume") {
      page.run.SetPaused(false);
    } else if (command == "toggle-pause") {
      page.run.SetPaused(!page.run.Paused());
    } else if (command == "restart") {
      viewer::RestartRun();
    } else if (command.rfind("seek ", 0) == 0) {
      if (viewer::ReadNumber(command.substr(5), &frame)) viewer::SeekTo(frame);
    } else if (command == "chapter -1") {
      viewer::PreviousChapter();
    } else if (command == "chapter 1") {
      viewer::NextChapter();
    }
  }
}

int64_t PageHost::NowNs() {
  return int64_t(emscripten_get_now() * 1e6);
}

void PageHost::SleepUntil(int64_t dueNs) {
  const double ms = double(dueNs) / 1e6 - emscripten_get_now();
  // The browser's timers take whole milliseconds and never fire early.
  if (ms > 0) emscripten_sleep(unsigned(std::ceil(ms)));
}

void PageHost::Ready(const realtime::PictureCache&, const vga::Picture& composed, bool changed) {
  page.pictureWaiting = changed;
  page.waiting = &composed;
}

bool PageHost::Present() {
  if (!page.pictureWaiting) return false;
  page.pictureWaiting = false;
  ShowOnCanvas(page.run.Picture(), *page.waiting, page.hash);
  return true;
}

void PageHost::ShowAll(const realtime::PictureCache& picture, const vga::Picture& composed,
                       bool changed) {
  if (!changed) return;
  ShowOnCanvas(picture, composed, page.hash);
  ReportNow();
}

double PageHost::FollowSound(uint64_t boundary, int64_t dueNs, uint32_t passed) {
  PageSound& s = page.sound;
  uint32_t rate = ModuleMixRate();
  if (rate == 0) rate = kIntroRate;
  double queueHeard = s.on ? PageAudioHeard(int(rate)) : -1;
  if (queueHeard < 0) {
    s.queueRunning = false;
    s.pacer.Rebase();
    s.sampleRemainder += uint64_t(rate) * 1000 * passed;
    uint32_t count = uint32_t(s.sampleRemainder / run::kFramesPerKilosecond);
    s.sampleRemainder %= run::kFramesPerKilosecond;
    Mix(count);
    s.lastHeard = ModuleRendered();
    ModuleHeard(s.lastHeard);
    return s.pacer.Scale();
  }
  if (!s.queueRunning) {
    s.queueRunning = true;
    s.pacer.Rebase();
    PageAudioRestart();
    // A queue after a pause or a move begins with the samples mixed and not
    // heard before it.
    uint64_t rendered = ModuleRendered();
    s.queueBase = rendered;
    if (s.resumeFrom < rendered && rendered - s.resumeFrom < kRecentFrames) {
      s.queueBase = s.resumeFrom;
      std::vector<int16_t> again;
      for (uint64_t n = s.resumeFrom; n < rendered; ++n) {
        size_t at = size_t(n % kRecentFrames) * 2;
        again.push_back(s.recent[at]);
        again.push_back(s.recent[at + 1]);
      }
      PageAudioPush(again.data(), int(rendered - s.resumeFrom), 0);
    }
    s.resumeFrom = rendered;
    queueHeard = 0;
  }
  uint64_t heard = s.queueBase + uint64_t(queueHeard);
  if (heard < s.lastHeard) heard = s.lastHeard;
  uint64_t rendered = ModuleRendered();
  if (heard > rendered) {
    Drop(heard - rendered);
    rendered = heard;
  }
  // Topped up to the lead once a third of it has been played.
  uint64_t want = heard + uint64_t(kLeadSeconds * rate);
  if (rendered + uint64_t(kLeadSeconds * rate / 3) < want) {
    uint32_t count = uint32_t(want - rendered);
    Mix(count);
    PageAudioPush(s.mixed.data(), int(count), double(rendered - s.queueBase));
  }
  // What had been heard when the boundary was due, for the pacer.
  if (heard > s.queueBase) {
    double late = (double(NowNs() - dueNs) / 1e9) * rate;
    s.pacer.Follow(boundary, dueNs, double(s.queueBase) + queueHeard - late, rate);
  }
  s.lastHeard = heard;
  ModuleHeard(heard);
  return s.pacer.Scale();
}

// The sound stops at once; it goes on from the sample after the last heard.
void PageHost::SoundPlays(bool plays) {
  if (plays) return;  // the next boundary starts a queue
  PageSound& s = page.sound;
  s.resumeFrom = s.lastHeard;
  s.queueRunning = false;
  s.pacer.Rebase();
  if (s.on) PageAudioRestart();
}

void PageHost::RestartSound(uint64_t position) {
  PageSound& s = page.sound;
  s.lastHeard = s.resumeFrom = position;
  ModuleHeard(s.lastHeard);
  s.queueRunning = false;
  s.pacer.Rebase();
}

void PageHost::AfterBoundary(bool presented) {
  // The frame counts before what is on view is reported, so that it is the
  // frame that has just closed.
  if (presented) ReportNow();
  DeliverKeys();
  TakeCommands();
  if (page.run.Stats().boundaries % 70 == 0) ReportStatistics();
}

void PageHost::WhilePaused() {
  emscripten_sleep(10);
  TakeCommands();
  while (PageTakeKey()) {
  }  // a paused machine takes no keys
}

void PageHost::Changed() {
  ReportNow();
}

// Once the survey has run: the default run's chapters for the page's seek bar.
void SendChapters() {
  if (page.chaptersSent || !viewer::DefaultRunKnown()) return;
  page.chaptersSent = true;
  std::vector<JsonObject> chapters;
  for (const viewer::Chapter& c : viewer::DefaultChapters())
    chapters.push_back(JsonObject().Add("chapter", c.name).Add("frame", c.frame));
  const std::string json =
      JsonObject().Add("total", viewer::DefaultFrameCount()).AddArray("chapters", chapters).Text();
  PageChapters(json.c_str());
}

// Each run of the viewer starts with the page's sound queue empty. A survey
// says so while it runs: nothing is on view until it ends.
void BeforeRun() {
  SendChapters();
  PageLine(viewer::CurrentPlan().survey ? "Finding the chapters of these files…" : "");
  page.heldFrame = viewer::kNoFrame;
  if (page.sound.on) PageAudioRestart();
  // The run's sound afresh; what carries over is the browser's: whether it
  // plays, the pacer's correction for its clock, the part of a sample owed.
  PageSound fresh;
  fresh.on = page.sound.on;
  fresh.pacer = page.sound.pacer;
  fresh.pacer.Rebase();
  fresh.sampleRemainder = page.sound.sampleRemainder;
  page.sound = std::move(fresh);
  page.run.RunStarts();
}

// The default run as the page knows it for its own assets, so that no survey
// is needed; false when the page gave none (other files) or it cannot be read.
bool ReadDefaultRun() {
  std::FILE* file = std::fopen(kDefaultRun, "r");
  if (!file) return false;
  unsigned long long total = 0, frame = 0;
  char name[128];
  std::vector<viewer::Chapter> chapters;
  bool ok = std::fscanf(file, "%llu", &total) == 1 && total > 0;
  while (ok) {
    int got = std::fscanf(file, "%llu %127s", &frame, name);
    if (got == EOF) break;
    ok = got == 2 && frame < total;
    if (ok) chapters.push_back({name, frame});
  }
  std::fclose(file);
  if (!ok || chapters.empty()) return false;
  viewer::SetDefaultRun(chapters, total);
  return true;
}

std::string TimeOfFrame(uint64_t frame) {
  uint64_t tenths = frame * 10000 / run::kFramesPerKilosecond;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%llu", (unsigned long long)(tenths / 600),
                (unsigned long long)(tenths / 10 % 60), (unsigned long long)(tenths % 10));
  return text;
}

// A move to a frame at or past the end of the run (the replay ended first):
// the final screen stays on view, held, as the frame asked for or the last
// frame of the held screen, until the viewer plays on (the run ends) or moves.
void HoldFinalScreen(uint64_t asked) {
  uint64_t exitFrame = viewer::Frame();
  uint64_t last = exitFrame + viewer::kFinalScreenFrames - 1;
  page.heldFrame = asked < last ? asked : last;
  if (page.heldFrame < exitFrame) page.heldFrame = exitFrame;
  page.run.HandOver();
  PageAudioStop();
  PageLine(("The run ends at " + TimeOfFrame(exitFrame) + ": this is its final screen.").c_str());
  page.run.SetPaused(true);
  page.run.HoldWhilePaused();
}

}  // namespace

namespace page_real_clock {

void Start(const WebSettings& settings, const std::string& refused) {
  page.played = settings;
  page.sound.on = settings.rules.sound && PageAudioAvailable();
  page.run.PauseAtStart(settings.paused);
  std::string notice = refused;
  if (!page.sound.on) {
    if (!notice.empty()) notice += "\n";
    notice += "Without sound the opening waits for a key: press one or tap the picture.";
  }
  if (!notice.empty()) PageNotice(notice.c_str());
  page.run.Start();
}

// The default run's chapters, where the page has not brought them, come from
// a survey of it first; then the run opens where it was asked to, or at its
// start.
void Play() {
  viewer::RunPlan plan;
  plan.survey = !ReadDefaultRun();
  plan.sound = page.sound.on;
  if (page.played.start) {
    plan.keys = viewer::DefaultKeys();
    if (page.played.moment.chapter.empty())
      plan.replayTo = page.played.moment.frame;
    else
      plan.chapterName = page.played.moment.chapter;
  }
  viewer::Play(plan, BeforeRun);
}

uint32_t Boundary() {
  return page.run.Boundary();
}

void WaitKey() {
  viewer::WaitKeyThroughBoundaries();
}

bool HasSound() {
  return page.sound.on;
}

void Chapter(const char* name) {
  viewer::ChapterMarked(name);
}

void Exit(int code) {
  if (viewer::Replaying()) {
    uint64_t asked = viewer::CurrentPlan().replayTo;
    viewer::ReplayExit();  // the run ended before the frame asked for
    HoldFinalScreen(asked);
  }
  PageAudioStop();
  ReportStatistics();
  // The final screen stays on the canvas.
  const vga::Picture& composed = vga::ComposePicture();
  if (page.run.TakePicture(composed)) {
    ShowOnCanvas(page.run.Picture(), composed, page.hash);
    ReportNow();
  }
  ReleaseModulePlayer();  // nothing mixes any more
  std::fflush(stdout);
  PageEnded(code, nullptr, 0);
  std::exit(code);
}

}  // namespace page_real_clock
