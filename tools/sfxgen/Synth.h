// The building blocks of the effect synthesiser: band-limited oscillators with pitch glides and
// vibrato, ADSR envelopes, inharmonic bells, filtered noise and a finishing pass. Signals are mono
// floats at 44.1 kHz; everything is deterministic, so a build always writes the same files.
#pragma once

#include <cstdint>
#include <vector>

namespace sfx {

inline constexpr int SampleRate = 44100;
using Signal = std::vector<float>;

Signal MakeSignal(double seconds);
double Seconds(const Signal& s);

// Attack and release are raised-cosine ramps (no corners, so no clicks); decay falls exponentially
// towards the sustain level.
struct Adsr {
  double attack = 0.005;
  double decay = 0.05;
  double sustain = 0.7;
  double release = 0.05;
  double Level(double t, double length) const;
};

enum class Wave { Sine, Triangle, Square, Saw };

// One oscillator note. The pitch glides exponentially from `freq` to `freqEnd` over the first
// `glide` part of the note (0..1), then holds.
struct Note {
  double start = 0;
  double length = 0.2;
  double freq = 440;
  double freqEnd = 0;  // 0: no glide
  double glide = 1;
  Wave wave = Wave::Sine;
  double tilt = 1;  // harmonic n has amplitude 1/n^tilt (square and saw); larger is mellower
  double gain = 1;
  Adsr env;
  double vibratoRate = 0;   // Hz
  double vibratoDepth = 0;  // semitones, peak
};
void AddNote(Signal& out, const Note& note);

// A struck bell: a few inharmonic partials, the higher ones dying sooner.
struct Bell {
  double start = 0;
  double freq = 1000;
  double length = 0.8;
  double gain = 1;
  double brightness = 1;  // scales the upper partials
};
void AddBell(Signal& out, const Bell& bell);

// White noise through a state-variable filter whose cutoff glides exponentially.
struct Noise {
  double start = 0;
  double length = 0.2;
  double gain = 1;
  Adsr env;
  double cutoff = 2000;
  double cutoffEnd = 0;  // 0: fixed
  double q = 0.707;
  bool bandPass = false;
  uint32_t seed = 1;
};
void AddNoise(Signal& out, const Noise& noise);

// A gentle two-pole low-pass (Butterworth at the default q).
void LowPass(Signal& s, double cutoff, double q = 0.707);
// DC removal, short raised-cosine fades at both ends, peak normalised to `peakDb` dBFS.
void Finish(Signal& s, double peakDb = -3.0);

// Musical pitch of a MIDI note number (69 = A4 = 440 Hz).
double Midi(double note);

}  // namespace sfx
