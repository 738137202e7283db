// The video's settings (video_settings.h).
#include "backends/headless/video_settings.h"

#include <cstdio>

#include "viewer/options.h"

namespace headless {

namespace {

// A side of the video: a whole number read as every option's number is.
bool Side(const std::string& text, int* value) {
  uint64_t number = 0;
  if (!viewer::ReadNumber(text, &number) || number > 100000) return false;
  *value = int(number);
  return true;
}

// The sharp scaling of a frame into the box (bw x bh): enlarged by whole
// factors with nearest neighbour, then smoothed down. The factors follow
// the frame's size, which ffmpeg knows when the graph is made (it makes it
// again when a frame of another size comes).
std::string SharpInto(int bw, int bh, const char* height) {
  char text[256];
  std::snprintf(text, sizeof text,
                "scale=w='iw*ceil(%d/iw)':h='%s*ceil(%d/(%s))':flags=neighbor,"
                "scale=%d:%d:flags=bilinear",
                bw, height, bh, height, bw, bh);
  return text;
}

}  // namespace

bool VideoRateFromText(const std::string& text, uint32_t* rate) {
  if (text == "70.086")
    *rate = kDisplayRate;
  else if (text == "60")
    *rate = 60000;
  else if (text == "30")
    *rate = 30000;
  else
    return false;
  return true;
}

bool VideoSizeFromText(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!Side(text.substr(0, x), &w) || !Side(text.substr(x + 1), &h)) return false;
  if (w % 2 || h % 2 || w < 320 || h < 200 || w > 7680 || h > 4320) return false;
  *width = w;
  *height = h;
  return true;
}

uint64_t TimesShown(uint64_t frame, uint32_t rate) {
  // Video frame j is at j * 1000 / rate s and shows display frame
  // floor(j * kDisplayRate / rate): those with frame * rate <= j * kDisplayRate
  // < (frame + 1) * rate.
  const auto firstAtOrAfter = [&](uint64_t n) {
    return (n * rate + kDisplayRate - 1) / kDisplayRate;
  };
  return firstAtOrAfter(frame + 1) - firstAtOrAfter(frame);
}

std::string VideoFilter(const VideoSettings& s) {
  const LookRect box = PictureBox(s.width, s.height);
  char pad[128];
  std::snprintf(pad, sizeof pad, "pad=%d:%d:%d:%d:black", s.width, s.height, box.x, box.y);
  std::string graph;
  switch (s.look) {
    case Look::kSharp: {
      // In Y'CbCr from the start: the colours converted once at the
      // picture's own size, the blocks enlarged as they are, and the
      // smoothing done on the 4:2:0 planes, half the samples of RGB's.
      const std::string sharp = SharpInto(box.width, box.height, "ih");
      const size_t comma = sharp.find(",scale=");
      return "[0:v]format=yuv444p," + sharp.substr(0, comma) + ",format=yuv420p" +
             sharp.substr(comma) + "," + pad + "[out]";
    }
    case Look::kPixels: {
      // Converted at the picture's own size, then enlarged.
      graph = "[0:v]format=yuv444p,";
      // The factors of both of the intro's picture sizes, chosen by width.
      const PixelsPlacement graphics = PlacePixels(320, 200, s.width, s.height);
      const PixelsPlacement text = PlacePixels(720, 400, s.width, s.height);
      char scale[256];
      std::snprintf(scale, sizeof scale,
                    "scale=w='iw*if(eq(iw,320),%d,%d)':h='ih*if(eq(iw,320),%d,%d)':flags=neighbor,"
                    "pad=%d:%d:'floor((ow-iw)/2)':'floor((oh-ih)/2)':black",
                    graphics.factorX, text.factorX, graphics.factorY, text.factorY, s.width,
                    s.height);
      graph += scale;
      break;
    }
    case Look::kCrt:
      graph = "[0:v]format=gbrp,";
      // Mode 13h double-scanned (CrtLines), then smoothed into the box as
      // sharp, then the gaps multiplied in.
      graph += SharpInto(box.width, box.height, "ih*if(lte(ih,200),2,1)") + "," + pad +
               "[picture];[1:v]format=gbrp[gaps];[picture][gaps]blend=all_mode=multiply:shortest=1";
      break;
  }
  return graph + ",format=yuv420p[out]";
}

std::vector<uint8_t> CrtMask(const VideoSettings& s) {
  char header[64];
  const int length = std::snprintf(header, sizeof header, "P5\n%d %d\n255\n", s.width, s.height);
  std::vector<uint8_t> pgm(header, header + length);
  const LookRect box = PictureBox(s.width, s.height);
  std::vector<uint8_t> levels(size_t(box.height));
  CrtRowLevels(CrtLines(200), box.height, levels.data());  // both picture sizes have 400 lines
  for (int y = 0; y < s.height; ++y) {
    const bool inBox = y >= box.y && y < box.y + box.height;
    pgm.insert(pgm.end(), size_t(s.width), inBox ? levels[size_t(y - box.y)] : 255);
  }
  return pgm;
}

std::string ChaptersText(const std::vector<Chapter>& chapters, uint64_t frames) {
  constexpr uint64_t kShortest = 10;  // seconds
  // Whole seconds, as the description shows them.
  const auto seconds = [](uint64_t frame) { return frame * 1000 / kDisplayRate; };
  const uint64_t end = seconds(frames);
  struct Kept {
    std::string name;
    uint64_t start;
  };
  std::vector<Kept> kept;
  for (size_t i = 0; i < chapters.size(); ++i) {
    const uint64_t start = kept.empty() ? 0 : seconds(chapters[i].frame);
    const uint64_t next = i + 1 < chapters.size() ? seconds(chapters[i + 1].frame) : end;
    if (kept.empty()) {
      kept.push_back({chapters[i].name, 0});
    } else if (next - start >= kShortest && start - kept.back().start >= kShortest) {
      kept.push_back({chapters[i].name, start});
    }
    // Else it belongs to the one before: too short itself, or following a
    // first one that is. A chapter kept is long enough up to the next one,
    // and only grows as the ones after it are merged in.
  }
  std::string text;
  for (const Kept& k : kept) {
    char line[32];
    std::snprintf(line, sizeof line, "%llu:%02llu ", (unsigned long long)(k.start / 60),
                  (unsigned long long)(k.start % 60));
    text += line + k.name + "\n";
  }
  return text;
}

}  // namespace headless
