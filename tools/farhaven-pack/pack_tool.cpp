// farhaven-pack commands.
#include "pack_tool.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "formats/packed/packed_file.h"
#include "host/host_files.h"
#include "host/host_system.h"
#include "pack_options.h"
#include "programs/option_help.h"
#include "viewer/options.h"

namespace fs = std::filesystem;

namespace {

// The commands' usage lines, for a command line that makes no sense.
std::string UsageLines() {
  std::string text;
  for (const OptionRow& row : kPackOptions) {
    if (row.name[0] == '-') continue;
    text += std::string(text.empty() ? "usage: " : "       ") + "farhaven-pack " + row.name + " " +
            row.value + "\n";
  }
  return text + "       farhaven-pack --help | --version\n";
}

// The line names files as the command line gave them: made printable.
int Fail(const std::string& subject, const std::string& reason) {
  std::fprintf(stderr, "farhaven-pack: %s: %s\n", Printable(subject).c_str(),
               Printable(reason).c_str());
  return 1;
}

int Fail(const PackError& error) {
  return Fail(error.subject, error.reason);
}

// Inputs are regular files no larger than what they can be used for: a file to
// pack up to what a packed file holds, an image up to what its 32-bit offsets
// reach.
constexpr uint64_t kLargestImage = 0xFFFFFFFFu;

bool ReadFileToPack(const std::string& path, std::vector<uint8_t>& data, std::string* reason) {
  return host::ReadRegularFile(path, kMaxUnpackedSize, "4194303 a packed file can hold", data,
                               reason);
}

bool ReadImage(const std::string& path, std::vector<uint8_t>& data, std::string* reason) {
  return host::ReadRegularFile(path, kLargestImage, "4294967295 a linked image can reach", data,
                               reason);
}

// Every output of a command, made ready before anything is written: each is
// created under a temporary name beside its final one, none is another output
// or one of the inputs (as the file system tells them apart, through links
// too), and none is a folder. The previous files stay until Commit.
class Outputs {
 public:
  bool Add(const std::string& path, const std::string& from, const std::vector<std::string>& inputs,
           PackError* error) {
    error->subject = path;
    host::FileIdentity id = host::IdentifyFile(path);
    if (id.folder) {
      error->reason = "is a folder";
      return false;
    }
    for (size_t i = 0; i < ids_.size(); ++i) {
      if (host::SameFile(id, ids_[i])) {
        error->reason = "both " + from_[i] + " and " + from + " would be written here";
        return false;
      }
    }
    for (const std::string& input : inputs) {
      if (host::SameFile(id, host::IdentifyFile(input))) {
        error->reason = "would replace the input " + input;
        return false;
      }
    }
    files_.push_back(std::make_unique<host::PendingFile>());
    if (!files_.back()->Create(path, &error->reason)) {
      error->reason = "cannot write: " + error->reason;
      return false;
    }
    ids_.push_back(id);
    from_.push_back(from);
    return true;
  }
  bool Write(size_t i, const std::vector<uint8_t>& data) {
    std::FILE* f = files_[i]->File();
    return data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  }
  host::PendingFile& operator[](size_t i) { return *files_[i]; }
  size_t size() const { return files_.size(); }

 private:
  std::vector<std::unique_ptr<host::PendingFile>> files_;
  std::vector<host::FileIdentity> ids_;
  std::vector<std::string> from_;
};

// Writes each output's data and closes it, then renames them all into place:
// one that fails leaves every file that was there as it was.
int WriteOutputs(Outputs& outputs, const std::vector<const std::vector<uint8_t>*>& data,
                 const std::vector<std::string>& paths) {
  std::string reason;
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (!outputs.Write(i, *data[i]))
      return Fail(paths[i], "cannot write: " + std::string(std::strerror(errno)));
    if (!outputs[i].Close(&reason)) return Fail(paths[i], "cannot write: " + reason);
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (!outputs[i].StillThere(&reason)) return Fail(paths[i], "cannot write: " + reason);
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (!outputs[i].Commit(&reason)) return Fail(paths[i], "cannot write: " + reason);
  }
  return 0;
}

