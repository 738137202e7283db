// The browser backend: the intro in a page, compiled to WebAssembly. Its
// blocking loop stays as it is: at each frame boundary the program suspends
// (asyncify) and the browser runs its events until the boundary is due.
//
// Two clocks, chosen by the page:
//   real     a boundary is due 1 / 70.086 s after the one before, by the
//            page's clock, the period scaled a little so that the frames
//            follow the sound that is heard, as the window's do
//            (viewer/sound_pacing.h). The picture goes to the page's canvas at its
//            boundary, when it differs from the one on view; the page's keys
//            are delivered at the next boundary; the sound goes ahead of the
//            speaker by a short lead into the page's AudioWorklet.
//   virtual  the headless rules and frame hashes (virtual_clock.h): as fast as
//            the browser allows, giving it the thread back now and then to draw
//            the picture of the moment.
//
// The page (farhaven.js) supplies the calls made here through Module.page.
#include "backends/web/web_backend.h"

#include <emscripten.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "driver/run_intro.h"
#include "pc/backend.h"
#include "pc/files.h"
#include "pc/module_player.h"
#include "pc/pc_keys.h"
#include "pc/vga.h"
#include "viewer/replay.h"
#include "viewer/sound_choice.h"
#include "viewer/sound_pacing.h"

// ---- The page's side --------------------------------------------------------------

// Shows a width x height RGBA picture; `hash` is its hash in the frame list (hex).
// The page reads the pixels in place, during the call.
EM_JS(void, PageShow, (const uint8_t* rgba, int width, int height, const char* hash),
      { Module.page.show(HEAPU8.buffer, rgba, width, height, UTF8ToString(hash)); });
// The next key pressed on the page (its USB HID usage), 0 when none is waiting.
EM_JS(int, PageTakeKey, (), { return Module.page.takeKey(); });
// True when the browser can play sound.
EM_JS(int, PageAudioAvailable, (), { return Module.page.audioAvailable() ? 1 : 0; });
// The frame of the queue's clock (frames put out since the last
// PageAudioRestart) at the speaker now, or -1 while the page's sound does not run.
EM_JS(double, PageAudioHeard, (int rate), { return Module.page.audioHeard(rate); });
// Starts a new queue: whatever the old one held is dropped.
EM_JS(void, PageAudioRestart, (), { Module.page.audioRestart(); });
// `count` interleaved stereo 16-bit sample frames to play from frame `start`
// of the queue's clock on.
EM_JS(void, PageAudioPush, (const int16_t* samples, int count, double start),
      { Module.page.audioPush(HEAP16.slice(samples >> 1, (samples >> 1) + count * 2), start); });
EM_JS(void, PageAudioStop, (), { Module.page.audioStop(); });
// The real clock's figures so far, as JSON.
EM_JS(void, PageStatistics, (const char* json), { Module.page.statistics(UTF8ToString(json)); });
// A line beside the picture ("" clears it).
// (A page without the viewer's calls leaves them out.)
EM_JS(void, PageNotice, (const char* text), {
  if (Module.page.notice) Module.page.notice(UTF8ToString(text));
});
// The frame on view, its chapter, its picture's hash and whether the run is paused, as JSON.
EM_JS(void, PageNow, (const char* json), {
  if (Module.page.now) Module.page.now(UTF8ToString(json));
});
// The default run's chapters and frame count, as JSON.
EM_JS(void, PageChapters, (const char* json), {
  if (Module.page.chapters) Module.page.chapters(UTF8ToString(json));
});
// A line of the viewer's beside the picture: a survey running, a link past
// the end ("" clears it).
EM_JS(void, PageLine, (const char* text), {
  if (Module.page.line) Module.page.line(UTF8ToString(text));
});
// The page's next command as "KIND" or "KIND NUMBER" into `out` (at most
// `size` bytes), or "" when none is waiting.
EM_JS(void, PageTakeCommand, (char* out, int size), {
  const command = Module.page.takeCommand ? Module.page.takeCommand() : null;
  let text = "";
  if (command && typeof command.kind == "string") {
    text = command.kind;
    if (command.kind == "seek") text += " " + Math.max(0, Math.floor(Number(command.frame) || 0));
    if (command.kind == "chapter") text += " " + (Number(command.step) < 0 ? -1 : 1);
  }
  stringToUTF8(text, out, size);
});
// The run is over: its exit code and, on the virtual clock, the frame list.
EM_JS(void, PageEnded, (int code, const char* hashes, int length),
      { Module.page.ended(code, hashes ? UTF8ToString(hashes, length) : null); });

