// The module player: the sound card report, loading and playing one
// ProTracker-layout module. libopenmpt does the mixing, resampling and
// effects; this file checks the file's layout itself, keeps the states empty,
// loaded and playing, applies the master volume and reports the position that
// is being heard.
//
// Position heard: the mixer only knows the position of the last sample it
// rendered, and a real-time backend hears that sample later. So the music is
// rendered in short chunks, and each change of position is kept with the
// index of its chunk's last sample, the one the position belongs to (a row is
// thus never reported before it has started). ModuleQuery answers with the
// position at the last sample the backend reported heard (ModuleHeard). A
// chunk never runs past the end of a ModuleRender call, so a backend that
// hears everything it rendered gets the exact position at its last sample.
//
// Mixing ahead (ModuleRenderAhead, for a backend on a virtual clock): a thread
// of the player's own mixes the frames the backend will ask for next while the
// intro works, in the same chunks ModuleRender would mix them in, and keeps the
// position after each chunk. Taking a frame then only copies its chunks,
// applies the master volume of that moment and records their positions, so
// samples and positions are those ModuleRender gives. How far ahead it mixes is
// set by the backend's calls alone, never by the thread's timing, so the output
// is the same on one core or many. Stopping keeps what was mixed ahead: it is
// the continuation a restart plays first.
//
// Thread safety: one mutex guards the player's state; ModuleRender may run on
// an audio thread while the intro calls the other operations. The mixing-ahead
// thread has a mutex of its own and is the only one to touch the module while
// it has work (loading and freeing wait until it has none).
#include "pc/module_player.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "pc/backend.h"
#include "pc/files.h"
#include "pc/module_layout.h"
#include "pc/services.h"

namespace {

constexpr uint32_t kChunkFrames = 32;   // about 1.5 ms at 22 kHz
constexpr size_t kWakeRequests = 64;    // frames asked for before the mixing-ahead thread wakes
constexpr uint32_t kMarkCount = 1024;   // position changes kept (many seconds of rows)
constexpr uint32_t kLoadExtra = 65536;  // extra bytes of a packed module's block
constexpr uint32_t kLowestRate = 8000;  // the mixer's range of rates
constexpr uint32_t kHighestRate = 192000;
constexpr uint8_t kFullVolume = 64;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;  // a browser build without threads mixes ahead in the caller
#else
constexpr bool kThreads = true;
#endif

// The card presented for a working audio output.
constexpr const char* kCardReport =
    "    \xFE Sound Blaster 16 detected at 220h with IRQ 05 on DMA 1\r\n$";
constexpr const char* kNoCardReport = "    \xFE No sound card detected\r\n$";

struct Mark {
  uint64_t sample;  // the last sample of the chunk after which the position was read
  uint16_t order, pattern, row;
};

// One chunk mixed ahead: its samples before the master volume and the
// position after it.
struct AheadChunk {
  uint32_t frames;  // sample frames asked for
  uint32_t mixed;   // of those, mixed by the module (the rest is silence)
  bool failed;      // the mixer failed: the music ends here
  uint16_t order, pattern, row;
  int16_t samples[2 * kChunkFrames];
};

// The mixing-ahead thread and its queues (guarded by `lock`).
struct Ahead {
  std::mutex lock;
  std::condition_variable wake;  // a request came, or the thread is to end
  std::condition_variable mixedOne;
  std::thread thread;
  std::deque<uint32_t> requests;  // sample frames of each frame still to mix, in order
  std::deque<AheadChunk> chunks;  // mixed and not yet taken
  bool busy = false;              // a request is being mixed
  bool quit = false;
  bool noThread = false;  // the system gave no thread: mixing happens in the caller
  // The backend's side: frames asked for whose taking has not begun, and the
  // sample frames asked for and not yet taken.
  uint32_t framesPlanned = 0;
  uint64_t samplesAhead = 0;
};

// libopenmpt's module as the player's mixer.
class OpenmptMixer : public ModuleMixer {
 public:
  explicit OpenmptMixer(openmpt::module* module) : module(module) {}
  ~OpenmptMixer() override { delete module; }
  uint32_t Mix(uint32_t rate, uint32_t count, int16_t* out) override {
    return uint32_t(module->read_interleaved_stereo(int32_t(rate), count, out));
  }
  MixerPosition Position() override {
    return {uint16_t(module->get_current_order()), uint16_t(module->get_current_pattern()),
            uint16_t(module->get_current_row() + 1)};
  }

