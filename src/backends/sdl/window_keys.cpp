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
  // A code of 0 adds nothing, so callers need not test for a held Alt or an unknown key. No path
  // through Take gives more than the two codes toIntro has room for.
  if (scanCode) outcome.toIntro[outcome.count++] = scanCode;
}

}  // namespace

WindowKeyOutcome WindowKeys::Take(const WindowKeyEvent& event) {
  WindowKeyOutcome outcome;
  if (!event.down) {
    // After a window combination heldAlt is already 0, so letting that Alt go sends nothing.
    if (event.key == WindowKey::kAlt && heldAlt) Give(outcome, heldAlt);  // Alt alone after all
    if (event.key == WindowKey::kAlt) heldAlt = 0;
    return outcome;
  }
  // Dropped before any command is looked up, so holding Pause down toggles once.
  if (event.repeat) return outcome;
  if (event.key == WindowKey::kPause) {
    outcome.command = WindowCommand::kPause;
    return outcome;
  }
  // altHeld still counts once a combination has cleared heldAlt: with Alt kept down, a second Left
  // is again a chapter command.
  if (event.altHeld || heldAlt) {
    WindowCommand command = AltCommand(event.key);
    if (command != WindowCommand::kNone) {
      heldAlt = 0;  // the window's combination: its Alt is not the intro's either
      outcome.command = command;
      return outcome;
    }
  }
  // With an Alt down or held back, Space and K are no pause keys and go on to the intro.
  if (pauseKeys && !event.altHeld && !heldAlt &&
      (event.key == WindowKey::kSpace || event.key == WindowKey::kK)) {
    outcome.command = WindowCommand::kPause;
    return outcome;
  }
  if (event.key == WindowKey::kAlt) {
    // Two Alts with the same scan code count as one held press; with different codes the earlier
    // one goes out now and the later one is held.
    if (heldAlt && heldAlt != event.scanCode) Give(outcome, heldAlt);  // the other Alt, held before
    heldAlt = event.scanCode;
    return outcome;
  }
  // The held Alt goes first, so the intro gets the two in the order they were pressed.
  Give(outcome, heldAlt);
  heldAlt = 0;
  Give(outcome, event.scanCode);
  return outcome;
}

WindowKey WindowKeyOfUsage(int usage) {
  switch (usage) {
    case 226:  // AltLeft
    case 230:  // AltRight
      return WindowKey::kAlt;
    case 40:  // Enter
    case 88:  // NumpadEnter
      return WindowKey::kEnter;
    case 72:
      return WindowKey::kPause;
    case 80:
      return WindowKey::kLeft;
    case 79:
      return WindowKey::kRight;
    case 74:
      return WindowKey::kHome;
    case 15:
      return WindowKey::kL;
    case 44:
      return WindowKey::kSpace;
    case 14:
      return WindowKey::kK;
    default:
      return WindowKey::kOther;
  }
}