namespace {

constexpr uint32_t kIntroRate = 22000;  // the sound's rate while no module is loaded
constexpr double kFrameMs = 1e6 / 70086.0;
// Sound sent ahead of the speaker: more than the output's latency (about
// 0.1 s on the page's 'playback' setting) once a third of it has played.
constexpr double kLeadSeconds = 0.3;
constexpr double kYieldMs = 25;                  // the virtual clock's turns between the browser's
constexpr const char* kAssets = "/assets.pack";  // written by the page before the start
// The default run's chapters, when the page knows them for these assets: the
// frame count, then a line "FRAME NAME" for each chapter.
constexpr const char* kDefaultRun = "/default-run";

WebSettings settings;
bool soundOn = false;

// ---- The picture on view --------------------------------------------------------

int shownWidth = 0, shownHeight = 0;
bool shownIndexed = false;
std::vector<uint8_t> shownIndices;
uint8_t shownPalette[768];
std::vector<uint32_t> shownRgb;
// What the canvas gets: bytes r, g, b, a, as little-endian words.
std::vector<uint32_t> rgba;
char shownHash[17];
bool pictureWaiting = false;  // taken, not yet on the canvas

// Takes a composed picture; true when it differs from the one on view (it
// then waits for ShowPicture).
bool TakePicture(const vga::Picture& picture) {
  const int width = picture.width, height = picture.height;
  if (width <= 0 || height <= 0) return false;
  const size_t count = size_t(width) * size_t(height);
  bool same = width == shownWidth && height == shownHeight && picture.indexed == shownIndexed;
  if (picture.indexed) {
    same = same && std::memcmp(shownIndices.data(), picture.indices, count) == 0 &&
           std::memcmp(shownPalette, picture.palette, 768) == 0;
  } else {
    same = same && std::memcmp(shownRgb.data(), picture.rgb, count * 4) == 0;
  }
  if (same) return false;
  shownWidth = width;
  shownHeight = height;
  shownIndexed = picture.indexed;
  rgba.resize(count);
  if (picture.indexed) {
    shownIndices.assign(picture.indices, picture.indices + count);
    std::memcpy(shownPalette, picture.palette, 768);
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
      const uint8_t* c = &shownPalette[i * 3];
      colours[i] = 0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
    }
    for (size_t i = 0; i < count; ++i) rgba[i] = colours[picture.indices[i]];
  } else {
    shownRgb.assign(picture.rgb, picture.rgb + count);
    for (size_t i = 0; i < count; ++i) {
      uint32_t c = picture.rgb[i];
      rgba[i] = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    }
  }
  std::snprintf(shownHash, sizeof shownHash, "%016llx",
                (unsigned long long)virtual_clock::PictureHash(picture));
  pictureWaiting = true;
  return true;
}

bool paused = false;
// Held past the end of the run: the frame the page is told is on view.
uint64_t heldFrame = viewer::kNoFrame;

// Tells the page what is on view (the real clock's runs).
void ReportNow() {
  if (settings.virtualClock) return;
  uint64_t frame = heldFrame != viewer::kNoFrame ? heldFrame : viewer::FrameOnView();
  std::string chapter = viewer::ChapterAt(frame);
  char json[256];
  std::snprintf(json, sizeof json,
                "{\"frame\":%llu,\"chapter\":\"%s\",\"picture\":\"%s\",\"paused\":%s}",
                (unsigned long long)frame, chapter.c_str(), shownHash, paused ? "true" : "false");
  PageNow(json);
}

// Puts the picture taken last on the canvas; true when there was one.
bool ShowPicture() {
  if (!pictureWaiting) return false;
  pictureWaiting = false;
  PageShow(reinterpret_cast<const uint8_t*>(rgba.data()), shownWidth, shownHeight, shownHash);
  ReportNow();
  return true;
}

// ---- The real clock -------------------------------------------------------------

double dueMs = 0;       // when the last boundary was due
uint64_t boundary = 0;  // the last boundary reached
SoundPacer pacer;       // the frame period's scale, from the sound heard
uint64_t keysDelivered = 0;

struct Statistics {
  uint64_t boundaries = 0;  // boundaries reached
  uint64_t missed = 0;      // boundaries that passed while the intro or the browser was busy
  uint64_t presents = 0;    // boundaries that showed a new picture
  double lateSumMs = 0, lateMaxMs = 0;  // how long after its boundary a picture went up
} stats;