 private:
  openmpt::module* module;
};

struct Player {
  std::mutex lock;
  ModuleMixer* module = nullptr;
  uint32_t rate = 0;
  uint16_t channels = 0;
  bool playing = false;
  uint8_t volume = kFullVolume;
  uint64_t rendered = 0;  // sample frames handed out by ModuleRender so far
  uint64_t heard = 0;     // the backend's count of those it has played
  Mark marks[kMarkCount];
  uint32_t markTotal = 0;             // marks pushed since loading (the newest at markTotal - 1)
  std::atomic<int> cardOverride{-1};  // -1: ask the backend
  ModuleRenderSettings settings;
  Ahead ahead;
};

// Not a static object: an audio thread may still render while the program
// exits, so only a backend whose audio has stopped releases it
// (ReleaseModulePlayer).
Player*& PlayerPointer() {
  static Player* player = new Player;
  return player;
}

Player& ThePlayer() {
  return *PlayerPointer();
}

bool CardPresent() {
  Player& p = ThePlayer();
  int chosen = p.cardOverride;
  return chosen >= 0 ? chosen == 1 : BackendHasSound();
}

void PushMark(Player& p, uint64_t sample, uint16_t order, uint16_t pattern, uint16_t row) {
  if (p.markTotal > 0) {
    const Mark& last = p.marks[(p.markTotal - 1) % kMarkCount];
    if (last.order == order && last.pattern == pattern && last.row == row) return;
  }
  p.marks[p.markTotal % kMarkCount] = {sample, order, pattern, row};
  ++p.markTotal;
}

// The position of the chunk just rendered: the row counter is r + 1 once row r
// has started.
void MarkPosition(Player& p, uint64_t lastSample) {
  const MixerPosition at = p.module->Position();
  PushMark(p, lastSample, at.order, at.pattern, at.row);
}

// The mark that holds at `sample`; the oldest kept one for anything earlier.
const Mark& MarkAt(const Player& p, uint64_t sample) {
  uint32_t kept = p.markTotal < kMarkCount ? p.markTotal : kMarkCount;
  uint32_t index = p.markTotal - 1;
  for (uint32_t i = 0; i + 1 < kept; ++i, --index)
    if (p.marks[index % kMarkCount].sample <= sample) break;
  return p.marks[index % kMarkCount];
}

// Drops the requests not yet begun and what was mixed ahead, once the
// thread has finished the chunk it is mixing.
void CancelAhead(Ahead& a) {
  std::unique_lock guard(a.lock);
  a.requests.clear();
  a.mixedOne.wait(guard, [&] { return !a.busy; });
  a.chunks.clear();
  a.framesPlanned = 0;
  a.samplesAhead = 0;
}

// Mixes one request in chunks of at most kChunkFrames, as ModuleRender does
// for one call, into `mixed`.
void MixRequest(const Player& p, uint32_t count, std::vector<AheadChunk>* mixed) {
  mixed->clear();
  for (uint32_t left = count; left > 0;) {
    AheadChunk& c = mixed->emplace_back();
    c.frames = left < kChunkFrames ? left : kChunkFrames;
    c.mixed = 0;
    c.failed = false;
    try {
      c.mixed = p.module->Mix(p.rate, c.frames, c.samples);
      const MixerPosition at = p.module->Position();
      c.order = at.order;
      c.pattern = at.pattern;
      c.row = at.row;
    } catch (const std::exception&) {
      c.failed = true;
      c.mixed = 0;
    }
    left -= c.frames;
  }
}

// The mixing-ahead thread: mixes the requests in order and hands each one's
// chunks over together. Runs until ReleaseModulePlayer ends it.
void MixAhead(Player* p) {
  Ahead& a = p->ahead;
  std::unique_lock guard(a.lock);
  std::vector<AheadChunk> mixed;
  for (;;) {
    a.wake.wait(guard, [&] { return a.quit || !a.requests.empty(); });
    if (a.quit) return;
    uint32_t count = a.requests.front();
    a.requests.pop_front();
    a.busy = true;
    guard.unlock();
    // Loading and freeing wait for this thread to be idle, so the module
    // and the rate stay as they were when the request came.
    MixRequest(*p, count, &mixed);
    guard.lock();
    a.chunks.insert(a.chunks.end(), mixed.begin(), mixed.end());
    a.busy = false;
    a.mixedOne.notify_all();
  }
}

void RequestAhead(Ahead& a, uint32_t count) {
  a.requests.push_back(count);
  a.samplesAhead += count;
}

// Releases the module under the lock; the caller deletes what it returns.
ModuleMixer* DetachModule(Player& p) {
  CancelAhead(p.ahead);
  ModuleMixer* old = p.module;
  p.module = nullptr;
  p.playing = false;
  p.rate = 0;
  p.channels = 0;
  p.markTotal = 0;
  return old;
}

// libopenmpt's own messages about odd files go nowhere.
std::ostream& SilentLog() {
  static std::ostream silent(nullptr);
  return silent;
}

// True when libopenmpt read the file in the layout the player checked: a
// 31-sample module, or a 15-sample one (Soundtracker) without a signature.
bool SameLayout(const openmpt::module& module, const ModuleLayout& layout) {
  if (module.get_num_channels() != layout.channels) return false;
  std::string type = module.get_metadata("type");
  if (layout.sampleCount == 15) return type == "stk" || type == "m15";
  return type == "mod";
}

}  // namespace

