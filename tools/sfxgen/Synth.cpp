// Synth: oscillators are additive (summed sine harmonics faded out above 8 kHz), so sweeps never
// alias into harsh whistles; filters are the trapezoidal state-variable form, stable while the
// cutoff moves.
#include "tools/sfxgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace sfx {

namespace {

// Renders sounds into a buffer whose length MakeSignal fixes at the start. Notes, bells and noise
// are then summed onto what the buffer already holds, so layers mix in any order, and whatever
// runs past its end is cut off. LowPass and Finish rework the whole mix in place, so they come
// after the layers, with Finish last because it sets the final peak. Times are in seconds until
// Index turns them into sample counts.
constexpr double Pi = 3.14159265358979323846;
constexpr double Tau = 2 * Pi;

double RaisedCosine(double u) { return 0.5 - 0.5 * std::cos(Pi * std::clamp(u, 0.0, 1.0)); }

// 1 below 8 kHz falling smoothly to 0 at 12 kHz: the top of every oscillator's spectrum.
double HarmonicWeight(double hz) {
  if (hz <= 8000) return 1;
  if (hz >= 12000) return 0;
  return 1 - RaisedCosine((hz - 8000) / 4000);
}

// ic1 and ic2 carry the filter's memory from one sample to the next, so each signal needs its own
// instance, run in sample order.
struct Svf {
  double ic1 = 0, ic2 = 0;
  double low = 0, band = 0;
  void Run(double x, double cutoff, double q) {
    // The tangent grows without bound towards half the sample rate; the 0.45 limit keeps g finite.
    double g = std::tan(Pi * std::clamp(cutoff, 10.0, 0.45 * SampleRate) / SampleRate);
    double k = 1 / q;
    double a1 = 1 / (1 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    low = v2;
    band = v1;
  }
};

size_t Index(double t) { return static_cast<size_t>(std::max(0.0, std::round(t * SampleRate))); }

// Moves by equal ratios in equal times, which the ear hears as an even sweep: 260 to 780 passes
// about 450 halfway. A target of zero or less means no glide.
double Glide(double from, double to, double u) {
  return to > 0 ? from * std::pow(to / from, std::clamp(u, 0.0, 1.0)) : from;
}

}  // namespace

Signal MakeSignal(double seconds) { return Signal(Index(seconds), 0.0f); }
double Seconds(const Signal& s) { return static_cast<double>(s.size()) / SampleRate; }
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

double Adsr::Level(double t, double length) const {
  if (t < 0 || t >= length) return 0;
  double level;
  if (t < attack) {
    level = RaisedCosine(t / attack);
  } else {
    // The floor keeps a zero decay from dividing by zero.
    double d = std::max(decay, 1e-4);
    level = sustain + (1 - sustain) * std::exp(-(t - attack) * 4.6 / d);  // ~1% of the way left after `decay`
  }
  double untilEnd = length - t;
  // Release scales the level reached so far, so a note too short to finish its attack or decay
  // still fades to silence.
  if (untilEnd < release) level *= RaisedCosine(untilEnd / release);
  return level;
}

void AddNote(Signal& out, const Note& n) {
  size_t first = Index(n.start);
  size_t count = Index(n.length);
  double phase = 0;
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    double t = static_cast<double>(i) / SampleRate;
    // glide is a fraction of the length: 0.55 of a 0.32 s note arrives at 0.176 s, then holds. A
    // glide of zero starts at the end pitch.
    double f = Glide(n.freq, n.freqEnd, n.glide > 0 ? t / (n.glide * n.length) : 1);
    if (n.vibratoDepth > 0) f *= std::pow(2.0, n.vibratoDepth * std::sin(Tau * n.vibratoRate * t) / 12);
    // Summing the phase step by step keeps the wave continuous while f changes; sin(Tau * f * t)
    // would jump.
    phase += Tau * f / SampleRate;
    // Dropping whole turns changes no harmonic, since h is an integer, and keeps the phase small
    // enough to stay precise.
    if (phase > Tau * 1024) phase -= Tau * 1024;
    double v = 0;
    switch (n.wave) {
      case Wave::Sine:
        v = std::sin(phase);
        break;
      case Wave::Triangle:
        for (int h = 1; h * f < 12000; h += 2) {
          double sign = ((h / 2) % 2 == 0) ? 1 : -1;
          v += sign * HarmonicWeight(h * f) * std::sin(h * phase) / (h * h);
        }
        // The odd 1/h² terms sum to Pi²/8, so this brings the full triangle's peak to 1.
        v *= 8 / (Pi * Pi);
        break;
      case Wave::Square:
        for (int h = 1; h * f < 12000; h += 2) v += HarmonicWeight(h * f) * std::sin(h * phase) / std::pow(h, n.tilt);
        v *= 4 / Pi;
        break;
      case Wave::Saw:
        for (int h = 1; h * f < 12000; ++h) v += HarmonicWeight(h * f) * std::sin(h * phase) / std::pow(h, n.tilt);
        v *= 2 / Pi;
        break;
    }
    out[first + i] += static_cast<float>(v * n.gain * n.env.Level(t, n.length));
  }
}

