#include "rendered.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

}  // namespace

std::string RenderSignature(const SampleDef& def) {
  std::string text;
  for (const auto& [key, values] : def.params) {
    text += key;
    for (const std::string& v : values) text += " " + v;
    text += "\n";
  }
  return text;
}

SampleData LoadRendered(const SampleDef& def, const std::string& dir) {
  auto fail = [&](const std::string& message) -> SongError {
    return SongError(def.where + ": sample " + def.name + ": " + message);
  };
  auto file = def.params.find("file");
  if (file == def.params.end() || file->second.size() != 1) throw fail("needs one file");
  const std::string path = (std::filesystem::path(dir) / file->second[0]).string();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw fail("cannot open " + path);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0)
    throw fail(path + " is not a WAV file");

  SampleData data;
  bool format = false, pcm = false;
  std::string comment;
  for (size_t at = 12; at + 8 <= b.size();) {
    const size_t size = Le32(b, at + 4), body = at + 8;
    if (body + size > b.size()) throw fail(path + ": a chunk runs past the end");
    const std::string tag(reinterpret_cast<const char*>(&b[at]), 4);
    if (tag == "fmt ") {
      // Plain PCM, one channel, 8 bits.
      format =
          size >= 16 && Le16(b, body) == 1 && Le16(b, body + 2) == 1 && Le16(b, body + 14) == 8;
      if (!format) throw fail(path + ": not 8-bit mono PCM");
    } else if (tag == "data") {
      // WAV stores 8-bit samples unsigned, the module signed.
      for (size_t i = 0; i < size; ++i) data.pcm.push_back(int8_t(b[body + i] ^ 0x80));
      pcm = true;
    } else if (tag == "smpl" && size >= 36 + 24 && Le32(b, body + 28) >= 1) {
      const uint32_t start = Le32(b, body + 36 + 8), end = Le32(b, body + 36 + 12);
      data.loopStart = int(start);
      data.loopLength = int(end + 1 - start);
    } else if (tag == "LIST" && size >= 12 && std::memcmp(&b[body], "INFO", 4) == 0 &&
               std::memcmp(&b[body + 4], "ICMT", 4) == 0) {
      const size_t length = Le32(b, body + 8);
      if (12 + length > size) throw fail(path + ": a chunk runs past the end");
      comment.assign(reinterpret_cast<const char*>(&b[body + 12]), length);
      comment.resize(std::strlen(comment.c_str()));
    }
    at = body + size + (size & 1);
  }
  if (!format || !pcm) throw fail(path + ": no 8-bit mono PCM data");
  if (comment != RenderSignature(def)) {
    throw fail(path + " was rendered from other parameters: run content/music/samples/render.py");
  }
  if (data.pcm.size() % 2 || data.loopStart % 2 || data.loopLength % 2)
    throw fail(path + ": lengths and loop points must be whole words");
  if (data.loopLength &&
      (data.loopLength < 2 || size_t(data.loopStart + data.loopLength) > data.pcm.size()))
    throw fail(path + ": the loop lies outside the sample");
  if (data.pcm.size() > 131070) throw fail(path + " is longer than 131070 bytes");
  return data;
}
