// farhaven-music-check: renders the module the way the intro mixes it (22000 Hz stereo)
// and prints what an ear would check: peak level, loudness over time, silent stretches and
// how loud each channel is on its own in every order position.
//
//   farhaven-music-check FILE.MOD [--wav OUT.wav] [--plot OUT.png] [--lead N]
//                       [--sections ORDER.TXT]
//
// The plot shows the mix's waveform (left channel above, right below), its spectrogram
// (40 Hz to 8 kHz, logarithmic), and the loudness of each channel alone (dB per quarter
// second), with a mark at every order position. For the lead channel N (default 6) it
// also prints, per order position, how far the lead stands above all other channels
// together in the band of the melody (250 Hz to 2 kHz). With the order list it
// prints, per section, the loudness left and right, the peak, the side signal
// against the mid and the drums' share of energy in the top octave.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/module_player.h"

namespace {

constexpr int kRate = 22000;

struct Render {
  std::vector<float> left, right;
  std::vector<int> order;  // order position at each block
  std::vector<int> row;
};

constexpr size_t kBlock = 110;  // 5 ms

// Renders the channels for which `heard` is true (all when it is empty).
Render RenderChannels(const std::vector<char>& bytes, const std::vector<bool>& heard) {
  openmpt::module_ext mod(bytes);
  mod.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, kModuleStereoSeparation);
  auto* interactive =
      static_cast<openmpt::ext::interactive*>(mod.get_interface(openmpt::ext::interactive_id));
  for (int ch = 0; ch < mod.get_num_channels() && !heard.empty(); ++ch)
    interactive->set_channel_mute_status(ch, ch >= int(heard.size()) || !heard[ch]);
  Render r;
  std::vector<float> l(kBlock), rr(kBlock);
  for (;;) {
    r.order.push_back(mod.get_current_order());
    r.row.push_back(mod.get_current_row());
    size_t n = mod.read(kRate, kBlock, l.data(), rr.data());
    if (n == 0) break;
    r.left.insert(r.left.end(), l.begin(), l.begin() + n);
    r.right.insert(r.right.end(), rr.begin(), rr.begin() + n);
  }
  return r;
}

// solo >= 0: only that channel (0-based); solo <= -2: all but channel -solo - 1
// (1-based); otherwise all.
Render RenderAll(const std::vector<char>& bytes, int solo) {
  if (solo < 0 && solo > -2) return RenderChannels(bytes, {});
  std::vector<bool> heard(32, solo < 0);
  heard[solo >= 0 ? solo : -solo - 2] = solo >= 0;
  return RenderChannels(bytes, heard);
}

double Db(double rms) {
  return rms > 0 ? 20.0 * std::log10(rms) : -200.0;
}

void WriteWav(const char* path, const Render& r) {
  std::ofstream out(path, std::ios::binary);
  auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t bytes = uint32_t(r.left.size() * 4);
  out.write("RIFF", 4);
  put32(36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(16);
  put16(1);
  put16(2);
  put32(kRate);
  put32(kRate * 4);
  put16(4);
  put16(16);
  out.write("data", 4);
  put32(bytes);
  for (size_t i = 0; i < r.left.size(); ++i) {
    put16(uint16_t(int16_t(std::lround(std::clamp(r.left[i], -1.0f, 1.0f) * 32767.0f))));
    put16(uint16_t(int16_t(std::lround(std::clamp(r.right[i], -1.0f, 1.0f) * 32767.0f))));
  }
}

// In-place radix-2 FFT.
void Fft(std::vector<std::complex<double>>& a) {
  size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> w = std::polar(1.0, -2.0 * M_PI / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

constexpr size_t kFft = 2048;

// Power spectrum (mono, Hann window) of the kFft samples from `at`.
std::vector<double> Spectrum(const Render& r, size_t at) {
  std::vector<std::complex<double>> a(kFft);
  for (size_t i = 0; i < kFft; ++i) {
    size_t k = std::min(at + i, r.left.size() - 1);
    double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / kFft);
    a[i] = w * 0.5 * (double(r.left[k]) + r.right[k]);
  }
  Fft(a);
  std::vector<double> p(kFft / 2);
  for (size_t i = 0; i < p.size(); ++i) p[i] = std::norm(a[i]);
  return p;
}

double BandEnergy(const std::vector<double>& p, double lo, double hi) {
  double e = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    double f = double(i) * kRate / kFft;
    if (f >= lo && f < hi) e += p[i];
  }
  return e;
}

struct Canvas {
  int width, height;
  std::vector<uint8_t> rgb;
  Canvas(int w, int h) : width(w), height(h), rgb(size_t(w) * h * 3, 16) {}
  void Dot(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
  }
  void Line(int x0, int y0, int x1, int y1, uint32_t colour) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int i = 0; i <= steps; ++i) {
      Dot(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, colour);
    }
  }
  void Write(const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, &rgb[size_t(y) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
  }
};

