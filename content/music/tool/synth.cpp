// Sample synthesis. Tonal samples are additive (a sum of band-limited harmonics whose
// oscillators all fit a whole number of cycles into the loop, so every loop is seamless);
// drums are time-domain noise and sweeps through simple filters. All randomness comes from
// one seeded generator per sample, so a sample is the same on every build.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The parameters of one definition, with every key checked off as it is read.
class Params {
 public:
  explicit Params(const SampleDef& def) : def_(def) {}

  bool Has(const std::string& key) {
    used_.insert(key);
    return def_.params.count(key) != 0;
  }
  std::vector<double> Numbers(const std::string& key, std::vector<double> fallback) {
    if (!Has(key)) return fallback;
    std::vector<double> values;
    for (const std::string& word : def_.params.at(key)) values.push_back(Number(key, word));
    return values;
  }
  double Num(const std::string& key, double fallback) {
    std::vector<double> v = Numbers(key, {fallback});
    if (v.size() != 1) Fail(key + " takes one value");
    return v[0];
  }
  // A pair "a b" (or a single value used for both).
  std::pair<double, double> Pair(const std::string& key, double a, double b) {
    std::vector<double> v = Numbers(key, {a, b});
    if (v.size() == 1) return {v[0], v[0]};
    if (v.size() != 2) Fail(key + " takes one or two values");
    return {v[0], v[1]};
  }
  std::string Word(const std::string& key, const std::string& fallback) {
    if (!Has(key)) return fallback;
    if (def_.params.at(key).size() != 1) Fail(key + " takes one word");
    return def_.params.at(key)[0];
  }
  // Called when the voice has read all it needs: anything left is a typo.
  void CheckAllUsed() const {
    for (const auto& [key, values] : def_.params) {
      if (!used_.count(key)) Fail("unknown parameter for voice " + def_.voice + ": " + key);
    }
  }
  [[noreturn]] void Fail(const std::string& message) const {
    throw SongError(def_.where + ": sample " + def_.name + ": " + message);
  }

 private:
  double Number(const std::string& key, const std::string& word) const {
    // Plain decimals and ratios such as 6/5.
    size_t slash = word.find('/');
    try {
      size_t used = 0;
      if (slash == std::string::npos) {
        double v = std::stod(word, &used);
        if (used == word.size()) return v;
      } else {
        double a = std::stod(word.substr(0, slash), &used);
        double b = std::stod(word.substr(slash + 1));
        if (used == slash && b != 0) return a / b;
      }
    } catch (const std::exception&) {
    }
    Fail("bad number for " + key + ": " + word);
  }

  const SampleDef& def_;
  std::set<std::string> used_;
};

// xorshift32: the noise source.
struct Noise {
  uint32_t state;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return double(state) / 2147483648.0 - 1.0;
  }
};

struct OnePole {
  double a = 0, y = 0;
  OnePole(double cutoff, double rate) : a(1.0 - std::exp(-kTwoPi * cutoff / rate)) {}
  double Low(double x) { return y += a * (x - y); }
  double High(double x) { return x - Low(x); }
};

// Chamberlin state-variable filter; cutoff may change every sample.
struct StateVariable {
  double low = 0, band = 0;
  double Low(double x, double cutoff, double rate, double damping) {
    double f = 2.0 * std::sin(std::numbers::pi * std::min(cutoff, rate / 6.0) / rate);
    low += f * band;
    double high = x - low - damping * band;
    band += f * high;
    return low;
  }
};

// A decay that starts at 1 and lands exactly on 0 at time span (time constant tau).
double Landing(double t, double span, double tau) {
  if (t >= span) return 0.0;
  if (tau <= 0) return 1.0 - t / span;
  double end = std::exp(-span / tau);
  return (std::exp(-t / tau) - end) / (1.0 - end);
}

// Scales to the given peak (a fraction of full scale) and rounds to 8 bits.
std::vector<int8_t> Quantise(const std::vector<double>& x, double level) {
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  double scale = peak > 0 ? level * 127.0 / peak : 0.0;
  std::vector<int8_t> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    double v = std::round(x[i] * scale);
    out[i] = static_cast<int8_t>(std::clamp(v, -128.0, 127.0));
  }
  return out;
}