// The sound: a queue in the page, fed ahead of what is heard. Sample n of the
// mixer plays at frame n - queueBase of the queue's clock; samples whose time
// passed while the browser was busy are mixed and dropped, so the music keeps
// to the clock as it would on a sound card. While the page's sound does not
// run, the frame's samples are mixed at its boundary and count as heard at
// once, so the music moves on all the same.
bool queueRunning = false;
uint64_t queueBase = 0;  // ModuleRendered() when the queue started
uint64_t lastHeard = 0;
uint64_t sampleRemainder = 0;  // in 1/70086 of a sample frame, times 1000
std::vector<int16_t> sound;

double Period() {
  return kFrameMs * pacer.Scale();
}

// The last samples mixed, so that a pause can go on from the sample at which
// it stopped: sample frame n at (n % kRecentFrames).
constexpr uint32_t kRecentFrames = 32768;  // more than the lead at any rate
std::vector<int16_t> recent(2 * kRecentFrames);
uint64_t resumeFrom = 0;  // the sample a new queue starts with (the one after the last heard)

void Render(uint32_t count) {
  sound.resize(size_t(count) * 2);
  uint64_t first = ModuleRendered();
  ModuleRender(sound.data(), count);
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = size_t((first + i) % kRecentFrames) * 2;
    recent[at] = sound[2 * size_t(i)];
    recent[at + 1] = sound[2 * size_t(i) + 1];
  }
}

// Mixes `count` sample frames that nobody hears.
void Drop(uint64_t count) {
  constexpr uint32_t kPiece = 4096;
  for (; count > kPiece; count -= kPiece) Render(kPiece);
  Render(uint32_t(count));
}

// At a boundary, `passed` boundaries after the one before.
void FollowSound(uint32_t passed) {
  uint32_t rate = ModuleMixRate();
  if (rate == 0) rate = kIntroRate;
  double queueHeard = soundOn ? PageAudioHeard(int(rate)) : -1;
  if (queueHeard < 0) {
    queueRunning = false;
    pacer.Rebase();
    sampleRemainder += uint64_t(rate) * 1000 * passed;
    uint32_t count = uint32_t(sampleRemainder / 70086);
    sampleRemainder %= 70086;
    Render(count);
    lastHeard = ModuleRendered();
    ModuleHeard(lastHeard);
    return;
  }
  if (!queueRunning) {
    queueRunning = true;
    pacer.Rebase();
    PageAudioRestart();
    // A queue after a pause or a move begins with the samples mixed and not
    // heard before it.
    uint64_t rendered = ModuleRendered();
    queueBase = rendered;
    if (resumeFrom < rendered && rendered - resumeFrom < kRecentFrames) {
      queueBase = resumeFrom;
      std::vector<int16_t> again;
      for (uint64_t n = resumeFrom; n < rendered; ++n) {
        size_t at = size_t(n % kRecentFrames) * 2;
        again.push_back(recent[at]);
        again.push_back(recent[at + 1]);
      }
      PageAudioPush(again.data(), int(rendered - resumeFrom), 0);
    }
    resumeFrom = rendered;
    queueHeard = 0;
  }
  uint64_t heard = queueBase + uint64_t(queueHeard);
  if (heard < lastHeard) heard = lastHeard;
  uint64_t rendered = ModuleRendered();
  if (heard > rendered) {
    Drop(heard - rendered);
    rendered = heard;
  }
  // Topped up to the lead once a third of it has been played.
  uint64_t want = heard + uint64_t(kLeadSeconds * rate);
  if (rendered + uint64_t(kLeadSeconds * rate / 3) < want) {
    uint32_t count = uint32_t(want - rendered);
    Render(count);
    PageAudioPush(sound.data(), int(count), double(rendered - queueBase));
  }
  // What had been heard when the boundary was due, for the pacer.
  if (heard > queueBase) {
    double late = (emscripten_get_now() - dueMs) * rate / 1000.0;
    pacer.Follow(boundary, int64_t(dueMs * 1e6), double(queueBase) + queueHeard - late, rate);
  }
  lastHeard = heard;
  ModuleHeard(heard);
}

// The page sends USB HID usages, as SDL does; the intro gets the PC's scan code.
void DeliverKeys() {
  while (int usage = PageTakeKey()) {
    uint8_t scanCode = PcScanCodeOfUsage(uint16_t(usage));
    if (scanCode == 0) continue;
    ++keysDelivered;
    PlatformKeyPressed(scanCode);
    viewer::KeyReachedIntro();
  }
}