// Channel colours: drums, hats, bass, lead, arpeggio, pad.
constexpr uint32_t kColours[8] = {0xff5050, 0xc0c0c0, 0x50a0ff, 0xffff40,
                                  0x50ff50, 0xff60ff, 0xffa040, 0x40ffff};

// Colour ramp for the spectrogram: black, blue, red, yellow, white.
uint32_t Heat(double v) {
  v = std::clamp(v, 0.0, 1.0);
  static constexpr double kStops[5][3] = {
      {0, 0, 0}, {20, 20, 160}, {210, 40, 40}, {250, 220, 40}, {255, 255, 255}};
  double x = v * 4;
  int i = std::min(3, int(x));
  double f = x - i;
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    out = out << 8 | uint32_t(kStops[i][k] + (kStops[i + 1][k] - kStops[i][k]) * f);
  }
  return out;
}

void Plot(const char* path, const Render& mix, const std::vector<Render>& solos) {
  const int width = 1600, waveHeight = 160, specHeight = 240, levelHeight = 400;
  Canvas c(width, 2 * waveHeight + specHeight + levelHeight);
  size_t n = mix.left.size();
  for (int x = 0; x < width; ++x) {
    size_t a = n * x / width, b = std::max(a + 1, n * (x + 1) / width);
    for (int side = 0; side < 2; ++side) {
      const std::vector<float>& s = side ? mix.right : mix.left;
      float lo = 0, hi = 0;
      for (size_t i = a; i < b; ++i) {
        lo = std::min(lo, s[i]);
        hi = std::max(hi, s[i]);
      }
      int mid = waveHeight / 2 + side * waveHeight;
      c.Line(x, mid - int(hi * waveHeight / 2), x, mid - int(lo * waveHeight / 2), 0x80c0ff);
      c.Dot(x, side * waveHeight, 0x606060);
    }
  }
  // Spectrogram: rows from 40 Hz (bottom) to 8 kHz (top), -90 to -10 dB.
  for (int x = 0; x < width; ++x) {
    std::vector<double> p = Spectrum(mix, n * x / width);
    for (int y = 0; y < specHeight; ++y) {
      double f = 40.0 * std::pow(200.0, double(specHeight - 1 - y) / (specHeight - 1));
      size_t bin = std::min(p.size() - 1, size_t(f * kFft / kRate));
      double db = 10 * std::log10(p[bin] / (kFft * kFft / 16.0) + 1e-20);
      c.Dot(x, 2 * waveHeight + y, Heat((db + 90) / 80));
    }
  }
  // dB scale -50 to -10, a grid line every 10 dB.
  int top = 2 * waveHeight + specHeight;
  auto yOf = [&](double db) {
    return top + int((-10.0 - std::clamp(db, -50.0, -10.0)) / 40.0 * (levelHeight - 1));
  };
  for (int db = -10; db >= -50; db -= 10) c.Line(0, yOf(db), width - 1, yOf(db), 0x404040);
  for (size_t b = 1; b < mix.order.size(); ++b) {
    if (mix.order[b] != mix.order[b - 1]) {
      int x = int(b * kBlock * width / n);
      c.Line(x, 0, x, c.height - 1, 0x707070);
    }
  }
  const size_t window = kRate / 4;
  for (size_t ch = 0; ch < solos.size(); ++ch) {
    int lastX = -1, lastY = 0;
    for (size_t w = 0; w + window <= n; w += window) {
      double s = 0;
      for (size_t i = w; i < w + window && i < solos[ch].left.size(); ++i) {
        s += 0.5 * (double(solos[ch].left[i]) * solos[ch].left[i] +
                    double(solos[ch].right[i]) * solos[ch].right[i]);
      }
      int x = int((w + window / 2) * width / n), y = yOf(Db(std::sqrt(s / window)));
      if (lastX >= 0) c.Line(lastX, lastY, x, y, kColours[ch % 8]);
      lastX = x;
      lastY = y;
    }
  }
  c.Write(path);
}

