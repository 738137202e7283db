// The programs' options as the window, the renderer and the page read them:
// every option of each table is taken with a value it names and refused with
// a bad one, the ends of the ranges are kept, repeats and gaps are refused
// alike, words are taken in any case, and each interpolation is a mix of its
// own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "backends/web/web_options.h"
#include "farhaven-render/render_args.h"
#include "farhaven-render/render_options.h"
#include "pc/module_player.h"
#include "pc/services.h"
#include "programs/farhaven_options.h"
#include "viewer/moment.h"
#include "viewer/sound_choice.h"
#include "window_options.h"

namespace {

using Args = std::vector<std::string>;

// Gives the arguments to the window's reader and returns whether it took them. A caller that wants
// just the verdict passes no settings, and a local one takes what was read. The one-line rule for
// messages is checked here, so the tests that call this need not repeat it.
bool Window(const Args& args, std::string* error, WindowSettings* settings = nullptr) {
  WindowSettings read;
  bool ok = ReadWindowOptions(args, settings ? settings : &read, error);
  if (!ok) {
    EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
  }
  return ok;
}

// The renderer's twin of Window. Neither clears the error first, so a caller should look at it
// after a refusal and not take leftover text for one.
bool Render(const Args& args, std::string* error, RenderSettings* settings = nullptr) {
  RenderSettings read;
  bool ok = ReadRenderOptions(args, settings ? settings : &read, error);
  if (!ok) {
    EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
  }
  return ok;
}

// The page's settings as the page hands them over (argv[0] first).
bool Web(const Args& args, std::string* error, std::string* refused,
         WebSettings* settings = nullptr) {
  // The strings own the characters that argv points into, so this vector must be complete before
  // the first pointer is taken and must not grow afterwards: a growing vector moves its strings,
  // and short ones carry their characters with them.
  std::vector<std::string> owned = {"farhaven"};
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : owned) argv.push_back(arg.data());
  WebSettings read;
  // Callers reuse the same two strings for several calls and compare them whole, so text from the
  // call before must not remain.
  error->clear();
  refused->clear();
  bool ok =
      ReadWebSettings(int(argv.size()), argv.data(), settings ? settings : &read, error, refused);
  // Both messages are checked whatever the result, because a call that returns true can still have
  // filled the refused one.
  EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
  EXPECT_EQ(refused->find('\n'), std::string::npos) << *refused;
  return ok;
}

