// The window's keys as sequences: what the intro receives and which commands
// the window takes. A key pressed with Alt held is never lost; the window's
// own combinations and Pause never reach the intro.
#include "backends/sdl/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kAltCode = 0x38, kSpace = 0x39, kA = 0x1E, kEnterCode = 0x1C, kLeftCode = 0x4B,
                  kKCode = 0x25;

// Steps of a sequence: "+K" presses K, "-K" lets it go, "*K" is the
// keyboard's repeat of K; K is alt, space, a, enter, pause, left, right, home,
// l or k. Alt counts as held from its press to its release.
struct Key {
  WindowKey key;
  uint8_t scanCode;
};

Key Named(const std::string& name) {
  if (name == "alt") return {WindowKey::kAlt, kAltCode};
  if (name == "space") return {WindowKey::kSpace, kSpace};
  if (name == "k") return {WindowKey::kK, kKCode};
  if (name == "a") return {WindowKey::kOther, kA};
  if (name == "enter") return {WindowKey::kEnter, kEnterCode};
  if (name == "pause") return {WindowKey::kPause, 0};
  if (name == "left") return {WindowKey::kLeft, kLeftCode};
  if (name == "right") return {WindowKey::kRight, 0x4D};
  if (name == "home") return {WindowKey::kHome, 0x47};
  if (name == "l") return {WindowKey::kL, 0x26};
  ADD_FAILURE() << "no key " << name;
  return {WindowKey::kOther, 0};
}

// Plays the steps; the intro's scan codes and the commands, in order.
void Play(const std::vector<std::string>& steps, bool pastMenu, std::vector<uint8_t>* intro,
          std::vector<WindowCommand>* commands) {
  WindowKeys keys;
  keys.SetPauseKeys(pastMenu);
  bool alt = false;
  for (const std::string& step : steps) {
    Key k = Named(step.substr(1));
    bool down = step[0] != '-';
    if (k.key == WindowKey::kAlt && step[0] == '+') alt = true;
    WindowKeyOutcome out = keys.Take({down, step[0] == '*', k.key, k.scanCode, alt});
    if (k.key == WindowKey::kAlt && step[0] == '-') alt = false;
    for (int i = 0; i < out.count; ++i) intro->push_back(out.toIntro[i]);
    if (out.command != WindowCommand::kNone) commands->push_back(out.command);
  }
}

TEST(WindowKeys, SequencesGiveTheIntroItsKeysAndTheWindowItsCommands) {
  using C = WindowCommand;
  struct Row {
    std::vector<std::string> steps;
    std::vector<uint8_t> intro;
    std::vector<WindowCommand> commands;
    bool pastMenu = false;  // Space and K pause
  };
  const Row rows[] = {
      {{"+space", "-space"}, {kSpace}, {}},
      {{"+space", "*space", "*space"}, {kSpace}, {}},      // a held key counts once
      {{"+alt", "-alt"}, {kAltCode}, {}},                  // Alt alone is the intro's
      {{"+alt", "+a", "-a", "-alt"}, {kAltCode, kA}, {}},  // Alt held before a key loses neither
      {{"+alt", "*alt", "+space"}, {kAltCode, kSpace}, {}},
      {{"+alt", "+enter", "-enter", "-alt"}, {}, {C::kFullscreen}},
      {{"+alt", "+left", "-left", "+left", "-alt"}, {}, {C::kPreviousChapter, C::kPreviousChapter}},
      {{"+alt", "+right", "-alt"}, {}, {C::kNextChapter}},
      {{"+alt", "+home", "-alt"}, {}, {C::kRestart}},
      {{"+alt", "+l", "-alt"}, {}, {C::kNextLook}},
      {{"+alt", "+a", "+left", "-alt"}, {kAltCode, kA}, {C::kPreviousChapter}},
      {{"+pause", "-pause", "+pause"}, {}, {C::kPause, C::kPause}},
      {{"+alt", "+pause", "-alt"}, {kAltCode}, {C::kPause}},  // Pause leaves the Alt waiting
      {{"+enter", "+left", "+home", "+l"}, {kEnterCode, kLeftCode, 0x47, 0x26}, {}},  // no Alt
      {{"+alt", "*enter"}, {}, {}},              // a repeat is no new press
      {{"+space", "+k"}, {kSpace, kKCode}, {}},  // at the menu every key is the intro's
      {{"+space", "-space", "*k", "+k"}, {}, {C::kPause, C::kPause}, true},
      {{"+alt", "+k", "-alt", "+space"},
       {kAltCode, kKCode},
       {C::kPause},
       true},  // Alt+K: the intro's
      {{"+alt", "+right", "-alt"}, {}, {C::kNextChapter}, true},
  };
  for (const Row& row : rows) {
    std::vector<uint8_t> intro;
    std::vector<WindowCommand> commands;
    Play(row.steps, row.pastMenu, &intro, &commands);
    std::string seq;
    for (const std::string& s : row.steps) seq += s + " ";
    EXPECT_EQ(intro, row.intro) << seq;
    EXPECT_EQ(commands, row.commands) << seq;
  }
}

// The window's scancodes and the page's key table both give USB HID usages.
TEST(WindowKeys, UsagesNameTheKeysTheRulesKnow) {
  const std::pair<int, WindowKey> cases[] = {
      {226, WindowKey::kAlt},   {230, WindowKey::kAlt},  {40, WindowKey::kEnter},
      {88, WindowKey::kEnter},  {72, WindowKey::kPause}, {80, WindowKey::kLeft},
      {79, WindowKey::kRight},  {74, WindowKey::kHome},  {15, WindowKey::kL},
      {44, WindowKey::kSpace},  {14, WindowKey::kK},     {4, WindowKey::kOther},
      {224, WindowKey::kOther}, {0, WindowKey::kOther},
  };
  for (const auto& [usage, key] : cases) EXPECT_EQ(WindowKeyOfUsage(usage), key) << usage;
}

}  // namespace