// A one-shot: two silent bytes first (the Amiga's idle loop plays them), a short fade at
// the end so that it stops without a click, even length.
SampleData OneShot(std::vector<double> x, double level, double rate) {
  size_t fade = std::min<size_t>(x.size(), size_t(rate * 0.004));
  for (size_t i = 0; i < fade; ++i) x[x.size() - 1 - i] *= double(i) / double(fade);
  x.insert(x.begin(), 2, 0.0);
  if (x.size() % 2) x.push_back(0.0);
  return {Quantise(x, level), 0, 0};
}

SampleData Kick(Params& p) {
  double rate = p.Num("rate", 16726);
  size_t n = size_t(p.Num("length", 0.3) * rate);
  auto [f0, f1] = p.Pair("pitch", 180, 50);
  double sweep = p.Num("sweep", 0.03);
  double decay = p.Num("decay", 0.15);
  double click = p.Num("click", 0.0);
  double drive = p.Num("drive", 1.0);
  double level = p.Num("level", 1.0);
  // A second sine held at the sweep's end pitch, slower to fade: the weight a
  // thin synthetic kick lacks.
  double sub = p.Num("sub", 0.0);
  double subDecay = p.Num("subdecay", decay * 2);
  Noise noise{uint32_t(p.Num("seed", 1))};
  OnePole clickFilter(p.Num("clicktone", 3000), rate);
  std::vector<double> x(n);
  double phase = 0, subPhase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    double f = f1 + (f0 - f1) * std::exp(-t / sweep);
    double v = std::sin(phase) * std::exp(-t / decay);
    v += sub * std::sin(subPhase) * (1.0 - std::exp(-t / 0.004)) * std::exp(-t / subDecay);
    subPhase += kTwoPi * f1 / rate;
    v += click * clickFilter.High(noise.Next()) * std::exp(-t / 0.003);
    x[i] = drive > 1.0 ? std::tanh(drive * v) / std::tanh(drive) : v;
    phase += kTwoPi * f / rate;
  }
  return OneShot(x, level, rate);
}

SampleData Snare(Params& p) {
  double rate = p.Num("rate", 16726);
  size_t n = size_t(p.Num("length", 0.25) * rate);
  std::vector<double> tones = p.Numbers("tone", {185, 330});
  double toneDecay = p.Num("tonedecay", 0.05);
  double noiseDecay = p.Num("noisedecay", 0.08);
  double mix = p.Num("noise", 0.7);
  auto [low, high] = p.Pair("band", 900, 7000);
  double drive = p.Num("drive", 1.0);
  double level = p.Num("level", 1.0);
  // The snares' rattle: lower, darker noise that outlasts the crack.
  double rattle = p.Num("rattle", 0.0);
  double rattleDecay = p.Num("rattledecay", noiseDecay * 2);
  Noise noise{uint32_t(p.Num("seed", 2))};
  OnePole hp(low, rate), lp1(high, rate), lp2(high, rate);
  OnePole rattleHp(low * 0.5, rate), rattleLp(high * 0.5, rate);
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    double body = 0;
    for (double f : tones) body += std::sin(kTwoPi * f * t * (1.0 + 0.3 * std::exp(-t / 0.01)));
    body *= std::exp(-t / toneDecay) / double(tones.size());
    double white = noise.Next();
    double hiss = lp2.Low(lp1.Low(hp.High(white))) * std::exp(-t / noiseDecay);
    hiss += rattle * rattleLp.Low(rattleHp.High(white)) * std::exp(-t / rattleDecay);
    double v = (1.0 - mix) * body + mix * 2.5 * hiss;
    x[i] = drive > 1.0 ? std::tanh(drive * v) / std::tanh(drive) : v;
  }
  return OneShot(x, level, rate);
}

