/*
 * Renders short sound effects and a 16-second music loop into float sample buffers. Each effect is
 * a recipe function: it starts with an empty buffer, lets play() and noise() add tones and
 * filtered noise at given times, and passes the result through normalised() for its final level.
 * play() and noise() grow the buffer as needed and add to what it holds, so layers may overlap.
 * The table behind soundEffects() pairs file names with recipes and renders nothing itself.
 */
#include "tools/gen_content/audio_synth.h"

#include <algorithm>
#include <cmath>

#include "tools/gen_content/rng.h"
#include "tools/gen_content/wav_writer.h"

namespace gen {
namespace {

constexpr float kPi = 3.14159265f;
// Kept as a float so that i / kRate gives fractional seconds instead of an integer division.
constexpr float kRate = static_cast<float>(kSampleRate);

// Equal temperament from note 69 = 440 Hz; 12 notes up doubles the frequency, so 81 gives 880 Hz
// and 57 gives 220 Hz.
float midiHz(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

enum class Wave { Sine, Triangle, Saw, Square, Bell };

// PolyBLEP correction that takes the aliasing edge off saw and square waves.
float polyBlep(float t, float dt) {
  // t is the phase and dt the phase step of one sample, so the correction touches only the samples
  // next to the jump. Here, just after the wrap, it runs from -1 at t = 0 up to 0 at t = dt.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  // Just before the wrap it climbs from 0 to 1. A saw near +1 is thus pulled to 0, and the one
  // restarting at -1 is lifted to 0, so both sides meet in the middle.
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

float oscillator(Wave wave, float phase, float dt) {  // phase in [0, 1)
  switch (wave) {
    case Wave::Sine: return std::sin(2 * kPi * phase);
    case Wave::Triangle: return 1.0f - 4.0f * std::fabs(phase - 0.5f);
    case Wave::Saw: return 2.0f * phase - 1.0f - polyBlep(phase, dt);
    // A square jumps twice per cycle: up at phase 0, where the correction is added, and down at
    // 0.5, where it is subtracted. The second lookup uses the phase moved by half a cycle so that
    // the downward jump lands on 0.
    case Wave::Square: {
      float v = phase < 0.5f ? 1.0f : -1.0f;
      v += polyBlep(phase, dt);
      float shifted = phase + 0.5f;
      if (shifted >= 1.0f) shifted -= 1.0f;
      return v - polyBlep(shifted, dt);
    }
    // Scaled to 0.8 to leave room for the 0.2 partial, so the sum stays within [-1, 1].
    case Wave::Bell:  // the inharmonic partial is added by play(), which keeps its own phase
      return std::sin(2 * kPi * phase) * 0.8f;
  }
  return 0.0f;
}

// The recipes fill this with designated initialisers, which must follow declaration order, so
// moving a field breaks them. Keep attack and release above 0: play() divides by both, and the
// ramps they give are what silence the note's ends.
struct Note {
  float start = 0, length = 0.2f;  // seconds
  float hz = 440, amp = 0.3f;
  Wave wave = Wave::Sine;
  float attack = 0.005f, release = 0.05f;
  float decay = 0;        // > 0: exponential decay time constant (plucked / struck sounds)
  float bendTo = 0;       // > 0: glide to this frequency over the note
  float vibrato = 0;      // depth in semitones
  float brightness = 1;   // < 1 dulls the tone with a one-pole low-pass
};

// Adds one note to the buffer; the note is exactly silent at its start and its end.
void play(std::vector<float>& out, const Note& n) {
  // start must not be negative, since it is converted to an unsigned index. The buffer gets one
  // sample beyond the note, which the loop leaves untouched.
  size_t begin = static_cast<size_t>(n.start * kRate);
  size_t count = static_cast<size_t>(n.length * kRate);
  if (out.size() < begin + count + 1) out.resize(begin + count + 1, 0.0f);
  float phase = 0, bellPhase = 0, low = 0;
  // One-pole coefficient for a cutoff between 300 Hz and 8000 Hz: brightness 0.25 gives 300 + 1925
  // = 2225 Hz. At brightness 1 or more the filtered value is computed but not used.
  float lowpass = 1.0f - std::exp(-2 * kPi * std::min(8000.0f, 300.0f + 7700.0f * n.brightness) / kRate);
  for (size_t i = 0; i < count; ++i) {
    float t = i / kRate;
    float hz = n.hz;
    // The glide is geometric, so it covers equal musical intervals in equal times: from 130 to 45
    // Hz it passes about 76 Hz halfway, not 87.5.
    if (n.bendTo > 0) hz = n.hz * std::pow(n.bendTo / n.hz, t / n.length);
    // The pitch swings 5.5 times a second, up to n.vibrato semitones either way.
    if (n.vibrato > 0) hz *= std::pow(2.0f, n.vibrato * std::sin(2 * kPi * 5.5f * t) / 12.0f);
    float dt = hz / kRate;
    // The linear attack and release ramps and the decay are multiplied. A note shorter than attack
    // plus release therefore never reaches its full level.
    float env = std::min(1.0f, t / n.attack);
    env *= std::min(1.0f, (n.length - t) / n.release);
    if (n.decay > 0) env *= std::exp(-t / n.decay);
    float v = oscillator(n.wave, phase, dt);
    if (n.wave == Wave::Bell) {
      v += 0.2f * std::sin(2 * kPi * bellPhase) * std::exp(-t * 12.0f);
      // The partial sits at 2.76 times the note's frequency and fades with its own time constant
      // of 1/12 s, so the strike sounds brighter than the tail.
      bellPhase += dt * 2.76f;
      if (bellPhase >= 1.0f) bellPhase -= 1.0f;
    }
    low += (v - low) * lowpass;
    out[begin + i] += (n.brightness < 1 ? low : v) * n.amp * env;
    // The phase is accumulated step by step rather than computed from t, so glides and vibrato
    // change the pitch without a jump in the wave. One subtraction is enough to wrap it while hz
    // stays below the sample rate.
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
  }
}

// Noise through a band-pass whose centre glides from hz0 to hz1.
void noise(std::vector<float>& out, float start, float length, float amp, float hz0, float hz1,
           float attack, float decay, uint64_t seed) {
  Rng rng(seed);
  size_t begin = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(length * kRate);
  if (out.size() < begin + count + 1) out.resize(begin + count + 1, 0.0f);
  float low = 0, band = 0;  // state-variable filter
  for (size_t i = 0; i < count; ++i) {
    float t = i / kRate;
    float hz = hz0 * std::pow(hz1 / hz0, t / length);
    // Capping the centre at a sixth of the sample rate keeps f at or below 2 sin(pi / 6) = 1,
    // because this filter becomes unstable when f grows too large.
    float f = 2.0f * std::sin(kPi * std::min(hz, kRate / 6) / kRate);
    float in = rng.unit() * 2.0f - 1.0f;
    // The order matters: low uses the previous sample's band, high uses the new low, and band then
    // takes in high. The 0.7 is the damping; a smaller value would ring more.
    low += f * band;
    float high = in - low - 0.7f * band;
    band += f * high;
    // The last factor fades the final 10 ms to zero, since the exponential decay alone would stop
    // on a small step.
    float env = std::min(1.0f, t / attack) * std::exp(-t / decay) * std::min(1.0f, (length - t) / 0.01f);
    out[begin + i] += band * amp * env;
  }
}

// Scales the loudest sample to peak: with a maximum of 1.6 and a peak of 0.8 everything is halved.
// The amp values in a recipe are therefore only relative, and raising one layer can lower the
// others. A silent buffer is returned as it is, avoiding a division by zero.
std::vector<float> normalised(std::vector<float> s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : s) v *= peak / m;
  return s;
}

std::vector<float> menuClick() {
  std::vector<float> s;
  play(s, {.start = 0, .length = 0.06f, .hz = 1800, .amp = 0.6f, .attack = 0.001f, .release = 0.01f, .decay = 0.012f});
  play(s, {.start = 0, .length = 0.05f, .hz = 900, .amp = 0.3f, .wave = Wave::Triangle, .attack = 0.001f, .release = 0.01f, .decay = 0.01f});
  noise(s, 0, 0.02f, 0.5f, 4000, 3000, 0.001f, 0.004f, 11);
  return normalised(s, 0.8f);
}

std::vector<float> correctAnswer() {
  std::vector<float> s;
  // A rising C major arpeggio. Notes start 75 ms apart but last 220 ms or more, so they ring into
  // each other.
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    float len = i == 3 ? 0.45f : 0.22f;
    play(s, {.start = i * 0.075f, .length = len, .hz = midiHz(notes[i]), .amp = 0.4f, .wave = Wave::Bell,
             .attack = 0.004f, .release = 0.06f, .decay = 0.18f});
    play(s, {.start = i * 0.075f, .length = len, .hz = midiHz(notes[i]), .amp = 0.12f, .wave = Wave::Square,
             .attack = 0.004f, .release = 0.06f, .decay = 0.08f, .brightness = 0.3f});
  }
  return normalised(s, 0.85f);
}

std::vector<float> wrongAnswer() {
  std::vector<float> s;
  play(s, {.start = 0, .length = 0.2f, .hz = 196, .amp = 0.5f, .wave = Wave::Saw, .attack = 0.005f,
           .release = 0.04f, .bendTo = 185, .vibrato = 0.3f, .brightness = 0.25f});
  play(s, {.start = 0.22f, .length = 0.42f, .hz = 156, .amp = 0.5f, .wave = Wave::Saw, .attack = 0.005f,
           .release = 0.12f, .bendTo = 110, .vibrato = 0.4f, .brightness = 0.2f});
  // Stays about 2 Hz above the saw, from 158 against 156 down to 112 against 110, so the two beat
  // roughly.
  play(s, {.start = 0.22f, .length = 0.42f, .hz = 158, .amp = 0.3f, .wave = Wave::Square, .attack = 0.005f,
           .release = 0.12f, .bendTo = 112, .brightness = 0.15f});
  return normalised(s, 0.8f);
}

std::vector<float> winner() {
  std::vector<float> s;
  struct { float at, len; int note; } line[] = {{0.0f, 0.14f, 67}, {0.15f, 0.14f, 72}, {0.30f, 0.14f, 76},
                                                {0.45f, 0.30f, 79}, {0.80f, 0.14f, 76}, {0.95f, 1.15f, 79}};
  // Only the closing 1.15 s note passes the 0.5 s test and gets the long release and vibrato; the
  // 0.30 s note counts as short.
  for (auto& n : line) {
    play(s, {.start = n.at, .length = n.len, .hz = midiHz(n.note), .amp = 0.35f, .wave = Wave::Saw,
             .attack = 0.02f, .release = n.len > 0.5f ? 0.5f : 0.05f, .vibrato = n.len > 0.5f ? 0.15f : 0.0f,
             .brightness = 0.45f});
    play(s, {.start = n.at, .length = n.len, .hz = midiHz(n.note + 12), .amp = 0.1f, .wave = Wave::Square,
             .attack = 0.02f, .release = n.len > 0.5f ? 0.5f : 0.05f, .brightness = 0.3f});
  }
  // The chord starts with the last melody note at 0.95 s and ends with it at 2.1 s.
  for (int note : {48, 60, 64, 67}) {
    play(s, {.start = 0.95f, .length = 1.15f, .hz = midiHz(note), .amp = 0.18f, .wave = Wave::Saw,
             .attack = 0.03f, .release = 0.6f, .brightness = 0.3f});
  }
  for (int i = 0; i < 4; ++i)  // timpani-like hits under the run-up
    play(s, {.start = i * 0.15f, .length = 0.2f, .hz = 98, .amp = 0.35f, .attack = 0.002f, .release = 0.05f,
             .decay = 0.07f, .bendTo = 80});
  noise(s, 0.95f, 1.1f, 0.25f, 7000, 5000, 0.01f, 0.45f, 33);  // cymbal
  return normalised(s, 0.85f);
}

std::vector<float> quizJingle() {
  std::vector<float> s;
  const int notes[] = {67, 72, 76};
  for (int i = 0; i < 3; ++i)
    play(s, {.start = i * 0.1f, .length = 0.25f, .hz = midiHz(notes[i]), .amp = 0.45f, .wave = Wave::Bell,
             .attack = 0.003f, .release = 0.05f, .decay = 0.09f});
  for (int note : {72, 76, 79, 84})
    play(s, {.start = 0.34f, .length = 0.5f, .hz = midiHz(note), .amp = 0.25f, .wave = Wave::Bell,
             .attack = 0.003f, .release = 0.15f, .decay = 0.2f});
  return normalised(s, 0.85f);
}

std::vector<float> cardSwish() {
  std::vector<float> s;
  noise(s, 0, 0.3f, 1.0f, 700, 6000, 0.06f, 0.09f, 55);
  // Enters 20 ms later with a different seed, so that it does not repeat the first layer's noise.
  noise(s, 0.02f, 0.22f, 0.5f, 2000, 7000, 0.04f, 0.06f, 56);
  return normalised(s, 0.75f);
}

std::vector<float> hintSparkle() {
  std::vector<float> s;
  Rng rng(66);
  for (int i = 0; i < 14; ++i) {
    // Time is drawn before pitch from the same generator; swapping or adding draws changes every
    // later bell. The pitch jitter of up to 300 Hz exceeds the 250 Hz step, so a bell can fall
    // slightly below the one before.
    float at = i * 0.035f + rng.range(0.0f, 0.02f);
    float hz = 1800.0f + 250.0f * i + rng.range(0.0f, 300.0f);
    play(s, {.start = at, .length = 0.18f, .hz = hz, .amp = 0.22f, .wave = Wave::Bell, .attack = 0.002f,
             .release = 0.05f, .decay = 0.05f});
  }
  play(s, {.start = 0, .length = 0.7f, .hz = midiHz(84), .amp = 0.12f, .attack = 0.15f, .release = 0.3f,
           .bendTo = midiHz(91), .vibrato = 0.2f});
  return normalised(s, 0.8f);
}

std::vector<float> coinDing() {
  std::vector<float> s;
  // Lasts 80 ms while the next note starts at 75 ms, so its release overlaps that attack and
  // leaves no gap.
  play(s, {.start = 0, .length = 0.08f, .hz = midiHz(83), .amp = 0.4f, .wave = Wave::Square, .attack = 0.002f,
           .release = 0.01f, .brightness = 0.5f});
  play(s, {.start = 0.075f, .length = 0.5f, .hz = midiHz(88), .amp = 0.4f, .wave = Wave::Square,
           .attack = 0.002f, .release = 0.1f, .decay = 0.18f, .brightness = 0.5f});
  play(s, {.start = 0.075f, .length = 0.5f, .hz = midiHz(100), .amp = 0.15f, .wave = Wave::Bell,
           .attack = 0.002f, .release = 0.1f, .decay = 0.12f});
  return normalised(s, 0.8f);
}

}  // namespace

const std::vector<SoundEffect>& soundEffects() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid. The position in the list is the effect's number: add new entries at the end.
  static const std::vector<SoundEffect> all = {
      {"menu.wav", menuClick},   {"correctAnswer.wav", correctAnswer}, {"wrongAnswer.wav", wrongAnswer},
      {"winner.wav", winner},    {"quiz.wav", quizJingle},             {"card.wav", cardSwish},
      {"hint.wav", hintSparkle}, {"coin.wav", coinDing},
  };
  return all;
}

