// The window's keys: which go to the intro and which are the window's own.
// The intro gets every key it always got; Pause and the Alt combinations
// (Alt+Enter, Alt+Left, Alt+Right, Alt+Home, Alt+L) are the window's and never
// reach it. Space and K pause too once the run is past its menu (at the menu
// every key is the intro's choice). An Alt press is held back until it is known whether a
// combination follows: a key other than those goes to the intro after the Alt, so neither is lost,
// and an Alt let go alone goes to the intro then. No SDL in here: the rules are tested on their
// own.
#pragma once

#include <cstdint>

enum class WindowKey { kOther, kAlt, kEnter, kPause, kLeft, kRight, kHome, kL, kSpace, kK };

// The key of a USB HID usage (keyboard page), the code both the window's
// scancodes and the page's key table give.
WindowKey WindowKeyOfUsage(int usage);

enum class WindowCommand {
  kNone,
  kFullscreen,       // Alt+Enter
  kPause,            // Pause (and Space, K past the menu): pauses and resumes
  kPreviousChapter,  // Alt+Left
  kNextChapter,      // Alt+Right
  kRestart,          // Alt+Home
  kNextLook,         // Alt+L: the next of the presenter's looks
};

struct WindowKeyEvent {
  bool down;    // pressed (else let go)
  bool repeat;  // the keyboard's own repeat of a key held down
  WindowKey key;
  uint8_t scanCode;  // its PC set-1 scan code, 0 for a key the PC did not have
  bool altHeld;      // an Alt key is down as this happens
};

// What one event gives: up to two scan codes for the intro, in order, and a
// command for the window.
struct WindowKeyOutcome {
  uint8_t toIntro[2] = {0, 0};
  int count = 0;
  WindowCommand command = WindowCommand::kNone;
};

class WindowKeys {
 public:
  WindowKeyOutcome Take(const WindowKeyEvent& event);
  // Forgets an Alt held back (the window lost the keyboard).
  void Reset() { heldAlt = 0; }
  // Whether Space and K are the window's pause keys (the run is past its menu).
  void SetPauseKeys(bool on) { pauseKeys = on; }

 private:
  uint8_t heldAlt = 0;  // an Alt press not yet given to the intro
  bool pauseKeys = false;
};