SampleData Hat(Params& p) {
  double rate = p.Num("rate", 16726);
  size_t n = size_t(p.Num("length", 0.08) * rate);
  double decay = p.Num("decay", 0.025);
  double cut = p.Num("highpass", 6000);
  double metal = p.Num("metal", 0.5);
  double scale = p.Num("metaltone", 1.6);
  double level = p.Num("level", 1.0);
  Noise noise{uint32_t(p.Num("seed", 3))};
  // Six detuned square waves at inharmonic ratios give the metallic colour.
  static constexpr double kRatios[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  OnePole hp1(cut, rate), hp2(cut, rate);
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    double m = 0;
    for (double r : kRatios) m += std::sin(kTwoPi * r * scale * t) >= 0 ? 1.0 : -1.0;
    double v = (1.0 - metal) * noise.Next() + metal * m / 6.0;
    x[i] = hp2.High(hp1.High(v)) * std::exp(-t / decay);
  }
  return OneShot(x, level, rate);
}

SampleData NoiseSweep(Params& p) {
  double rate = p.Num("rate", 16726);
  double length = p.Num("length", 1.0);
  size_t n = size_t(length * rate);
  double attack = p.Num("attack", 0.0);
  double decay = p.Num("decay", 0.5);
  double cut = p.Num("highpass", 2000);
  auto [lp0, lp1] = p.Pair("lowpass", 9000, 9000);
  double resonance = p.Num("resonance", 0.0);
  double level = p.Num("level", 1.0);
  Noise noise{uint32_t(p.Num("seed", 4))};
  OnePole hp1(cut, rate), hp2(cut, rate);
  StateVariable svf;
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    double cutoff = lp0 * std::pow(lp1 / lp0, t / length);
    double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
    double v = svf.Low(hp2.High(hp1.High(noise.Next())), cutoff, rate, 1.4 - resonance);
    x[i] = v * env;
  }
  return OneShot(x, level, rate);
}

// Harmonic amplitude of the basic waveforms (band-limited by the caller).
double WaveHarmonic(const std::string& wave, int h, double width) {
  if (wave == "saw") return 1.0 / h;
  if (wave == "square") return h % 2 ? 1.0 / h : 0.0;
  if (wave == "tri") return h % 2 ? ((h / 2) % 2 ? -1.0 : 1.0) / (double(h) * h) : 0.0;
  if (wave == "sine") return h == 1 ? 1.0 : 0.0;
  if (wave == "pulse") return std::sin(std::numbers::pi * h * width) / h;
  return NAN;
}

// A smooth low-pass response with an optional resonant bump at the cut-off.
double FilterGain(double f, double cutoff, double slope, double resonance) {
  double g = 1.0 / std::sqrt(1.0 + std::pow(f / cutoff, 2.0 * slope));
  double d = (f - cutoff) / (0.25 * cutoff);
  return g * (1.0 + resonance * std::exp(-d * d));
}