// The sections of an order list ("name: pattern pattern ..." lines, see
// song/order.txt): each name with its number of order positions.
std::vector<std::pair<std::string, int>> ReadSections(const char* path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(std::string(path) + ": cannot read");
  std::vector<std::pair<std::string, int>> sections;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream words(line.substr(colon + 1));
    int count = 0;
    for (std::string w; words >> w;) ++count;
    std::istringstream name(line.substr(0, colon));
    std::string n;
    name >> n;
    sections.emplace_back(n, count);
  }
  return sections;
}

// Per section of the order list: the mix's loudness left and right and its
// peak, the side signal against the mid, and how much of the drums' energy
// (channels 1 and 2 alone) lies in the top octave, 5.5 to 11 kHz.
void SectionReport(const std::vector<char>& bytes, const Render& mix, const char* orderPath) {
  const auto sections = ReadSections(orderPath);
  const Render drums = RenderChannels(bytes, {true, true, false, false, false, false});
  std::printf(
      "section      start s  rms L dB  rms R dB  peak dBFS  side/mid dB  drums 5.5-11k %%\n");
  int first = 0;
  for (const auto& [name, count] : sections) {
    const int last = first + count;  // order positions [first, last)
    // The section's first run of blocks (the song wraps to position 0 at its end).
    size_t from = mix.left.size(), to = 0;
    for (size_t b = 0; b < mix.order.size(); ++b) {
      const bool in = mix.order[b] >= first && mix.order[b] < last;
      if (in && from == mix.left.size()) from = b * kBlock;
      if (in) to = std::min(mix.left.size(), (b + 1) * kBlock);
      if (!in && from != mix.left.size()) break;
    }
    first = last;
    if (from >= to) continue;
    double l2 = 0, r2 = 0, m2 = 0, s2 = 0;
    float peak = 0;
    for (size_t i = from; i < to; ++i) {
      const double l = mix.left[i], r = mix.right[i];
      l2 += l * l, r2 += r * r;
      m2 += (l + r) * (l + r) / 4, s2 += (l - r) * (l - r) / 4;
      peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
    }
    double top = 0, all = 0;
    for (size_t at = from; at + kFft <= std::min(to, drums.left.size()); at += kFft / 2) {
      const std::vector<double> p = Spectrum(drums, at);
      top += BandEnergy(p, 5500, 11001);
      all += BandEnergy(p, 0, 11001);
    }
    const double n = double(to - from);
    std::printf("%-12s %7.2f  %8.1f  %8.1f  %9.2f  %11.1f  %15.1f\n", name.c_str(),
                double(from) / kRate, Db(std::sqrt(l2 / n)), Db(std::sqrt(r2 / n)), Db(peak),
                10 * std::log10((s2 + 1e-20) / (m2 + 1e-20)), all > 0 ? 100 * top / all : 0.0);
  }
}

}  // namespace

int Check(const std::vector<char>& bytes, const char* wavPath, const char* plotPath, int lead,
          const char* orderPath);

int main(int argc, char** argv) {
  const char* wavPath = nullptr;
  const char* plotPath = nullptr;
  const char* orderPath = nullptr;
  int lead = 6;
  bool usage = argc < 2 || argc % 2 != 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--wav") == 0) {
      wavPath = argv[i + 1];
    } else if (std::strcmp(argv[i], "--plot") == 0) {
      plotPath = argv[i + 1];
    } else if (std::strcmp(argv[i], "--lead") == 0) {
      lead = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--sections") == 0) {
      orderPath = argv[i + 1];
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: farhaven-music-check FILE.MOD [--wav OUT.wav] [--plot OUT.png] "
                 "[--lead N] [--sections ORDER.TXT]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  if (!in && bytes.empty()) {
    std::fprintf(stderr, "farhaven-music-check: %s: cannot read\n", argv[1]);
    return 1;
  }
  try {
    return Check(bytes, wavPath, plotPath, lead, orderPath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "farhaven-music-check: %s: %s\n", argv[1], e.what());
    return 1;
  }
}