bool MakeFolder(const std::string& name, std::string* reason) {
  fs::path dir = PathFromUtf8(name);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    *reason = "cannot make the folder";
    return false;
  }
  return true;
}

std::string BaseName(const std::string& path) {
  return Utf8FromPath(PathFromUtf8(path).filename());
}

// The directory of an image held in memory: kNone, kOk, or malformed.
DirectoryStatus ReadImageDirectory(const std::vector<uint8_t>& image, LinkedDirectory& directory) {
  PackedInput in = PackedMemoryInput(image.data(), image.size());
  return ReadLinkedDirectory(in, directory);
}

const char* DirectoryStatusText(DirectoryStatus status) {
  return status == DirectoryStatus::kTooMany ? "the directory has more than 64 entries"
                                             : "the directory runs past the end of the file";
}

std::string EntryName(const LinkedDirectory& directory, uint32_t index) {
  char name[kDirectoryNameSize + 1];
  DirectoryEntryName(directory, index, name);
  return name;
}

// `name` as it can be printed: control characters, bytes past ASCII and the
// backslash as \xNN, so a crafted file sends nothing to the terminal.
std::string Shown(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += char(c);
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    out += escaped;
  }
  return out;
}

std::string Upper(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return name;
}

// A name asked for by `unpack` as the loader reads one: what follows its last
// '\' or ':', in upper case.
std::string SoughtName(const std::string& name) {
  size_t cut = name.find_last_of("\\:");
  return Upper(cut == std::string::npos ? name : name.substr(cut + 1));
}

// The header of the linked file at `offset`: it must be all there and say "EOS".
bool ReadLinkedHeader(const std::vector<uint8_t>& image, uint32_t offset, PackedHeader& header,
                      std::string* reason) {
  if (uint64_t(offset) + kPackedHeaderSize > image.size()) {
    *reason = "its header at offset " + std::to_string(offset) + " is past the end of the file";
    return false;
  }
  header = ReadPackedHeader(image.data() + offset);
  if (header.signature != PackedSignature::kLinked) {
    *reason = "no \"EOS\" header at offset " + std::to_string(offset);
    return false;
  }
  return true;
}

bool DecodeAt(const std::vector<uint8_t>& image, size_t streamOffset, uint32_t size,
              std::vector<uint8_t>& out, std::string* reason) {
  // One buffer for every decode, neither cleared nor taken anew: a header can
  // ask for 4 MiB, and a damaged stream fails long before it fills them. A
  // stream that decodes writes exactly `size` bytes.
  static std::vector<uint8_t> decoded;
  if (decoded.size() < size) decoded.resize(size);
  PackedInput in = PackedMemoryInput(image.data(), image.size(), streamOffset);
  DecodeResult result = DecodePackedStream(in, decoded.data(), size);
  if (result.status != DecodeStatus::kOk) {
    *reason = DecodeStatusText(result.status);
    return false;
  }
  out.assign(decoded.begin(), decoded.begin() + size);
  return true;
}

// ---- Commands ------------------------------------------------------------------------------

int ListCommand(const std::string& file) {
  std::vector<uint8_t> image;
  std::string reason;
  if (!ReadImage(file, image, &reason)) return Fail(file, reason);
  LinkedDirectory directory;
  DirectoryStatus status = ReadImageDirectory(image, directory);
  if (status == DirectoryStatus::kNone) return Fail(file, "no linked directory");
  if (status != DirectoryStatus::kOk) return Fail(file, DirectoryStatusText(status));
  std::string text;
  for (uint32_t i = 0; i < directory.count; ++i) {
    std::string name = EntryName(directory, i);
    uint32_t offset = DirectoryEntryOffset(directory, i);
    PackedHeader header;
    if (!ReadLinkedHeader(image, offset, header, &reason))
      return Fail(file, "entry " + Shown(name) + ": " + reason);
    size_t stream = size_t(offset) + kPackedHeaderSize;
    bool crcOk = stream + header.streamLength <= image.size() &&
                 PackedCrc(image.data() + stream, header.streamLength) == header.crc;
    text += Shown(name) + "\t" + std::to_string(offset) + "\t" +
            std::to_string(header.streamLength) + "\t" + std::to_string(header.unpackedSize) +
            "\t" + (crcOk ? "ok" : "bad") + "\n";
  }
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return Fail("stdout", std::string("cannot write: ") + std::strerror(errno));
  return 0;
}