SampleData Tone(Params& p) {
  double rate = p.Num("rate", 8363);
  int loop = int(p.Num("loop", 64));
  std::vector<double> cycles = p.Numbers("cycles", {1});
  std::vector<double> detune = p.Numbers("detune", {0});
  double chorus = p.Num("chorus", 1.0);
  std::string wave = p.Word("wave", "saw");
  double width = p.Num("width", 0.5);
  double attack = p.Num("attack", 0.0);
  double decay = p.Num("decay", 0.0);
  double sustain = p.Num("sustain", 1.0);
  auto [c0, c1] = p.Pair("cutoff", rate, rate);
  double slope = p.Num("slope", 1.0);
  double resonance = p.Num("resonance", 0.0);
  double level = p.Num("level", 1.0);
  bool oneShot = p.Has("length");
  double length = p.Num("length", 0.0);
  double head = p.Num("head", attack + decay);
  double sweep = p.Num("sweep", oneShot ? decay : head);
  bool randomPhase = p.Word("phase", "zero") == "random";
  Noise noise{uint32_t(p.Num("seed", 5))};
  if (loop < 2 || loop % 2) p.Fail("loop must be an even number of samples");
  if (std::isnan(WaveHarmonic(wave, 1, width))) p.Fail("unknown wave " + wave);

  // Every oscillator fits a whole number of cycles into the loop.
  struct Osc {
    double cycles;
    double amplitude;
    std::vector<double> phase;
  };
  std::vector<Osc> oscs;
  for (double c : cycles) {
    for (double d : detune) {
      if (c + d <= 0 || std::fabs(c + d - std::round(c + d)) > 1e-9) {
        p.Fail("cycles plus detune must be whole numbers");
      }
      Osc osc{c + d, d == 0 ? 1.0 : chorus, {}};
      int harmonics = int(std::ceil(loop / (2.0 * osc.cycles))) - 1;
      for (int h = 0; h < harmonics; ++h) {
        osc.phase.push_back(randomPhase ? kTwoPi * noise.Next() : 0.0);
      }
      oscs.push_back(osc);
    }
  }

  size_t headLen = oneShot ? 0 : size_t(std::lround(head * rate / 2.0)) * 2;
  size_t n = oneShot ? size_t(length * rate) : headLen + size_t(loop);
  double headTime = double(headLen) / rate;
  std::vector<double> x(n);
  std::vector<std::vector<double>> gains(oscs.size());
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    double env, cutoff;
    if (oneShot) {
      env = decay > 0 ? std::exp(-std::max(0.0, t - attack) / decay) : 1.0;
      cutoff = c1 + (c0 - c1) * (sweep > 0 ? std::exp(-t / sweep) : 0.0);
    } else {
      double tail = std::min(t, headTime);  // constant from the loop start on
      env = sustain + (1.0 - sustain) * Landing(tail - attack, headTime - attack, decay);
      if (tail < attack) env = 1.0;
      cutoff = c1 + (c0 - c1) * Landing(tail, headTime, sweep);
    }
    if (t < attack) {
      double a = std::sin(0.5 * std::numbers::pi * t / attack);
      env *= a * a;
    }
    // Harmonic gains change slowly; refresh them every 8 samples and at the loop start.
    if (i % 8 == 0 || i == headLen) {
      for (size_t o = 0; o < oscs.size(); ++o) {
        double f = oscs[o].cycles * rate / loop;
        gains[o].resize(oscs[o].phase.size());
        for (size_t h = 0; h < gains[o].size(); ++h) {
          int k = int(h) + 1;
          gains[o][h] = oscs[o].amplitude * WaveHarmonic(wave, k, width) *
                        FilterGain(k * f, cutoff, slope, resonance);
        }
      }
    }
    double v = 0;
    for (size_t o = 0; o < oscs.size(); ++o) {
      double w = kTwoPi * oscs[o].cycles * double(i % size_t(loop)) / loop;
      for (size_t h = 0; h < gains[o].size(); ++h) {
        v += gains[o][h] * std::sin(w * double(h + 1) + oscs[o].phase[h]);
      }
    }
    x[i] = v * env;
  }
  if (oneShot) return OneShot(x, level, rate);
  return {Quantise(x, level), int(headLen), loop};
}

// Two-operator FM (bells and plucks), one-shot.
SampleData Fm(Params& p) {
  double rate = p.Num("rate", 8363);
  int loop = int(p.Num("loop", 64));
  double cycles = p.Num("cycles", 1);
  double ratio = p.Num("ratio", 3.5);
  auto [i0, i1] = p.Pair("index", 4, 0.5);
  double indexDecay = p.Num("indexdecay", 0.2);
  double attack = p.Num("attack", 0.002);
  double decay = p.Num("decay", 0.5);
  double length = p.Num("length", 1.0);
  double level = p.Num("level", 1.0);
  double f = cycles * rate / loop;
  size_t n = size_t(length * rate);
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    double index = i1 + (i0 - i1) * std::exp(-t / indexDecay);
    double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    x[i] = env * std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * f * ratio * t));
  }
  return OneShot(x, level, rate);
}

}  // namespace

SampleData Synthesize(const SampleDef& def) {
  Params p(def);
  SampleData data;
  if (def.voice == "kick") {
    data = Kick(p);
  } else if (def.voice == "snare") {
    data = Snare(p);
  } else if (def.voice == "hat") {
    data = Hat(p);
  } else if (def.voice == "noise") {
    data = NoiseSweep(p);
  } else if (def.voice == "tone") {
    data = Tone(p);
  } else if (def.voice == "fm") {
    data = Fm(p);
  } else {
    p.Fail("unknown voice " + def.voice);
  }
  p.CheckAllUsed();
  if (data.pcm.size() > 131070) p.Fail("longer than 131070 bytes");
  return data;
}
