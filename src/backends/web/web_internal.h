// Pieces of the browser backend shared between its files: the page's calls
// (defined in web_backend.cpp through Module.page) and the two clocks.
#pragma once

#include <cstdint>
#include <string>

#include "backends/web/web_backend.h"
#include "viewer/realtime.h"

extern "C" {
// Shows a width x height RGBA picture; `hash` is its hash in the frame list (hex).
// The page reads the pixels in place, during the call.
void PageShow(const uint8_t* rgba, int width, int height, const char* hash);
// The next key pressed on the page (its USB HID usage), 0 when none is waiting.
int PageTakeKey();
// True when the browser can play sound.
int PageAudioAvailable();
// The frame of the queue's clock (frames put out since the last
// PageAudioRestart) at the speaker now, or -1 while the page's sound does not run.
double PageAudioHeard(int rate);
// Starts a new queue: whatever the old one held is dropped.
void PageAudioRestart();
// `count` interleaved stereo 16-bit sample frames to play from frame `start`
// of the queue's clock on.
void PageAudioPush(const int16_t* samples, int count, double start);
void PageAudioStop();
// The real clock's figures so far, as JSON.
void PageStatistics(const char* json);
// A line beside the picture ("" clears it).
void PageNotice(const char* text);
// The frame on view, its chapter, its picture's hash and whether the run is paused, as JSON.
void PageNow(const char* json);
// The default run's chapters and frame count, as JSON.
void PageChapters(const char* json);
// A line of the viewer's beside the picture: a survey running, a link past
// the end ("" clears it).
void PageLine(const char* text);
// The page's next command as "KIND" or "KIND NUMBER" into `out` (at most
// `size` bytes), or "" when none is waiting.
void PageTakeCommand(char* out, int size);
// The run is over: its exit code and, on the virtual clock, the frame list.
void PageEnded(int code, const char* hashes, int length);
}

// Puts a picture on the canvas with its hash in the frame list as 16 hex
// digits into `hash`.
void ShowOnCanvas(const realtime::PictureCache& picture, const vga::Picture& composed,
                  char (&hash)[17]);

// The two clocks the page can choose from, each with its start, its play and
// the backend's entry points on it. The entry points call them directly: the
// program may suspend at a boundary only through direct calls.

// A boundary 1 / 70.086 s after the one before by the page's clock, paced to
// the sound heard (web_realtime.cpp).
namespace page_real_clock {
void Start(const WebSettings& settings, const std::string& refused);
[[noreturn]] void Play();
uint32_t Boundary();
void WaitKey();
bool HasSound();
void Chapter(const char* name);
[[noreturn]] void Exit(int code);
}  // namespace page_real_clock

// The headless rules and frame hashes, as fast as the browser allows (web_virtual.cpp).
namespace page_virtual_clock {
void Start(const WebSettings& settings, const std::string& refused);
[[noreturn]] void Play();
uint32_t Boundary();
void WaitKey();
bool HasSound();
void Chapter(const char* name);
[[noreturn]] void Exit(int code);
}  // namespace page_virtual_clock