// Splits at white space, so a run of spaces gives no empty word and an empty text gives an empty
// list.
std::vector<std::string> Words(const char* text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

std::string Upper(std::string word) {
  // toupper is undefined for a negative value other than EOF, which a plain char above 127 can be;
  // hence the cast.
  for (char& c : word) c = char(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// Values an option's placeholder stands for, as a user gives them. A row
// whose placeholder is missing here fails the table test, so a new option
// comes with a value it takes.
std::vector<std::string> ValuesFor(const OptionRow& row) {
  // Each listed word is tried as written and in capitals, so a row of three words gives six values
  // and the any-case rule is tried on all of them.
  if (row.completes == Completes::kWords) {
    std::vector<std::string> values;
    for (const std::string& word : Words(row.words))
      values.insert(values.end(), {word, Upper(word)});
    return values;
  }
  const std::string placeholder = row.value;
  // One empty value, not an empty list: the caller's loop must run once for an option that takes
  // no value. The caller then leaves the value out of the arguments.
  if (placeholder.empty()) return {""};
  if (placeholder == "PATH") return {FARHAVEN_ASSET_DIR, FARHAVEN_BUILD_DIR "/farhaven-render"};
  // Comes after the PATH line, so it counts just for a table that gives --assets another
  // placeholder.
  if (std::string(row.name) == "--assets") return {FARHAVEN_BUILD_DIR "/farhaven-render"};
  if (placeholder == "FILE") return {"out.file"};
  if (placeholder == "DIR") return {"frames"};
  if (placeholder == "N") return {"1", "5"};
  if (placeholder == "BYTES") return {"100000000"};
  // This row and the two for HZ and WxH return both ends of the range, which the range test below
  // tries again together with the values just past them.
  if (placeholder == "PERCENT") return {"0", "200"};
  if (placeholder == "HZ") return {"8000", "192000"};
  if (placeholder == "WxH") return {"320x200", "7680x4320"};
  // Without this recorded failure the empty list would make the caller's loop run zero times, and
  // the new option would pass untested.
  ADD_FAILURE() << row.name << ": no value for " << placeholder;
  return {};
}

// The renderer's options that others need: an option of the video goes with
// --video, --first and --last with --frames.
Args RenderCompanions(const OptionRow& row) {
  // The option under test is left out of its own companions, since giving it again would be
  // refused as a repeat. For --look the result is --video v.mp4 --frames f; for --video it is
  // --frames f alone.
  Args args;
  if (std::string(row.name) != "--video") args.insert(args.end(), {"--video", "v.mp4"});
  if (std::string(row.name) != "--frames") args.insert(args.end(), {"--frames", "f"});
  return args;
}

TEST(Options, EveryOptionOfEachTableIsTakenWithTheValuesItNames) {
  for (const OptionRow& row : kWindowOptions) {
    for (const std::string& value : ValuesFor(row)) {
      Args args = {row.name};
      // An option without a placeholder must stand alone: the empty value from ValuesFor would
      // otherwise be read as an argument of its own.
      if (*row.value) args.push_back(value);
      std::string error;
      EXPECT_TRUE(Window(args, &error)) << "farhaven " << row.name << " " << value << ": " << error;
    }
  }
  for (const OptionRow& row : kRenderOptions) {
    for (const std::string& value : ValuesFor(row)) {
      Args args = RenderCompanions(row);
      args.push_back(row.name);
      if (*row.value) args.push_back(value);
      std::string error;
      EXPECT_TRUE(Render(args, &error))
          << "farhaven-render " << row.name << " " << value << ": " << error;
    }
  }
  for (const OptionRow& row : kWebOptions) {
    for (const std::string& value : ValuesFor(row)) {
      Args args = {row.name};
      if (*row.value) args.push_back(value);
      std::string error, refused;
      EXPECT_TRUE(Web(args, &error, &refused))
          << "page " << row.name << " " << value << ": " << error;
      // The true result is not enough on the page, where a bad choice of the viewer's also returns
      // true; the empty refusal shows that the value was really taken.
      EXPECT_EQ(refused, "") << "page " << row.name << " " << value;
    }
  }
  // --start completes the chapters, all of them.
  std::vector<std::string> chapters(std::begin(viewer::kChapterNames),
                                    std::end(viewer::kChapterNames));
  // Compared as lists, so the order of the chapters must agree as well as their names.
  EXPECT_EQ(Words(viewer::kChapterWords), chapters);
}

// A value an option does not take: a word of none of the lists, a number
// out of its range or not a number, a moment or file that is not there; the
// empty value for an option that takes any other.
std::string BadValueFor(const OptionRow& row) {
  // The rows picked by name come first and win over the two general rules below them; what neither
  // rule fits gets the empty value.
  const std::string name = row.name;
  if (name == "--start") return "nowhere";
  if (name == "--assets") return FARHAVEN_BUILD_DIR "/no-such-assets";
  // This lies between the ends 320x200 and 7680x4320, so the range alone does not refuse it; its
  // width is odd.
  if (name == "--video-size") return "321x200";
  if (name == "--max-frames") return "0";
  // 2 to the 32nd, one more than a 32-bit count holds. A reader that cut it to 32 bits would see 0
  // and take it.
  if (name == "--menu-frames" || name == "--hold-frames") return "4294967296";
  // 2 to the 64th, one more than uint64_t holds, so a reader that wrapped round would again see 0.
  if (name == "--first" || name == "--key") return "18446744073709551616";
  // Begins as a good number: a reader that stopped at the first character that is no digit would
  // take 12.
  if (name == "--last" || name == "--memory") return "12x";
  if (row.completes == Completes::kWords) return "nonesuch";
  if (row.number.most > 0) return "-1";
  return "";
}

TEST(Options, EveryOptionOfEachTableIsRefusedWithABadValueNamingIt) {
  for (const OptionRow& row : kWindowOptions) {
    // An option without a placeholder has no value that could be bad.
    if (!*row.value) continue;
    std::string error;
    EXPECT_FALSE(Window({row.name, BadValueFor(row)}, &error)) << "farhaven " << row.name;
    EXPECT_NE(error.find(row.name), std::string::npos) << error;
  }
  for (const OptionRow& row : kRenderOptions) {
    if (!*row.value) continue;
    // The companions are good, so the refusal can come just from the value under test, and the
    // message has to name that option.
    Args args = RenderCompanions(row);
    args.insert(args.end(), {row.name, BadValueFor(row)});
    std::string error;
    EXPECT_FALSE(Render(args, &error)) << "farhaven-render " << row.name;
    EXPECT_NE(error.find(row.name), std::string::npos) << error;
  }
  // On the page a bad setting of its own ends the run; a bad choice of the
  // viewer's is shown and the run plays with the viewer's defaults.
  for (const OptionRow& row : kWebOptions) {
    if (!*row.value) continue;
    const std::string name = row.name;
    std::string error, refused;
    WebSettings settings;
    const bool own = name == "--clock" || name == "--key" || name == "--pace";
    // The good --paused goes first to show what a refusal costs. A bad setting of the page's own
    // returns false; a bad choice of the viewer's returns true, but --paused is dropped with it,
    // as the checks below see.
    EXPECT_EQ(Web({"--paused", row.name, BadValueFor(row)}, &error, &refused, &settings), !own)
        << "page " << name;
    const std::string& says = own ? error : refused;
    // The refusal for --start is looked for by the text "t: ", not by the option's name; the other
    // rows are found by name.
    EXPECT_NE(says.find(name == "--start" ? "t: " : name), std::string::npos) << says;
    if (!own) {
      EXPECT_FALSE(settings.paused) << name;
      EXPECT_FALSE(settings.start) << name;
    }
  }
  std::string error, refused;
  WebSettings settings;
  // Two of the viewer's choices are bad here, --separation and --start, among settings that are
  // good. The first bad one given is the one reported, and the clock, the key and --no-sound still
  // hold.
  ASSERT_TRUE(Web({"--mix-rate", "48000", "--clock", "virtual", "--key", "7", "--separation", "300",
                   "--start", "nowhere", "--no-sound"},
                  &error, &refused, &settings));
  EXPECT_EQ(refused, "--separation takes a percentage from 0 to 200, not \"300\"");
  EXPECT_TRUE(settings.virtualClock);
  EXPECT_EQ(settings.rules.keyFrames, (std::vector<uint64_t>{7}));
  EXPECT_FALSE(settings.rules.sound);
  // 48000 is a rate the readers take, yet it falls back to the default because it came with a
  // refused choice.
  EXPECT_EQ(settings.sound.mixRate, ModuleRenderSettings().mixRate);
  // The two values are equal, and the repeat is refused all the same.
  EXPECT_FALSE(Web({"--clock", "real", "--clock", "real"}, &error, &refused));
  EXPECT_EQ(error, "--clock is given twice");
  EXPECT_FALSE(Web({"--key", "soon"}, &error, &refused));
  EXPECT_EQ(error, "--key needs a frame number, not \"soon\"");
  EXPECT_FALSE(Web({"--help"}, &error, &refused));
  EXPECT_EQ(error, "unknown option \"--help\"");
}

TEST(Options, TheEndsOfEachRangeAreTakenAndOnePastIsRefused) {
  struct Case {
    Args args;
    bool taken;
  };
  // Each end is paired with the number next to it outside the range, such as 8000 with 7999. Both
  // programs take these options, and the renderer takes them without --video.
  const Case sound[] = {
      {{"--mix-rate", "8000"}, true},  {{"--mix-rate", "192000"}, true},
      {{"--mix-rate", "7999"}, false}, {{"--mix-rate", "192001"}, false},
      {{"--separation", "0"}, true},   {{"--separation", "200"}, true},
      {{"--separation", "-1"}, false}, {{"--separation", "201"}, false},
  };
  for (const Case& c : sound) {
    std::string error;
    EXPECT_EQ(Window(c.args, &error), c.taken) << "farhaven " << c.args[0] << " " << c.args[1];
    EXPECT_EQ(Render(c.args, &error), c.taken)
        << "farhaven-render " << c.args[0] << " " << c.args[1];
    if (!c.taken) {
      EXPECT_NE(error.find(c.args[0]), std::string::npos) << error;
    }
  }
  // The sizes past the ends differ by two, not one, so they stay even and it is the range that
  // refuses them, as the message checked below confirms.
  const Case video[] = {
      {{"--video-size", "7680x4320"}, true},  {{"--video-size", "7682x4320"}, false},
      {{"--video-size", "7680x4322"}, false}, {{"--video-size", "320x200"}, true},
      {{"--video-size", "318x200"}, false},   {{"--video-size", "320x198"}, false},
  };
  for (const Case& c : video) {
    Args args = {"--video", "v.mp4"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string error;
    EXPECT_EQ(Render(args, &error), c.taken) << c.args[1];
    if (!c.taken) {
      EXPECT_NE(error.find("from 320x200 to 7680x4320"), std::string::npos) << error;
    }
  }
}

TEST(Options, RepeatsGapsAndUnknownsAreRefusedAlikeInBoth) {
  struct Case {
    Args args;
    const char* says;
  };
  // Each text is the start of the message wanted from both programs. Note that -h counts as a
  // repeat of --help, and that an empty value counts as a missing one even when more options
  // follow it.
  const Case cases[] = {
      {{"--look", "crt", "--look", "sharp"}, "--look is given twice"},
      {{"--pace", "1996", "--pace", "1996"}, "--pace is given twice"},
      {{"--mix-rate", "8000", "--mix-rate", "8000"}, "--mix-rate is given twice"},
      {{"--help", "-h"}, "--help is given twice"},
      {{"--pace"}, "--pace needs a value: 1996"},
      {{"--assets", ""}, "--assets needs a value"},
      {{"--interpolation", "", "--look", "crt"}, "--interpolation needs a value: FILTER"},
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"crt"}, "unknown option \"crt\""},
      {{"--pace", "1995"}, "--pace takes 1996, not \"1995\""},
      {{"--look", "vga"}, "--look takes sharp, pixels or crt, not \"vga\""},
  };
  for (const Case& c : cases) {
    std::string windowError, renderError;
    Args renderArgs = {"--video", "v.mp4"};
    renderArgs.insert(renderArgs.end(), c.args.begin(), c.args.end());
    EXPECT_FALSE(Window(c.args, &windowError)) << c.says;
    EXPECT_FALSE(Render(renderArgs, &renderError)) << c.says;
    // Searching backwards from position 0 matches at the very start or not at all, so the message
    // must begin with the text but may go on after it.
    EXPECT_EQ(windowError.rfind(c.says, 0), 0u) << windowError;
    EXPECT_EQ(renderError.rfind(c.says, 0), 0u) << renderError;
  }
  std::string error;
  EXPECT_FALSE(Window({"--start", "5", "--start", "6"}, &error));
  EXPECT_EQ(error, "--start is given twice");
  EXPECT_FALSE(Render({"--frames", "a", "--frames", "b"}, &error));
  EXPECT_EQ(error, "--frames is given twice");
  // The second --key is no repeat error, as --key may repeat; it fails because it is last and
  // nothing follows it.
  EXPECT_FALSE(Render({"--key", "5", "--key"}, &error));
  EXPECT_EQ(error, "--key needs a value: N");
  // --key alone repeats, each press counted; --count-frames is taken but not listed.
  RenderSettings settings;
  ASSERT_TRUE(
      Render({"--key", "5", "--key", "9", "--key", "5", "--count-frames"}, &error, &settings))
      << error;
  EXPECT_EQ(settings.options.keyFrames, (std::vector<uint64_t>{5, 9, 5}));
  EXPECT_TRUE(settings.options.printFrameCount);
}

TEST(Options, WordsAreTakenInAnyCase) {
  std::string error;
  WindowSettings window;
  ASSERT_TRUE(Window(
      {"--look", "CRT", "--interpolation", "Linear", "--start", "OBJECTSCENE", "--pace", "1996"},
      &error, &window))
      << error;
  EXPECT_EQ(window.look, Look::kCrt);
  // The settings hold a number for the word: 2 for linear here, 8 for sinc below.
  EXPECT_EQ(window.sound.interpolation, 2);
  // Typed in capitals, but kept in the chapter's own spelling.
  EXPECT_EQ(window.plan.chapterName, "ObjectScene");
  EXPECT_EQ(window.pace, Pace::k1996);
  RenderSettings render;
  ASSERT_TRUE(
      Render({"--video", "v.mp4", "--look", "Pixels", "--interpolation", "SINC"}, &error, &render))
      << error;
  EXPECT_EQ(render.options.video.look, Look::kPixels);
  EXPECT_EQ(render.sound.interpolation, 8);
  // The sound option is passed on as it was typed, capitals included, while --look is not in the
  // list.
  EXPECT_EQ(render.passedOn, (Args{"--interpolation", "SINC"}));
}

// Two seconds of the intro's music mixed with `interpolation`.
std::vector<int16_t> Mix(const std::string& interpolation) {
  // Read from disk on the first call and kept, so the later mixes start from the same bytes.
  static const std::string module = [] {
    std::ifstream in(FARHAVEN_ASSET_DIR "/FHV7SHIT.MOD", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ModuleRenderSettings settings;
  std::string error;
  EXPECT_TRUE(viewer::ReadSoundOption("--interpolation", interpolation, &settings, &error));
  // These settings are shared state outside the module, so they are set before loading and put
  // back to the defaults after ModuleFree; otherwise the next test would mix with this
  // interpolation.
  SetModuleRenderSettings(settings);
  SetSoundCardPresent(true);
  EXPECT_TRUE(ModuleLoadBytes(reinterpret_cast<const uint8_t*>(module.data()),
                              uint32_t(module.size()), 22000, 0));
  ModuleStart();
  // Two samples to a sample frame: 44000 frames need 88000 values, while ModuleRender is given the
  // count in frames.
  std::vector<int16_t> out(2 * 44000);
  ModuleRender(out.data(), 44000);
  ModuleHeard(ModuleRendered());
  ModuleFree();
  SetModuleRenderSettings({});
  return out;
}

TEST(Options, EachInterpolationIsAMixOfItsOwn) {
  // Equal mixes fall together in a set, so a size of four means that no two of the four are alike.
  std::set<std::vector<int16_t>> mixes;
  for (const char* name : {"none", "linear", "cubic", "sinc"}) {
    std::vector<int16_t> mix = Mix(name);
    // A silent mix would still count as one of its own in the set, so silence is ruled out
    // separately.
    EXPECT_NE(mix, std::vector<int16_t>(mix.size(), 0)) << name << " is silent";
    mixes.insert(mix);
  }
  EXPECT_EQ(mixes.size(), 4u);
  EXPECT_EQ(Mix("cubic"), Mix("CUBIC"));
}

}  // namespace