void SetModuleRenderSettings(const ModuleRenderSettings& settings) {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  p.settings = settings;
}

void SetSoundCardPresent(bool present) {
  ThePlayer().cardOverride = present ? 1 : 0;
}

void SoundDetect(uint8_t, bool report) {
  // One output, found or not: the selector's probing order has nothing to choose from.
  bool present = CardPresent();
  if (report) PrintText(present ? kCardReport : kNoCardReport);
}

bool ModuleLoadBytes(const uint8_t* data, uint32_t size, uint32_t rate, uint32_t flags) {
  ModuleFree();
  ModuleRenderSettings chosen;
  {
    Player& p = ThePlayer();
    std::lock_guard guard(p.lock);
    chosen = p.settings;
  }
  if (chosen.mixRate) rate = chosen.mixRate;
  if (rate < kLowestRate || rate > kHighestRate) return false;
  ModuleLayout layout;
  if (!data || !ReadModuleLayout(data, size, (flags & kModuleAssume15) != 0, &layout)) return false;

  openmpt::module* module = nullptr;
  try {
    // No dither: the same module renders the same samples every run.
    std::map<std::string, std::string> ctls{{"dither", "0"}};
    module = new openmpt::module(data, data + size, SilentLog(), ctls);
    if (!SameLayout(*module, layout) || module->get_num_orders() < 1) {
      delete module;
      return false;
    }
    module->set_repeat_count(-1);  // after the last position the song starts again
    module->set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, chosen.separation);
    if (chosen.interpolation)
      module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH,
                               chosen.interpolation);
  } catch (const std::exception&) {
    delete module;
    return false;
  }

  ModuleLoadMixer(new OpenmptMixer(module), rate, layout.channels,
                  uint16_t(module->get_order_pattern(0)));
  return true;
}

void ModuleLoadMixer(ModuleMixer* mixer, uint32_t rate, uint16_t channels, uint16_t firstPattern) {
  ModuleFree();
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  p.module = mixer;
  p.rate = rate;
  p.channels = channels;
  p.playing = false;
  p.markTotal = 0;
  PushMark(p, p.rendered, 0, firstPattern, 0);  // 0 after loading: no row has started
}

