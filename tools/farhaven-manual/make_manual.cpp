// farhaven-make-manual: the manual pages (section 6) and the bash completions
// of the three programs, from the same option tables that their --help prints.
//
//   farhaven-make-manual MAN_DIR COMPLETION_DIR VERSION DATE
//
// MAN_DIR receives farhaven.6, farhaven-render.6 and farhaven-pack.6;
// COMPLETION_DIR a completion file per program, named after it, as
// bash-completion loads them. DATE (YYYY-MM-DD) is the release's.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "farhaven-pack/pack_options.h"
#include "farhaven-render/render_options.h"
#include "programs/farhaven_options.h"

namespace {

// What a page says besides the options: man(7) text, except that "-" is
// written as it reads and escaped here.
struct Page {
  const char* name;
  const char* summary;
  const char* usage;
  std::span<const OptionRow> rows;
  std::span<const OptionRow> keys;  // a window's own keys, if any
  std::vector<const char*> description;
  std::vector<const char*> exitStatus;  // "CODE|meaning"
  std::vector<const char*> examples;    // "command|what it does"
};

// Text for man(7): backslashes and hyphens escaped.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// A paragraph as text lines of at most 80 bytes (where the words allow), each
// guarded where it would start with a control character.
std::string Fill(std::string_view text) {
  constexpr size_t kWidth = 80;
  std::string out, line;
  auto flush = [&] {
    if (line.empty()) return;
    if (line[0] == '.' || line[0] == '\'') line.insert(0, "\\&");
    out += line + "\n";
    line.clear();
  };
  while (!text.empty()) {
    size_t end = text.find(' ');
    std::string word = Escape(text.substr(0, end));
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) flush();
    line += (line.empty() ? "" : " ") + word;
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  flush();
  return out;
}

// An option's name and value: the name in bold, each word of the value that
// is a placeholder (upper case) in italics.
std::string Term(const OptionRow& row) {
  std::string out = "\\fB" + Escape(row.name) + "\\fR";
  std::string_view value = row.value;
  while (!value.empty()) {
    size_t end = value.find(' ');
    std::string_view word = value.substr(0, end);
    bool placeholder = false;
    for (char c : word) placeholder = placeholder || (c >= 'A' && c <= 'Z');
    out += " " + (placeholder && word[0] != '-' ? "\\fI" + Escape(word) + "\\fR"
                                                : "\\fB" + Escape(word) + "\\fR");
    value = end == std::string_view::npos ? std::string_view() : value.substr(end + 1);
  }
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ManualPage(const Page& page, const std::string& version, const std::string& date,
                       std::span<const Page> all) {
  std::string out = ".TH " + Escape(Upper(page.name)) + " 6 " + date + " \"farhaven " + version +
                    "\" \"Games Manual\"\n";
  out += ".SH NAME\n" + Escape(page.name) + " \\-\n" + Fill(page.summary);
  out += ".SH SYNOPSIS\n.B " + Escape(page.usage) + "\n";
  out += ".SH DESCRIPTION\n";
  for (size_t i = 0; i < page.description.size(); ++i)
    out += (i ? ".PP\n" : "") + Fill(page.description[i]);
  bool commands = false;
  for (const OptionRow& row : page.rows) commands = commands || row.name[0] != '-';
  for (bool wantCommands : {true, false}) {
    if (wantCommands && !commands) continue;
    out += wantCommands ? ".SH COMMANDS\n" : ".SH OPTIONS\n";
    for (const OptionRow& row : page.rows) {
      if ((row.name[0] != '-') != wantCommands) continue;
      out += ".TP\n" + Term(row) + "\n" + Fill(row.text);
    }
  }
  if (!page.keys.empty()) {
    out += ".SH KEYS\n";
    for (const OptionRow& row : page.keys) out += ".TP\n" + Term(row) + "\n" + Fill(row.text);
  }
  out += ".SH EXIT STATUS\n";
  for (std::string_view line : page.exitStatus) {
    size_t bar = line.find('|');
    out += ".TP\n.B " + Escape(line.substr(0, bar)) + "\n" + Fill(line.substr(bar + 1));
  }
  if (!page.examples.empty()) {
    out += ".SH EXAMPLES\n";
    for (size_t i = 0; i < page.examples.size(); ++i) {
      std::string_view line = page.examples[i];
      size_t bar = line.find('|');
      out += (i ? ".PP\n" : "") + Fill(line.substr(bar + 1)) + ".PP\n.RS\n.B " +
             Escape(line.substr(0, bar)) + "\n.RE\n";
    }
  }
  out += ".SH SEE ALSO\n";
  std::string others;
  for (const Page& other : all) {
    if (&other == &page) continue;
    if (!others.empty()) others += ",\n";
    others += ".BR " + Escape(other.name) + " (6)";
  }
  return out + others + "\n";
}

// A bash completion: the options after a "-", and after an option what its
// row completes (its words, files, folders, or nothing for a value of the
// user's own), and for a program with
// commands, the commands first.
std::string Completion(const Page& page) {
  std::string function = "_";
  for (char c : std::string_view(page.name)) function += c == '-' ? '_' : c;
  std::string options, commands, files, dirs, values, choices;
  auto add = [](std::string& list, std::string_view name, const char* separator) {
    list += (list.empty() ? "" : separator) + std::string(name);
  };
  for (const OptionRow& row : page.rows) {
    const bool option = row.name[0] == '-';
    add(option ? options : commands, row.name, " ");
    if (!option) continue;
    switch (row.completes) {
      case Completes::kWords:
        choices += "    " + std::string(row.name) +
                   ")\n      mapfile -t COMPREPLY < <(compgen -W '" + row.words +
                   "' -- \"$cur\")\n      return\n      ;;\n";
        break;
      case Completes::kFile:
        add(files, row.name, "|");
        break;
      case Completes::kFolder:
        add(dirs, row.name, "|");
        break;
      case Completes::kNothing:
        if (*row.value) add(values, row.name, "|");
        break;
    }
  }
  if (!commands.empty()) add(dirs, "-o", "|");
  std::string out = "# bash completion for " + std::string(page.name) + "\n";
  out += function + "() {\n  local cur prev words cword\n  _init_completion || return\n";
  out += "  case $prev in\n";
  if (!files.empty()) out += "    " + files + ")\n      _filedir\n      return\n      ;;\n";
  if (!dirs.empty()) out += "    " + dirs + ")\n      _filedir -d\n      return\n      ;;\n";
  if (!values.empty()) out += "    " + values + ")\n      return\n      ;;\n";
  out += choices;
  out += "  esac\n";
  if (!commands.empty()) {
    out += "  if [[ $cword -eq 1 ]]; then\n";
    out += "    mapfile -t COMPREPLY < <(compgen -W '" + commands + " " + options +
           "' -- \"$cur\")\n    return\n  fi\n";
    out += "  if [[ $cur == -* ]]; then\n";
    out += "    mapfile -t COMPREPLY < <(compgen -W '-o' -- \"$cur\")\n";
    out += "  else\n    _filedir\n  fi\n";
  } else {
    out += "  mapfile -t COMPREPLY < <(compgen -W '" + options + "' -- \"$cur\")\n";
  }
  out += "} && complete -F " + function + " " + page.name + "\n";
  return out;
}

bool Write(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "farhaven-make-manual: cannot write %s\n", path.c_str());
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "farhaven-make-manual: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: farhaven-make-manual MAN_DIR COMPLETION_DIR VERSION DATE\n");
    return 1;
  }
  const std::string manDir = argv[1], completionDir = argv[2], version = argv[3], date = argv[4];
  const Page pages[] = {
      {"farhaven",
       "a self-running PC intro from 1996, in a window with sound",
       "farhaven [options]",
       kWindowOptions,
       kWindowKeys,
       {"farhaven plays the intro by The Harvane Group: a colour-bar sweep on the text screen, "
        "eight VGA scenes over a six-channel tracker tune, and a closing text. It prints the "
        "sound report and a language menu on the terminal it was started from; any key goes on.",
        "Alt+Enter toggles fullscreen; closing the window ends the program at once. The picture "
        "keeps sharp pixels at any window size."},
       {"0|The intro ran to its end.",
        "1|There was no display to open a window on, --help or --version could not be written, or "
        "an asset was missing or damaged (the intro says \"File Not Found\" or \"File Corrupt\" "
        "and the file's name).",
        "2|An option was not understood.", "129, 130, 143|Ended by SIGHUP, SIGINT or SIGTERM."},
       {}},
      {"farhaven-render",
       "the intro on a virtual clock, to frames, sound, video and hashes",
       kRenderUsage,
       kRenderOptions,
       {},
       {"farhaven-render runs the same intro as farhaven without a window, as fast as the "
        "machine allows, and writes what was asked of it. The same options give the same frames "
        "and sound, bit for bit, on every run.",
        "Every output is written under a temporary name beside it and renamed over the final "
        "name only when it is complete. Without a sound card (--no-sound) the opening scene waits "
        "for a key, so such a run needs a --key after the menu."},
       {"0|The run ended and every output was written.",
        "1|An asset was missing or damaged: the intro says \"File Not Found\" or \"File "
        "Corrupt\" and the file's name.",
        "2|An option was not understood.", "3|An output could not be written, or is an input.",
        "4|The run did not end within --max-frames.",
        "129, 130, 143|Interrupted by SIGHUP, SIGINT or SIGTERM; the temporary files are "
        "removed."},
       {"farhaven-render --video farhaven.mp4|The whole intro as a video with chapters:",
        "farhaven-render --frames frames --first 140 --last 700|The frames 140 to 700 as PNG "
        "files:"}},
      {"farhaven-pack",
       "lists, unpacks, packs and links the intro's packed asset files",
       kPackUsage,
       kPackOptions,
       {},
       {"farhaven-pack handles the packed files that the intro's assets are kept in, and the "
        "directory of them linked onto the end of each program. Every file is checked before "
        "anything is written; an interrupted command leaves no temporary file."},
       {"0|The command succeeded.",
        "1|A file could not be read, checked or written; one line on the standard error says "
        "which and why.",
        "2|The command line was not understood."},
       {"farhaven-pack list /usr/bin/farhaven|The assets linked onto the program:"}},
  };
  bool ok = true;
  for (const Page& page : pages) {
    ok = Write(manDir + "/" + page.name + ".6", ManualPage(page, version, date, pages)) && ok;
    ok = Write(completionDir + "/" + page.name, Completion(page)) && ok;
  }
  return ok ? 0 : 1;
}
