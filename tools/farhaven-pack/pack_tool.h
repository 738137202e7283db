// farhaven-pack: packs asset files, links them onto an executable, lists and
// unpacks them again. The command line is RunPackTool; the rest is what the
// commands do in memory, for the tests and the fuzz targets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs one command line (argv[0] is the program). Returns the exit code:
// 0, 1 after one line "farhaven-pack: FILE: reason" on stderr, 2 for bad usage.
int RunPackTool(int argc, char** argv);

// One file as `unpack` would write it.
struct UnpackedFile {
  std::string name;
  std::vector<uint8_t> data;
};

// A failure: the file (or name) it concerns, and why.
struct PackError {
  std::string subject;
  std::string reason;
};

// What `unpack` writes for the image of a file called `baseName`: the entries
// of its linked directory (all, or the ones in `names`), or the unpacked file
// itself when it is a separate packed file, or the file as it is when plain.
// Every entry is checked and unpacked before anything is returned.
[[nodiscard]] bool UnpackImage(const std::vector<uint8_t>& image, const std::string& baseName,
                               const std::vector<std::string>& names,
                               std::vector<UnpackedFile>& files, PackError* error);

// True when `name` can be written inside the output folder as it stands: not
// empty, not "." or "..", no "/", "\", ".." or control character.
[[nodiscard]] bool SafeEntryName(const std::string& name, std::string* reason);

// The name a file gets in the directory: its base name in upper case, at most
// 12 characters.
[[nodiscard]] bool DirectoryNameOf(const std::string& path, std::string& name, std::string* reason);

// The image `link` writes: `exe` with each file packed ("EOS") and the
// directory appended. `paths` name the files (for their directory names and
// for errors); `contents` hold them.
[[nodiscard]] bool LinkImage(const std::vector<uint8_t>& exe, const std::vector<std::string>& paths,
                             const std::vector<std::vector<uint8_t>>& contents,
                             std::vector<uint8_t>& image, PackError* error);