void AddBell(Signal& out, const Bell& b) {
  // Partial ratios and decay times of a small bright bell (a touch of inharmonicity keeps it
  // metallic without sounding out of tune).
  struct Partial {
    double ratio, amp, decay;
  };
  const Partial partials[] = {{1.0, 1.0, 0.30},
                              {2.0, 0.45, 0.16},
                              {2.76, 0.22 * b.brightness, 0.09},
                              {4.07, 0.12 * b.brightness, 0.06},
                              {5.40, 0.06 * b.brightness, 0.04}};
  size_t first = Index(b.start);
  size_t count = Index(b.length);
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    double t = static_cast<double>(i) / SampleRate;
    double attack = RaisedCosine(t / 0.003);
    double tail = RaisedCosine((b.length - t) / 0.05);
    double v = 0;
    for (const Partial& p : partials) {
      double hz = b.freq * p.ratio;
      // The table's decay times suit a 0.8 s bell and stretch with length: at 1.6 s each partial
      // rings twice as long.
      v += HarmonicWeight(hz) * p.amp * std::exp(-t / (p.decay * b.length / 0.8)) * std::sin(Tau * hz * t);
    }
    out[first + i] += static_cast<float>(v * b.gain * attack * tail);
  }
}

void AddNoise(Signal& out, const Noise& n) {
  size_t first = Index(n.start);
  size_t count = Index(n.length);
  // Xorshift never leaves zero, so a zero seed becomes 1.
  uint32_t state = n.seed ? n.seed : 1;
  Svf filter;
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    double t = static_cast<double>(i) / SampleRate;
    state ^= state << 13;  // xorshift32: cheap, repeatable white noise
    state ^= state >> 17;
    state ^= state << 5;
    double white = static_cast<double>(state) / 2147483648.0 - 1.0;
    filter.Run(white, Glide(n.cutoff, n.cutoffEnd, t / n.length), n.q);
    double v = n.bandPass ? filter.band : filter.low;
    out[first + i] += static_cast<float>(v * n.gain * n.env.Level(t, n.length));
  }
}

void LowPass(Signal& s, double cutoff, double q) {
  Svf filter;
  for (float& x : s) {
    filter.Run(x, cutoff, q);
    x = static_cast<float>(filter.low);
  }
}

void Finish(Signal& s, double peakDb) {
  // DC blocker at ~20 Hz: glides and noise can leave an offset that would click at the edges.
  const double r = 1 - Tau * 20 / SampleRate;
  double x1 = 0, y1 = 0;
  for (float& x : s) {
    double y = x - x1 + r * y1;
    x1 = x;
    y1 = y;
    x = static_cast<float>(y);
  }
  // Capping each fade at a quarter of the signal keeps the two from overlapping in very short
  // sounds.
  const size_t fadeIn = std::min(s.size() / 4, Index(0.002));
  const size_t fadeOut = std::min(s.size() / 4, Index(0.015));
  for (size_t i = 0; i < fadeIn; ++i) s[i] *= static_cast<float>(RaisedCosine(static_cast<double>(i) / fadeIn));
  for (size_t i = 0; i < fadeOut; ++i)
    s[s.size() - 1 - i] *= static_cast<float>(RaisedCosine(static_cast<double>(i) / fadeOut));
  float peak = 0;
  for (float x : s) peak = std::max(peak, std::fabs(x));
  // An empty or silent signal has no peak to divide by.
  if (peak <= 0) return;
  float scale = static_cast<float>(std::pow(10.0, peakDb / 20) / peak);
  for (float& x : s) x *= scale;
}

}  // namespace sfx
