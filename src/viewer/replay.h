// The viewer's runs: the intro started afresh within the process, replayed on
// the virtual clock (sound mixed, nothing shown) to the frame asked for with
// the key presses of the run so far, then handed to the backend's own clock.
// Plain code shared by the window, the page and the tests; a backend asks it
// at each boundary whether the run is still replaying.
//
// Frames are counted as the virtual clock counts them: frame n closes at the
// n-th boundary from 0, and a key "at frame n" reaches the intro at the
// boundary that closes frame n. A move to frame N closes frames 0 to N on the
// virtual clock, so frame N's picture is the one on view when the backend
// takes over, and its samples are the last mixed: picture and sound are bit
// for bit those of an uninterrupted run with the same keys.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/run_constants.h"
#include "viewer/virtual_clock.h"

namespace viewer {

constexpr uint64_t kNoFrame = UINT64_MAX;
// The frames of the final screen that farhaven-render holds after the exit.
constexpr uint32_t kFinalScreenFrames = run::kHoldFrames;

struct Chapter {
  std::string name;
  uint64_t frame;  // its first frame: the frame in progress at its mark
};

// What a run does from its start.
struct RunPlan {
  std::vector<uint64_t> keys;        // frames at which a key reaches the intro, in order
  uint64_t replayTo = kNoFrame;      // the frame the replay closes last; kNoFrame: none
  uint64_t chapterAfter = kNoFrame;  // else: replay to the first chapter that starts after it
  bool survey = false;               // first the whole default run (with `sound`), for its chapters
  std::string chapterName;           // after a survey: replay to this chapter's first frame
  bool sound = true;                 // a sound card
  std::FILE* hashes = nullptr;       // the virtual clock's frame list (tests)
};

// Thrown by the viewer to leave a run; RunIntro's caller catches it and
// starts the next one (Play does).
struct Restart {};

// Runs the intro again and again, `first` first: each run starts from a
// clean state (intro, platform, virtual clock). `beforeRun` is the backend's
// own preparation of a run, called after that reset. Never returns: the
// program ends inside a run.
[[noreturn]] void Play(const RunPlan& first, void (*beforeRun)());

// Ends the run in progress and starts `next` (throws Restart).
[[noreturn]] void StartAgain(const RunPlan& next);

// True while the run closes frames on the virtual clock.
bool Replaying();

// The backend's boundary while Replaying(): closes the frame in progress on
// the virtual clock (what it held into `closed`, when given). True when that
// was the last frame of the replay: the backend shows the picture on view and
// takes over from the next boundary.
bool ReplayBoundary(virtual_clock::Frame* closed = nullptr);

// The backend's WaitKey in any mode: lets frames pass through
// BackendBoundary until a key reaches the intro.
void WaitKeyThroughBoundaries();

// The backend's exit while Replaying() (the run ended before the frame asked
// for): a survey starts its next plan here; otherwise the replay ends with the
// final screen on view and the backend goes on with its exit.
void ReplayExit();

// True when the run ended before the frame its replay was to close (a moment
// at or past the end): the final screen is on view.
bool EndedBeforeMoment();

// A boundary on the backend's own clock. The run's frames are counted as the
// virtual clock counts them, one for each boundary the intro waits through,
// also when a late window or page let several pass at once: so frame N names
// the same picture in this run and in its replay.
void BoundaryPassed();

// A key reached the intro at the boundary just passed (the backend's own
// clock): it joins the run's history.
void KeyReachedIntro();

// A chapter mark from the intro (BackendChapter).
void ChapterMarked(const char* name);

// The frame in progress (frames closed so far).
uint64_t Frame();
// The frame on view: the last closed.
uint64_t FrameOnView();

// The chapters of this run so far, and the one that frame `frame` belongs to
// ("" before the first mark).
const std::vector<Chapter>& RunChapters();
std::string ChapterAt(uint64_t frame);

// The keys of this run that reached the intro before frame `frame`.
std::vector<uint64_t> KeysBefore(uint64_t frame);

// Without a sound card the opening waits for a key. A replay that goes past
// the opening's start with no key for it in the history presses one at the
// opening's first frame, the first at which a key ends it: a moment is then
// the one of the run without sound with the opening as short as it can be.
// True while the frame on view is in the opening, waiting for a key.
bool OpeningWaitsForKey();
// True when this run's opening was ended by the key a replay pressed.
bool OpeningKeyPressedByReplay();

// The plan of the run in progress (its sound, its hashes), for the next.
const RunPlan& CurrentPlan();

// ---- Moves: each ends the run in progress and replays to its target -----------

[[noreturn]] void SeekTo(uint64_t frame);  // with the keys before it
[[noreturn]] void NextChapter();
[[noreturn]] void PreviousChapter();  // the start of the chapter on view, or the
                                      // one before within its first second
[[noreturn]] void RestartRun();       // frame 0, no keys

// ---- The default run: the menu's key after run::kMenuFrames, no other key ----

// Its keys (the menu's wait ends at the boundary that closes frame kMenuFrames - 1).
std::vector<uint64_t> DefaultKeys();

// Known once a survey has run (RunPlan::survey): its chapters and its frame
// count with the kHoldFrames frames of the held final screen, as farhaven-render counts.
// The survey is of the run this machine plays: without a sound card, the one
// with the opening's key at its first frame.
bool DefaultRunKnown();
// Makes it known without a survey, as one would find it (from the renderer's
// timeline of the same assets); a plan's chapterName is then found at its start.
void SetDefaultRun(const std::vector<Chapter>& chapters, uint64_t frameCount);
const std::vector<Chapter>& DefaultChapters();
uint64_t DefaultFrameCount();

}  // namespace viewer