void ReportStatistics() {
  char json[640];
  double lateMean = stats.presents ? stats.lateSumMs / double(stats.presents) : 0;
  const SoundDrift& drift = pacer.Drift();
  std::snprintf(json, sizeof json,
                "{\"boundaries\": %llu, \"missed\": %llu, \"presents\": %llu, "
                "\"lateMeanMs\": %.3f, \"lateMaxMs\": %.3f, \"driftBoundaries\": %llu, "
                "\"driftLastMs\": %.3f, \"driftMaxMs\": %.3f, \"leastScale\": %.6f, "
                "\"mostScale\": %.6f, \"deviceRateShare\": %.6f}",
                (unsigned long long)stats.boundaries, (unsigned long long)stats.missed,
                (unsigned long long)stats.presents, lateMean, stats.lateMaxMs,
                (unsigned long long)drift.boundaries, drift.lastMs, drift.maxMs, drift.leastScale,
                drift.mostScale, drift.deviceRateShare);
  PageStatistics(json);
}

void SetPaused(bool pause) {
  if (pause == paused) return;
  paused = pause;
  if (paused) {
    // The sound stops at once; it goes on from the sample after the last heard.
    resumeFrom = lastHeard;
    queueRunning = false;
    pacer.Rebase();
    if (soundOn) PageAudioRestart();
  } else {
    // The clock goes on from now.
    dueMs = emscripten_get_now();
  }
  ReportNow();
}

// The page's commands, taken at each boundary and while paused; a move ends
// the run in progress (viewer/replay.h).
void TakeCommands() {
  for (;;) {
    char text[64];
    PageTakeCommand(text, sizeof text);
    std::string_view command(text);
    if (command.empty()) return;
    if (command == "pause") {
      SetPaused(true);
    } else if (command == "resume") {
      SetPaused(false);
    } else if (command == "toggle-pause") {
      SetPaused(!paused);
    } else if (command == "restart") {
      viewer::RestartRun();
    } else if (command.rfind("seek ", 0) == 0) {
      uint64_t frame = 0;
      std::string_view number = command.substr(5);
      std::from_chars(number.data(), number.data() + number.size(), frame);
      viewer::SeekTo(frame);
    } else if (command == "chapter -1") {
      viewer::PreviousChapter();
    } else if (command == "chapter 1") {
      viewer::NextChapter();
    }
  }
}

void WhilePaused() {
  while (paused) {
    emscripten_sleep(10);
    TakeCommands();
    while (PageTakeKey()) {
    }  // a paused machine takes no keys
  }
}

bool pauseAtStart = false;
bool started = false;

// The replay has closed the frame asked for: it goes on view and the real
// clock takes over, the sound from the sample after it.
void HandOver() {
  TakePicture(vga::ComposePicture());
  ShowPicture();
  boundary = 0;
  dueMs = emscripten_get_now();
  lastHeard = resumeFrom = ModuleRendered();
  ModuleHeard(lastHeard);
  queueRunning = false;
  pacer.Rebase();
}

void Started() {
  if (started) return;
  started = true;
  if (pauseAtStart) SetPaused(true);
}

uint32_t RealBoundary() {
  if (viewer::Replaying()) {
    if (viewer::ReplayBoundary()) {
      HandOver();
      Started();
    }
    return 1;
  }
  WhilePaused();
  // The picture is taken before the wait and goes up at the boundary.
  TakePicture(vga::ComposePicture());
  const double period = Period();
  double next = dueMs + period;
  double now = emscripten_get_now();
  uint32_t passed = 1;
  if (now < next) {
    // The browser's timers take whole milliseconds and never fire early.
    emscripten_sleep(unsigned(std::ceil(next - now)));
    now = emscripten_get_now();
  }
  if (now >= next + period) {
    passed = uint32_t(1 + (now - next) / period);
    stats.missed += passed - 1;
  }
  boundary += passed;
  dueMs = next + double(passed - 1) * period;
  ++stats.boundaries;
  // The frame counts before the picture goes up, so that what the page is
  // told is on view is the frame that has just closed.
  viewer::BoundaryPassed();
  if (ShowPicture()) {
    double late = emscripten_get_now() - dueMs;
    ++stats.presents;
    stats.lateSumMs += late;
    if (late > stats.lateMaxMs) stats.lateMaxMs = late;
  }
  FollowSound(passed);
  DeliverKeys();
  Started();
  TakeCommands();
  if (stats.boundaries % 70 == 0) ReportStatistics();
  return passed;
}

// ---- The virtual clock ----------------------------------------------------------

char* hashesText = nullptr;
size_t hashesLength = 0;
std::FILE* hashes = nullptr;
double lastYieldMs = 0;

uint32_t VirtualBoundary() {
  virtual_clock::Frame frame = virtual_clock::CloseFrame(false, false);
  double now = emscripten_get_now();
  if (now - lastYieldMs >= kYieldMs) {
    if (frame.picture && TakePicture(*frame.picture)) ShowPicture();
    emscripten_sleep(0);
    lastYieldMs = emscripten_get_now();
  }
  return 1;
}

}  // namespace

