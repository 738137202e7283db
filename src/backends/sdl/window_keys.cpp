// The window's keys (window_keys.h).
#include "backends/sdl/window_keys.h"

namespace {

WindowCommand AltCommand(WindowKey key) {
  switch (key) {
    case WindowKey::kEnter:
      return WindowCommand::kFullscreen;
    case WindowKey::kLeft:
      return WindowCommand::kPreviousChapter;
    case WindowKey::kRight:
      return WindowCommand::kNextChapter;
    case WindowKey::kHome:
      return WindowCommand::kRestart;
    case WindowKey::kL:
      return WindowCommand::kNextLook;
    default:
      return WindowCommand::kNone;
  }
}

void Give(WindowKeyOutcome& outcome, uint8_t scanCode) {
  if (scanCode) outcome.toIntro[outcome.count++] = scanCode;
}

}  // namespace

WindowKeyOutcome WindowKeys::Take(const WindowKeyEvent& event) {
  WindowKeyOutcome outcome;
  if (!event.down) {
    if (event.key == WindowKey::kAlt && heldAlt) Give(outcome, heldAlt);  // Alt alone after all
    if (event.key == WindowKey::kAlt) heldAlt = 0;
    return outcome;
  }
  if (event.repeat) return outcome;
  if (event.key == WindowKey::kPause) {
    outcome.command = WindowCommand::kPause;
    return outcome;
  }
  if (event.altHeld || heldAlt) {
    WindowCommand command = AltCommand(event.key);
    if (command != WindowCommand::kNone) {
      heldAlt = 0;  // the window's combination: its Alt is not the intro's either
      outcome.command = command;
      return outcome;
    }
  }
  if (pauseKeys && !event.altHeld && !heldAlt &&
      (event.key == WindowKey::kSpace || event.key == WindowKey::kK)) {
    outcome.command = WindowCommand::kPause;
    return outcome;
  }
  if (event.key == WindowKey::kAlt) {
    if (heldAlt && heldAlt != event.scanCode) Give(outcome, heldAlt);  // the other Alt, held before
    heldAlt = event.scanCode;
    return outcome;
  }
  Give(outcome, heldAlt);
  heldAlt = 0;
  Give(outcome, event.scanCode);
  return outcome;
}