int UnpackCommand(const std::string& file, const std::string& dir,
                  const std::vector<std::string>& names) {
  std::vector<uint8_t> image;
  std::string reason;
  if (!ReadImage(file, image, &reason)) return Fail(file, reason);
  std::vector<UnpackedFile> files;
  PackError error;
  if (!UnpackImage(image, BaseName(file), names, files, &error)) {
    if (error.subject.empty()) error.subject = file;
    return Fail(error);
  }
  if (!MakeFolder(dir, &reason)) return Fail(dir, reason);
  Outputs outputs;
  std::vector<std::string> paths;
  std::vector<const std::vector<uint8_t>*> data;
  for (const UnpackedFile& f : files) {
    paths.push_back(Utf8FromPath(PathFromUtf8(dir) / PathFromUtf8(f.name)));
    data.push_back(&f.data);
    if (!outputs.Add(paths.back(), f.name, {file}, &error)) return Fail(error);
  }
  return WriteOutputs(outputs, data, paths);
}

// Packs `data` and checks that it unpacks to the same bytes.
bool PackChecked(const std::vector<uint8_t>& data, PackedSignature signature,
                 std::vector<uint8_t>& packed, std::string* reason) {
  if (data.size() > kMaxUnpackedSize) {
    *reason = std::to_string(data.size()) + " bytes, more than the 4194303 a packed file can hold";
    return false;
  }
  if (!MakePackedFile(data.data(), data.size(), signature, packed)) {
    *reason = "packs to more than the 65535 stream bytes a header can record";
    return false;
  }
  std::vector<uint8_t> back;
  if (!DecodeAt(packed, kPackedHeaderSize, uint32_t(data.size()), back, reason) || back != data) {
    *reason = "packing did not unpack to the same bytes";
    return false;
  }
  return true;
}

int PackCommand(const std::string& dir, const std::vector<std::string>& files) {
  std::string reason;
  std::vector<std::vector<uint8_t>> packed(files.size());
  std::vector<const std::vector<uint8_t>*> data;
  for (size_t i = 0; i < files.size(); ++i) {
    std::vector<uint8_t> contents;
    if (!ReadFileToPack(files[i], contents, &reason)) return Fail(files[i], reason);
    if (!PackChecked(contents, PackedSignature::kSeparate, packed[i], &reason))
      return Fail(files[i], reason);
    data.push_back(&packed[i]);
  }
  if (!MakeFolder(dir, &reason)) return Fail(dir, reason);
  Outputs outputs;
  PackError error;
  std::vector<std::string> paths;
  for (const std::string& file : files) {
    paths.push_back(Utf8FromPath(PathFromUtf8(dir) / PathFromUtf8(BaseName(file))));
    if (!outputs.Add(paths.back(), file, files, &error)) return Fail(error);
  }
  return WriteOutputs(outputs, data, paths);
}

int LinkCommand(const std::string& exe, const std::string& out,
                const std::vector<std::string>& files) {
  std::string reason;
  std::vector<uint8_t> exeImage;
  if (!ReadImage(exe, exeImage, &reason)) return Fail(exe, reason);
  std::vector<std::vector<uint8_t>> contents(files.size());
  for (size_t i = 0; i < files.size(); ++i)
    if (!ReadFileToPack(files[i], contents[i], &reason)) return Fail(files[i], reason);
  std::vector<uint8_t> image;
  PackError error;
  if (!LinkImage(exeImage, files, contents, image, &error)) return Fail(error);
  Outputs outputs;
  std::vector<std::string> inputs = files;
  inputs.push_back(exe);
  if (!outputs.Add(out, "the linked image", inputs, &error)) return Fail(error);
  // The result runs as the executable did.
  std::error_code ec;
  if (!outputs[0].Direct())
    fs::permissions(PathFromUtf8(outputs[0].TempPath()),
                    fs::status(PathFromUtf8(exe), ec).permissions(), ec);
  if (ec) return Fail(out, "cannot set its permissions");
  return WriteOutputs(outputs, {&image}, {out});
}

}  // namespace

