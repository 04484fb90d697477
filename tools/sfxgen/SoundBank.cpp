// The recipes. The blob is soft and jelly-like, so its own actions (squash, jump, spin, land) are
// round sine and triangle tones with a wobble; rewards (coin, key, dings, jingle) are bright, in
// C major, so a run's sounds sit in one key; hurt sounds (smaller, crash) fall and darken.
#include "tools/sfxgen/SoundBank.h"

namespace sfx {

namespace {

Signal Squash() {  // a soft squelch as the blob is pressed down
  Signal s = MakeSignal(0.30);
  AddNote(s, {.length = 0.30,
              .freq = 380,
              .freqEnd = 210,
              .glide = 0.8,
              .wave = Wave::Triangle,
              .gain = 0.8,
              .env = {0.02, 0.12, 0.55, 0.12},
              .vibratoRate = 17,
              .vibratoDepth = 0.6});
  AddNote(s, {.length = 0.30, .freq = 190, .freqEnd = 105, .glide = 0.8, .gain = 0.3, .env = {0.03, 0.1, 0.6, 0.12}});
  AddNoise(s, {.length = 0.18,
               .gain = 0.35,
               .env = {0.01, 0.08, 0.2, 0.06},
               .cutoff = 1400,
               .cutoffEnd = 500,
               .q = 1.2,
               .bandPass = true,
               .seed = 11});
  LowPass(s, 3000);
  Finish(s);
  return s;
}

Signal Jump() {  // a quick springy rise that wobbles as the spring lets go
  Signal s = MakeSignal(0.32);
  AddNote(s, {.length = 0.32,
              .freq = 260,
              .freqEnd = 780,
              .glide = 0.55,
              .wave = Wave::Triangle,
              .gain = 0.9,
              .env = {0.006, 0.12, 0.5, 0.14},
              .vibratoRate = 14,
              .vibratoDepth = 0.35});
  AddNote(s,
          {.length = 0.28, .freq = 520, .freqEnd = 1560, .glide = 0.6, .gain = 0.25, .env = {0.006, 0.08, 0.3, 0.12}});
  LowPass(s, 6000);
  Finish(s);
  return s;
}

Signal Spin() {  // a whoosh that swells and turns, with a warbling whistle under it
  Signal s = MakeSignal(0.55);
  AddNoise(s, {.length = 0.55,
               .gain = 1.0,
               .env = {0.15, 0.2, 0.8, 0.25},
               .cutoff = 500,
               .cutoffEnd = 2600,
               .q = 2.5,
               .bandPass = true,
               .seed = 23});
  AddNote(s, {.length = 0.55,
              .freq = 520,
              .freqEnd = 880,
              .glide = 1,
              .gain = 0.22,
              .env = {0.12, 0.2, 0.7, 0.25},
              .vibratoRate = 11,
              .vibratoDepth = 1.2});
  LowPass(s, 5000);
  Finish(s);
  return s;
}

Signal Land() {  // a padded thump; the pat on top keeps it audible on small phone speakers
  Signal s = MakeSignal(0.24);
  AddNote(s, {.length = 0.24, .freq = 160, .freqEnd = 55, .glide = 0.5, .gain = 0.8, .env = {0.003, 0.09, 0.25, 0.1}});
  AddNote(s, {.length = 0.16,
              .freq = 330,
              .freqEnd = 150,
              .glide = 0.6,
              .wave = Wave::Triangle,
              .gain = 0.45,
              .env = {0.003, 0.05, 0.2, 0.08}});
  AddNoise(s, {.length = 0.07,
               .gain = 0.8,
               .env = {0.002, 0.03, 0.1, 0.03},
               .cutoff = 1300,
               .cutoffEnd = 400,
               .q = 1.0,
               .bandPass = true,
               .seed = 5});
  LowPass(s, 2500);
  Finish(s);
  return s;
}

Signal Bigger() {  // a bouncy major arpeggio up: G4 B4 D5 G5
  Signal s = MakeSignal(0.50);
  const double notes[] = {67, 71, 74, 79};
  for (int i = 0; i < 4; ++i) {
    double start = 0.075 * i;
    double f = Midi(notes[i]);
    AddNote(s, {.start = start,
                .length = i == 3 ? 0.5 - start : 0.12,
                .freq = f * 0.94,
                .freqEnd = f,
                .glide = 0.25,
                .wave = Wave::Square,
                .tilt = 1.8,
                .gain = 0.55,
                .env = {0.004, 0.06, 0.45, 0.06},
                .vibratoRate = i == 3 ? 9.0 : 0.0,
                .vibratoDepth = i == 3 ? 0.25 : 0});
  }
  LowPass(s, 4500);
  Finish(s);
  return s;
}

Signal Smaller() {  // a deflating minor fall: D5 Bb4 G4 D4, slower and darker than growing
  Signal s = MakeSignal(0.55);
  const double notes[] = {74, 70, 67, 62};
  for (int i = 0; i < 4; ++i) {
    double start = 0.09 * i;
    double f = Midi(notes[i]);
    AddNote(s, {.start = start,
                .length = i == 3 ? 0.55 - start : 0.14,
                .freq = f,
                .freqEnd = f * 0.95,
                .glide = 1,
                .wave = Wave::Square,
                .tilt = 2.2,
                .gain = 0.55,
                .env = {0.006, 0.07, 0.5, 0.07},
                .vibratoRate = i == 3 ? 7.0 : 0.0,
                .vibratoDepth = i == 3 ? 0.4 : 0});
  }
  LowPass(s, 2800);
  Finish(s);
  return s;
}

Signal Crash() {  // a dull splat: a dark noise burst over a sinking, wobbling low tone
  Signal s = MakeSignal(0.60);
  AddNoise(s, {.length = 0.45,
               .gain = 1.0,
               .env = {0.004, 0.18, 0.12, 0.2},
               .cutoff = 1500,
               .cutoffEnd = 160,
               .q = 0.8,
               .seed = 77});
  AddNote(s, {.length = 0.6,
              .freq = 170,
              .freqEnd = 42,
              .glide = 0.8,
              .wave = Wave::Triangle,
              .gain = 0.9,
              .env = {0.004, 0.2, 0.3, 0.22},
              .vibratoRate = 19,
              .vibratoDepth = 0.8});
  LowPass(s, 2000);
  Finish(s);
  return s;
}

Signal Coin() {  // two quick bright notes, B5 then E6
  Signal s = MakeSignal(0.42);
  AddNote(s, {.length = 0.08,
              .freq = Midi(83),
              .wave = Wave::Square,
              .tilt = 1.6,
              .gain = 0.5,
              .env = {0.002, 0.05, 0.8, 0.01}});
  AddNote(s, {.start = 0.075,
              .length = 0.345,
              .freq = Midi(88),
              .wave = Wave::Square,
              .tilt = 1.6,
              .gain = 0.5,
              .env = {0.002, 0.12, 0.35, 0.2}});
  AddNote(s, {.start = 0.075, .length = 0.345, .freq = Midi(100), .gain = 0.08, .env = {0.002, 0.06, 0.1, 0.2}});
  LowPass(s, 7000);
  Finish(s);
  return s;
}

Signal Key() {  // a sparkling run of bells up an E major chord
  Signal s = MakeSignal(0.70);
  const double notes[] = {88, 92, 95, 100};
  for (int i = 0; i < 4; ++i)
    AddBell(s, {.start = 0.055 * i,
                .freq = Midi(notes[i]),
                .length = 0.7 - 0.055 * i,
                .gain = 1.0 - 0.15 * i,
                .brightness = 0.8});
  LowPass(s, 9000);
  Finish(s);
  return s;
}

Signal Ding(double midi) {  // one bell note; the three stars climb C6, E6, G6
  Signal s = MakeSignal(0.90);
  AddBell(s, {.freq = Midi(midi), .length = 0.9, .gain = 1.0, .brightness = 0.7});
  AddNote(s, {.length = 0.9, .freq = Midi(midi - 12), .gain = 0.18, .env = {0.004, 0.3, 0.2, 0.4}});
  LowPass(s, 9000);
  Finish(s);
  return s;
}
Signal Ding1() { return Ding(84); }
Signal Ding2() { return Ding(88); }
Signal Ding3() { return Ding(91); }

Signal Success() {  // a short fanfare: C5 E5 G5 up to a held C6 over a soft chord, with a sparkle
  Signal s = MakeSignal(1.35);
  const double lead[] = {72, 76, 79};
  for (int i = 0; i < 3; ++i)
    AddNote(s, {.start = 0.1 * i,
                .length = 0.11,
                .freq = Midi(lead[i]),
                .wave = Wave::Square,
                .tilt = 1.9,
                .gain = 0.45,
                .env = {0.004, 0.05, 0.6, 0.03}});
  AddNote(s, {.start = 0.3,
              .length = 1.05,
              .freq = Midi(84),
              .wave = Wave::Square,
              .tilt = 1.9,
              .gain = 0.45,
              .env = {0.004, 0.35, 0.35, 0.55},
              .vibratoRate = 5.5,
              .vibratoDepth = 0.15});
  const double chord[] = {60, 64, 67};
  for (double c : chord)
    AddNote(s, {.start = 0.3,
                .length = 1.05,
                .freq = Midi(c),
                .wave = Wave::Triangle,
                .gain = 0.22,
                .env = {0.03, 0.4, 0.5, 0.6}});
  AddBell(s, {.start = 0.3, .freq = Midi(96), .length = 0.9, .gain = 0.35, .brightness = 0.6});
  AddBell(s, {.start = 0.42, .freq = Midi(100), .length = 0.8, .gain = 0.25, .brightness = 0.6});
  LowPass(s, 7000);
  Finish(s);
  return s;
}

}  // namespace

const std::vector<Recipe>& SoundBank() {
  static const std::vector<Recipe> bank = {
      {"squash", Squash},   {"jump", Jump},   {"spin", Spin},      {"land", Land}, {"bigger", Bigger},
      {"smaller", Smaller}, {"crash", Crash}, {"coin", Coin},      {"key", Key},   {"ding1", Ding1},
      {"ding2", Ding2},     {"ding3", Ding3}, {"success", Success}};
  return bank;
}

}  // namespace sfx