int Check(const std::vector<char>& bytes, const char* wavPath, const char* plotPath, int lead,
          const char* orderPath) {
  openmpt::module info(bytes);
  int channels = info.get_num_channels();
  std::printf("type %s, %d channels, %d orders, duration %.3f s\n",
              info.get_metadata("type").c_str(), channels, info.get_num_orders(),
              info.get_duration_seconds());

  Render mix = RenderAll(bytes, -1);
  if (wavPath) WriteWav(wavPath, mix);

  float peak = 0;
  double sumL = 0, sumR = 0;
  for (size_t i = 0; i < mix.left.size(); ++i) {
    peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
    sumL += double(mix.left[i]) * mix.left[i];
    sumR += double(mix.right[i]) * mix.right[i];
  }
  size_t n = mix.left.size();
  std::printf("peak %.4f (%.2f dBFS), rms left %.1f dB, right %.1f dB\n", peak, Db(peak),
              Db(std::sqrt(sumL / n)), Db(std::sqrt(sumR / n)));

  // Row 59 of the first pattern: where the opening scene ends.
  for (size_t b = 0; b < mix.row.size(); ++b) {
    if (mix.order[b] == 0 && mix.row[b] >= 59) {
      std::printf("row 59 of position 0 reached by %.3f s\n", double(b * kBlock) / kRate);
      break;
    }
  }

  // Loudness per half second.
  const size_t window = kRate / 2;
  double quietest = 1e9;
  size_t quietestAt = 0;
  std::printf("rms per 0.5 s (dB):");
  for (size_t w = 0; w + window <= n; w += window) {
    double s = 0;
    for (size_t i = w; i < w + window; ++i) {
      s += 0.5 * (double(mix.left[i]) * mix.left[i] + double(mix.right[i]) * mix.right[i]);
    }
    double db = Db(std::sqrt(s / window));
    if ((w / window) % 10 == 0) std::printf("\n%6.1f s:", double(w) / kRate);
    std::printf(" %5.1f", db);
    if (db < quietest) {
      quietest = db;
      quietestAt = w;
    }
  }
  std::printf("\nquietest window %.1f dB at %.1f s\n", quietest, double(quietestAt) / kRate);

  // Each channel alone, per order position.
  std::vector<std::vector<double>> energy(channels);
  std::vector<std::vector<size_t>> count(channels);
  int orders = info.get_num_orders();
  std::vector<Render> solos;
  for (int ch = 0; ch < channels; ++ch) {
    solos.push_back(RenderAll(bytes, ch));
    const Render& solo = solos.back();
    energy[ch].assign(orders, 0);
    count[ch].assign(orders, 0);
    for (size_t b = 0; b + 1 < solo.order.size(); ++b) {
      int o = solo.order[b];
      for (size_t i = b * kBlock; i < std::min(solo.left.size(), (b + 1) * kBlock); ++i) {
        energy[ch][o] +=
            0.5 * (double(solo.left[i]) * solo.left[i] + double(solo.right[i]) * solo.right[i]);
        ++count[ch][o];
      }
    }
  }
  std::printf("channel rms per order position (dB):\npos ");
  for (int ch = 0; ch < channels; ++ch) std::printf("   ch%d", ch + 1);
  std::printf("\n");
  for (int o = 0; o < orders; ++o) {
    std::printf("%3d ", o);
    for (int ch = 0; ch < channels; ++ch) {
      std::printf(" %5.1f", count[ch][o] ? Db(std::sqrt(energy[ch][o] / count[ch][o])) : -200.0);
    }
    std::printf("\n");
  }
  // The lead against everything else in the melody's band, per order position.
  if (lead >= 1 && lead <= channels) {
    Render rest = RenderAll(bytes, -(lead + 1));
    const Render& solo = solos[lead - 1];
    std::vector<double> leadBand(orders, 0), restBand(orders, 0);
    for (size_t at = 0; at + kFft <= std::min(solo.left.size(), rest.left.size()); at += kFft) {
      int o = mix.order[std::min(mix.order.size() - 1, at / kBlock)];
      leadBand[o] += BandEnergy(Spectrum(solo, at), 250, 2000);
      restBand[o] += BandEnergy(Spectrum(rest, at), 250, 2000);
    }
    std::printf("lead (channel %d) over the rest in 250 Hz to 2 kHz (dB):", lead);
    for (int o = 0; o < orders; ++o) {
      if (o % 10 == 0) std::printf("\n%3d:", o);
      std::printf(" %+5.1f", 10 * std::log10((leadBand[o] + 1e-20) / (restBand[o] + 1e-20)));
    }
    std::printf("\n");
  }
  if (orderPath) SectionReport(bytes, mix, orderPath);
  if (plotPath) Plot(plotPath, mix, solos);
  return 0;
}