bool ModuleLoad(const char* name, uint32_t rate, uint32_t flags) {
  if (!CardPresent()) return true;  // nothing to play on: succeed without loading
  uint32_t size = 0;
  uint8_t* data;
  if (flags & kModuleViaLoadFile) {
    data = LoadFileWithExtra(name, &size, kLoadExtra);  // a missing file ends the program here
  } else {
    data = LoadSeparateFile(name, &size, kLoadExtra);
    if (!data) return false;
  }
  return ModuleLoadBytes(data, size, rate, flags);
}

void ModuleStart() {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  if (p.module) p.playing = true;
}

void ModuleStop() {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  p.playing = false;
}

void ModuleFree() {
  Player& p = ThePlayer();
  ModuleMixer* old;
  {
    std::lock_guard guard(p.lock);
    old = DetachModule(p);
  }
  delete old;
}

void ModuleVolume(uint8_t volume) {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  p.volume = volume < kFullVolume ? volume : kFullVolume;
}

ModulePosition ModuleQuery() {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  if (!p.module || p.markTotal == 0) return {0, 0, 0, p.volume};
  // The position at the last sample heard; before any, the oldest kept.
  const Mark& mark = MarkAt(p, p.heard > 0 ? p.heard - 1 : 0);
  return {mark.order, mark.pattern, mark.row, p.volume};
}

uint32_t ModuleRateFor(uint32_t asked) {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  return p.settings.mixRate ? p.settings.mixRate : asked;
}

uint32_t ModuleMixRate() {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  return p.rate;
}

uint16_t ModuleChannels() {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  return p.channels;
}

uint64_t ModuleRendered() {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  return p.rendered;
}

// Takes up to `count` sample frames of what was mixed ahead into `out`, with
// the master volume of this moment and their positions; with `wait`, waits
// for the thread where it has not mixed them yet. Returns the frames taken.
static uint32_t TakeAhead(Player& p, std::unique_lock<std::mutex>& aheadGuard, int16_t* out,
                          uint32_t count, bool wait) {
  Ahead& a = p.ahead;
  uint32_t left = count;
  while (left > 0 && p.playing) {
    if (a.chunks.empty()) {
      if (!wait) break;
      a.wake.notify_one();
      a.mixedOne.wait(aheadGuard, [&] { return !a.chunks.empty(); });
    }
    AheadChunk& c = a.chunks.front();
    if (c.failed) p.playing = false;  // a mixer failure ends the music, not the program
    uint32_t frames = c.frames < left ? c.frames : left;
    uint32_t mixed = c.mixed < frames ? c.mixed : frames;
    // Master volume 0 to 64, linear, applied as the frame is taken.
    if (p.volume < kFullVolume) {
      for (uint32_t i = 0; i < 2 * mixed; ++i) out[i] = int16_t((c.samples[i] * p.volume) >> 6);
    } else {
      std::memcpy(out, c.samples, 2 * mixed * sizeof(int16_t));
    }
    for (uint32_t i = 2 * mixed; i < 2 * frames; ++i) out[i] = 0;
    if (frames == c.frames) {
      if (p.playing && mixed > 0) PushMark(p, p.rendered + mixed - 1, c.order, c.pattern, c.row);
      a.chunks.pop_front();
    } else {  // part of a chunk: its position holds only at the chunk's end
      std::memmove(c.samples, c.samples + 2 * frames, 2 * (c.frames - frames) * sizeof(int16_t));
      c.frames -= frames;
      c.mixed -= mixed;
    }
    a.samplesAhead -= frames < a.samplesAhead ? frames : a.samplesAhead;
    p.rendered += frames;
    out += 2 * frames;
    left -= frames;
  }
  return count - left;
}