std::vector<float> musicLoop() {
  // 8 bars of 4/4 at 120 beats a minute: 16 s exactly. Chords I - V - vi - IV, twice.
  constexpr float beat = 0.5f, eighth = beat / 2, bar = 4 * beat;
  constexpr int bars = 8;
  const int roots[4] = {48, 43, 45, 41};  // C3 G2 A2 F2
  // The voicings are inverted so that no voice moves more than 4 semitones between bars, including
  // from the last chord back to the first.
  const int chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}};
  struct Step { int at, len, note; };  // in eighths within the bar
  // Each bar's steps fill exactly 8 eighths; a step reaching past 8 would run into the next bar
  // or, in the last one, over the loop's end.
  const std::vector<Step> melody[bars] = {
      {{0, 2, 76}, {2, 2, 79}, {4, 3, 84}, {7, 1, 79}},
      {{0, 2, 74}, {2, 2, 79}, {4, 2, 83}, {6, 2, 79}},
      {{0, 2, 76}, {2, 1, 72}, {3, 1, 76}, {4, 3, 81}, {7, 1, 79}},
      {{0, 2, 77}, {2, 2, 76}, {4, 2, 74}, {6, 2, 72}},
      {{0, 1, 76}, {1, 1, 79}, {2, 2, 84}, {4, 2, 83}, {6, 2, 79}},
      {{0, 2, 79}, {2, 2, 74}, {4, 3, 71}, {7, 1, 74}},
      {{0, 2, 72}, {2, 2, 76}, {4, 2, 81}, {6, 2, 79}},
      {{0, 2, 77}, {2, 2, 81}, {4, 4, 79}},
  };
  std::vector<float> s(static_cast<size_t>(bars * bar * kRate), 0.0f);
  for (int b = 0; b < bars; ++b) {
    float t0 = b * bar;
    int chord = b % 4;
    for (int note : chords[chord])  // soft pad, released inside the bar
      play(s, {.start = t0, .length = bar - 0.02f, .hz = midiHz(note), .amp = 0.07f, .wave = Wave::Triangle,
               .attack = 0.08f, .release = 0.3f});
    // Here note is an offset in semitones from the chord's root, not a MIDI number as in the
    // melody; 12 is the octave jump on the last two eighths.
    const Step bass[] = {{0, 3, 0}, {3, 1, 0}, {4, 2, 0}, {6, 2, 12}};
    for (auto st : bass)
      play(s, {.start = t0 + st.at * eighth, .length = st.len * eighth - 0.01f, .hz = midiHz(roots[chord] + st.note),
               .amp = 0.28f, .wave = Wave::Saw, .attack = 0.005f, .release = 0.04f, .decay = 0.35f,
               .brightness = 0.12f});
    for (auto st : melody[b])
      play(s, {.start = t0 + st.at * eighth, .length = st.len * eighth - 0.01f, .hz = midiHz(st.note),
               .amp = 0.16f, .wave = Wave::Square, .attack = 0.01f, .release = 0.06f, .decay = 0.5f,
               .vibrato = st.len > 2 ? 0.12f : 0.0f, .brightness = 0.35f});
    for (int k = 0; k < 4; ++k) {  // drums: kick on 1 and 3, snare on 2 and 4, hats on eighths
      float at = t0 + k * beat;
      if (k % 2 == 0)
        play(s, {.start = at, .length = 0.16f, .hz = 130, .amp = 0.5f, .attack = 0.002f, .release = 0.03f,
                 .decay = 0.06f, .bendTo = 45});
      else
        noise(s, at, 0.14f, 0.35f, 1800, 1400, 0.002f, 0.05f, 1000 + b * 4 + k);
      for (int h = 0; h < 2; ++h)
        noise(s, at + h * eighth, 0.04f, h ? 0.08f : 0.12f, 8000, 7000, 0.001f, 0.012f, 2000 + b * 8 + k * 2 + h);
    }
  }
  // Holds the length at 16 s even if an edited note made play() grow the buffer; such a note would
  // be cut off here and click at the seam.
  s.resize(static_cast<size_t>(bars * bar * kRate));  // notes all end inside the loop
  // Peaks lower than the effects, which use 0.75 to 0.85.
  return normalised(s, 0.7f);
}

}  // namespace gen