// ---- In memory -------------------------------------------------------------------------------

bool SafeEntryName(const std::string& name, std::string* reason) {
  if (name.empty() || name == ".") {
    *reason = "refused entry name \"" + Shown(name) + "\": it names no file";
    return false;
  }
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) {
      *reason = "refused entry name with a control character";
      return false;
    }
  }
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos) {
    *reason =
        "refused entry name \"" + Shown(name) + "\": it would be written outside the output folder";
    return false;
  }
  return true;
}

bool DirectoryNameOf(const std::string& path, std::string& name, std::string* reason) {
  name = Upper(BaseName(path));
  if (name.empty()) {
    *reason = "no file name";
    return false;
  }
  if (name.size() > kDirectoryNameSize) {
    *reason =
        "name \"" + Shown(name) + "\" is longer than the 12 characters a directory entry holds";
    return false;
  }
  // The loader drops everything up to a ':' of the name it looks for.
  if (name.find(':') != std::string::npos) {
    *reason = "name \"" + Shown(name) + "\" has a ':', which the loader never finds";
    return false;
  }
  return SafeEntryName(name, reason);
}

bool UnpackImage(const std::vector<uint8_t>& image, const std::string& baseName,
                 const std::vector<std::string>& names, std::vector<UnpackedFile>& files,
                 PackError* error) {
  files.clear();
  *error = {};
  LinkedDirectory directory;
  DirectoryStatus status = ReadImageDirectory(image, directory);
  if (status == DirectoryStatus::kTooMany || status == DirectoryStatus::kTruncated) {
    error->reason = DirectoryStatusText(status);
    return false;
  }
  if (status == DirectoryStatus::kNone) {
    if (!names.empty()) {
      error->reason = "no linked directory to take " + names[0] + " from";
      return false;
    }
    if (!SafeEntryName(baseName, &error->reason)) return false;
    UnpackedFile f{baseName, {}};
    PackedSignature signature = ReadPackedSignature(image.data(), image.size());
    if (signature == PackedSignature::kSeparate) {
      if (image.size() < kPackedHeaderSize) {
        error->reason = "packed file shorter than its header";
        return false;
      }
      PackedHeader header = ReadPackedHeader(image.data());
      if (!DecodeAt(image, kPackedHeaderSize, header.unpackedSize, f.data, &error->reason))
        return false;
    } else {
      f.data = image;
    }
    files.push_back(std::move(f));
    return true;
  }

  std::vector<uint32_t> chosen;
  if (names.empty()) {
    for (uint32_t i = 0; i < directory.count; ++i) chosen.push_back(i);
  } else {
    // Whole names, in any case (the loader's lookup takes a prefix: not here).
    for (const std::string& name : names) {
      uint32_t index = 0;
      while (index < directory.count && EntryName(directory, index) != SoughtName(name)) ++index;
      if (index == directory.count) {
        error->subject = Shown(name);
        error->reason = "not in the directory";
        return false;
      }
      chosen.push_back(index);
    }
  }
  std::set<std::string> written;
  for (uint32_t index : chosen) {
    std::string name = EntryName(directory, index);
    if (!written.insert(name).second) continue;  // asked for twice: written once
    // Two entries of one name are two files for one place, and the loader
    // only ever finds the first: neither is taken for the other.
    for (uint32_t other = 0; other < directory.count; ++other) {
      if (other != index && EntryName(directory, other) == name) {
        error->reason = "the directory has two entries named " + Shown(name);
        return false;
      }
    }
    if (!SafeEntryName(name, &error->reason)) return false;
    uint32_t offset = DirectoryEntryOffset(directory, index);
    PackedHeader header;
    UnpackedFile f{name, {}};
    if (!ReadLinkedHeader(image, offset, header, &error->reason) ||
        !DecodeAt(image, size_t(offset) + kPackedHeaderSize, header.unpackedSize, f.data,
                  &error->reason)) {
      error->reason = "entry " + Shown(name) + ": " + error->reason;
      return false;
    }
    files.push_back(std::move(f));
  }
  return true;
}