void ModuleRender(int16_t* out, uint32_t count) {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  Ahead& a = p.ahead;
  if (!a.chunks.empty() || a.framesPlanned > 0) {
    // After a replay on the virtual clock: what was mixed ahead is what
    // plays next; the frames planned and not yet mixed are not wanted.
    std::unique_lock aheadGuard(a.lock);
    a.requests.clear();
    a.mixedOne.wait(aheadGuard, [&] { return !a.busy; });
    a.framesPlanned = 0;
    uint32_t taken = TakeAhead(p, aheadGuard, out, count, false);
    out += 2 * taken;
    count -= taken;
    a.samplesAhead = 0;
    for (const AheadChunk& c : a.chunks) a.samplesAhead += c.frames;
  }
  while (count > 0) {
    uint32_t frames = count < kChunkFrames ? count : kChunkFrames;
    uint32_t mixed = 0;
    if (p.playing && p.module) {
      try {
        mixed = p.module->Mix(p.rate, frames, out);
      } catch (const std::exception&) {
        p.playing = false;  // a mixer failure ends the music, not the program
      }
      if (p.playing && mixed > 0) MarkPosition(p, p.rendered + mixed - 1);
      // Master volume 0 to 64, linear, applied to every sample at once.
      if (p.volume < kFullVolume)
        for (uint32_t i = 0; i < 2 * mixed; ++i) out[i] = int16_t((out[i] * p.volume) >> 6);
    }
    for (uint32_t i = 2 * mixed; i < 2 * frames; ++i) out[i] = 0;
    p.rendered += frames;
    out += 2 * frames;
    count -= frames;
  }
}

void ModuleRenderAhead(int16_t* out, uint32_t count, const uint32_t* upcoming,
                       uint32_t upcomingCount) {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  if (!p.playing || !p.module) {  // silence; what was mixed ahead waits for a restart
    for (uint32_t i = 0; i < 2 * count; ++i) out[i] = 0;
    p.rendered += count;
    return;
  }
  Ahead& a = p.ahead;
  std::unique_lock aheadGuard(a.lock);
  if (!kThreads) a.noThread = true;
  if (!a.thread.joinable() && !a.noThread) {
    try {
      a.thread = std::thread(MixAhead, &p);
    } catch (const std::system_error&) {
      a.noThread = true;  // no threads here: the caller mixes its requests itself
    }
  }
  if (a.framesPlanned == 0) {
    RequestAhead(a, count);
    a.framesPlanned = 1;
  }
  for (; a.framesPlanned < 1 + upcomingCount; ++a.framesPlanned) {
    RequestAhead(a, upcoming[a.framesPlanned - 1]);
  }
  // A restart may ask for more than the frames planned before the stop held.
  if (a.samplesAhead < count) RequestAhead(a, uint32_t(count - a.samplesAhead));
  // The thread is woken for a batch of frames, not for each: a wake-up per
  // frame costs more than mixing the frame. It is woken at once when this
  // call would otherwise wait for it.
  if (a.requests.size() >= kWakeRequests) a.wake.notify_one();
  --a.framesPlanned;
  if (a.noThread) {
    std::vector<AheadChunk> mixed;
    for (; !a.requests.empty(); a.requests.pop_front()) {
      MixRequest(p, a.requests.front(), &mixed);
      a.chunks.insert(a.chunks.end(), mixed.begin(), mixed.end());
    }
  }

  uint32_t left = count - TakeAhead(p, aheadGuard, out, count, true);
  out += 2 * (count - left);
  for (uint32_t i = 0; i < 2 * left; ++i) out[i] = 0;
  p.rendered += left;
}

void ModuleHeard(uint64_t sampleFrames) {
  Player& p = ThePlayer();
  std::lock_guard guard(p.lock);
  p.heard = sampleFrames;
}

void ResetModulePlayer() {
  Player& p = ThePlayer();
  ModuleMixer* old;
  {
    std::lock_guard guard(p.lock);
    old = DetachModule(p);
    p.volume = kFullVolume;
    p.rendered = 0;
    p.heard = 0;
  }
  delete old;
}

void ReleaseModulePlayer() {
  Player*& p = PlayerPointer();
  if (!p) return;
  delete DetachModule(*p);
  if (p->ahead.thread.joinable()) {
    {
      std::lock_guard guard(p->ahead.lock);
      p->ahead.quit = true;
    }
    p->ahead.wake.notify_one();
    p->ahead.thread.join();
  }
  delete p;
  p = nullptr;
}