void WebBackendStart(const WebSettings& chosen, const std::string& refused) {
  settings = chosen;
  SetAssetSource(kAssets);
  SetModuleRenderSettings(settings.sound);
  SetPace(settings.pace);
  if (settings.virtualClock) {
    hashes = open_memstream(&hashesText, &hashesLength);
    virtual_clock::Start(settings.rules, hashes);
  } else {
    soundOn = settings.rules.sound && PageAudioAvailable();
    pauseAtStart = settings.paused;
    std::string notice = refused;
    if (!soundOn) {
      if (!notice.empty()) notice += "\n";
      notice += "Without sound the opening waits for a key: press one or tap the picture.";
    }
    if (!notice.empty()) PageNotice(notice.c_str());
  }
  lastYieldMs = dueMs = emscripten_get_now();
}

namespace {

bool chaptersSent = false;

// Once the survey has run: the default run's chapters for the page's seek bar.
void SendChapters() {
  if (chaptersSent || !viewer::DefaultRunKnown()) return;
  chaptersSent = true;
  std::string json =
      "{\"total\":" + std::to_string(viewer::DefaultFrameCount()) + ",\"chapters\":[";
  bool first = true;
  for (const viewer::Chapter& c : viewer::DefaultChapters()) {
    json += std::string(first ? "" : ",") + "{\"chapter\":\"" + c.name +
            "\",\"frame\":" + std::to_string(c.frame) + "}";
    first = false;
  }
  json += "]}";
  PageChapters(json.c_str());
}

// Each run of the viewer starts with the page's sound queue empty. A survey
// says so while it runs: nothing is on view until it ends.
void BeforeRun() {
  SendChapters();
  PageLine(viewer::CurrentPlan().survey ? "Finding the chapters of these files…" : "");
  heldFrame = viewer::kNoFrame;
  if (soundOn) PageAudioRestart();
  queueRunning = false;
  pacer.Rebase();
  resumeFrom = lastHeard = 0;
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

}  // namespace

void WebBackendPlay() {
  if (settings.virtualClock) RunIntro();
  // The default run's chapters, where the page has not brought them, come
  // from a survey of it first; then the run opens where it was asked to, or
  // at its start.
  viewer::RunPlan plan;
  plan.survey = !ReadDefaultRun();
  plan.sound = soundOn;
  if (settings.start) {
    plan.keys = viewer::DefaultKeys();
    if (settings.moment.chapter.empty())
      plan.replayTo = settings.moment.frame;
    else
      plan.chapterName = settings.moment.chapter;
  }
  viewer::Play(plan, BeforeRun);
}

uint32_t BackendBoundary() {
  return settings.virtualClock ? VirtualBoundary() : RealBoundary();
}

void BackendWaitKey() {
  if (settings.virtualClock) {
    virtual_clock::WaitKey();
    return;
  }
  viewer::WaitKeyThroughBoundaries();
}

bool BackendHasSound() {
  return settings.virtualClock ? settings.rules.sound : soundOn;
}

void BackendChapter(const char* name) {
  if (settings.virtualClock)
    virtual_clock::Chapter(name);
  else
    viewer::ChapterMarked(name);
}

namespace {

std::string TimeOfFrame(uint64_t frame) {
  uint64_t tenths = frame * 10000 / 70086;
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
  heldFrame = asked < last ? asked : last;
  if (heldFrame < exitFrame) heldFrame = exitFrame;
  HandOver();
  PageAudioStop();
  PageLine(("The run ends at " + TimeOfFrame(exitFrame) + ": this is its final screen.").c_str());
  paused = true;
  ReportNow();
  while (paused) {
    emscripten_sleep(10);
    TakeCommands();
    while (PageTakeKey()) {
    }
  }
}

}  // namespace

void BackendExit(int code) {
  if (!settings.virtualClock && viewer::Replaying()) {
    uint64_t asked = viewer::CurrentPlan().replayTo;
    viewer::ReplayExit();  // the run ended before the frame asked for
    HoldFinalScreen(asked);
  }
  if (settings.virtualClock) {
    virtual_clock::HoldFinalScreen(false, false, nullptr);
    std::fclose(hashes);  // the text is complete in hashesText
  } else {
    PageAudioStop();
    ReportStatistics();
  }
  // The final screen stays on the canvas.
  TakePicture(vga::ComposePicture());
  ShowPicture();
  ReleaseModulePlayer();  // nothing mixes any more
  std::fflush(stdout);
  PageEnded(code, hashesText, int(hashesLength));
  std::exit(code);
}