bool LinkImage(const std::vector<uint8_t>& exe, const std::vector<std::string>& paths,
               const std::vector<std::vector<uint8_t>>& contents, std::vector<uint8_t>& image,
               PackError* error) {
  *error = {};
  if (paths.size() > kMaxDirectoryEntries) {
    error->subject = paths[kMaxDirectoryEntries];
    error->reason = "more than 64 files to link";
    return false;
  }
  std::vector<std::string> names(paths.size());
  std::vector<DirectoryRecord> records;
  image = exe;
  for (size_t i = 0; i < paths.size(); ++i) {
    error->subject = paths[i];
    if (!DirectoryNameOf(paths[i], names[i], &error->reason)) return false;
    for (size_t j = 0; j < i; ++j) {
      if (names[j] == names[i]) {
        error->reason = "a file named " + names[i] + " is linked already";
        return false;
      }
      // The loader takes the first entry that begins its name: this one
      // would never be found.
      if (names[i].starts_with(names[j])) {
        error->reason = "the loader would find " + names[j] + ", linked before it, for " + names[i];
        return false;
      }
    }
    std::vector<uint8_t> packed;
    if (!PackChecked(contents[i], PackedSignature::kLinked, packed, &error->reason)) return false;
    if (image.size() + packed.size() > 0xFFFFFFFFu - kDirectoryHeaderSize - 64 * 20 - 4) {
      error->reason = "the linked files would run past 4 GiB";
      return false;
    }
    records.push_back({nullptr, uint32_t(contents[i].size()), uint32_t(image.size())});
    image.insert(image.end(), packed.begin(), packed.end());
  }
  for (size_t i = 0; i < records.size(); ++i) records[i].name = names[i].c_str();
  std::vector<uint8_t> directory = WriteLinkedDirectory(records, uint32_t(image.size()));
  image.insert(image.end(), directory.begin(), directory.end());
  *error = {};
  return true;
}

int RunPackTool(int argc, char** argv) {
  host::OpenClosedStandardStreams();
  host::EndOnInterrupt();  // an interrupted command leaves no temporary file
  const std::string usage = UsageLines();
  if (argc < 2) {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  std::string command = argv[1];
  if (argc == 2 && (command == "--help" || command == "-h")) {
    return PrintOut("farhaven-pack", HelpText(kPackUsage, kPackOptions)) ? 0 : 1;
  }
  if (argc == 2 && command == "--version") {
    return PrintOut("farhaven-pack", "farhaven-pack " FARHAVEN_VERSION "\n") ? 0 : 1;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  std::vector<viewer::GivenOption> given;
  std::vector<std::string> operands;
  std::string error;
  if (!viewer::ReadOptions(args, kPackCommandOptions, {}, &given, &error, viewer::Values::kChecked,
                           &operands)) {
    std::fprintf(stderr, "farhaven-pack: %s\n%s", Printable(error).c_str(), usage.c_str());
    return 2;
  }
  const bool haveOutput = !given.empty();
  const std::string output = haveOutput ? given[0].value : std::string();
  if (command == "list" && !haveOutput && operands.size() == 1) return ListCommand(operands[0]);
  if (command == "unpack" && haveOutput && !operands.empty())
    return UnpackCommand(operands[0], output, {operands.begin() + 1, operands.end()});
  if (command == "pack" && haveOutput && !operands.empty()) return PackCommand(output, operands);
  if (command == "link" && haveOutput && !operands.empty())
    return LinkCommand(operands[0], output, {operands.begin() + 1, operands.end()});
  std::fputs(usage.c_str(), stderr);
  return 2;
}
