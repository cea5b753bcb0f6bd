// Synthesizes the game's sound effects and its background tune.
//
// Usage: synth OUTDIR
// Writes box.wav, applous.WAV, jump.wav, next.wav, oop.wav and bg.wav (the tune, to be encoded
// as MP3 by the caller) into OUTDIR: 16-bit PCM stereo at 48000 Hz.
//
// Every random choice comes from a generator with a fixed seed, so a rerun writes the same bytes.
// Standalone on purpose: it needs nothing beyond the standard library.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Harmonics above this are left out so nothing folds back below the Nyquist frequency.
constexpr double kHarmonicLimit = 18000.0;

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
double gainToDb(double g) { return 20.0 * std::log10(std::max(g, 1e-12)); }

// SplitMix64: tiny, well mixed, and its output does not depend on the standard library.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double noise() { return range(-1.0, 1.0); }

  private:
    std::uint64_t state_;
};

// Zero-delay-feedback state variable filter: stable under fast cutoff sweeps (the wah).
class Svf {
  public:
    struct Out {
        double low, band, high;
    };
    void set(double cutoff, double q) {
        cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
        g_ = std::tan(kPi * cutoff / kRate);
        k_ = 1.0 / q;
    }
    Out tick(double v0) {
        const double a1 = 1.0 / (1.0 + g_ * (g_ + k_));
        const double a2 = g_ * a1;
        const double a3 = g_ * a2;
        const double v3 = v0 - ic2_;
        const double v1 = a1 * ic1_ + a2 * v3;
        const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, v0 - k_ * v1 - v2};
    }

  private:
    double g_ = 0.0, k_ = 1.0, ic1_ = 0.0, ic2_ = 0.0;
};

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Raised-cosine ramp from 0 (at 0) to 1 (at len): no corner at either end, so no click.
double rampUp(double t, double len) {
    if (t <= 0.0) return 0.0;
    if (t >= len) return 1.0;
    return 0.5 - 0.5 * std::cos(kPi * t / len);
}

// A note's gate: rises over `attack`, falls over `release` so that it is exactly 0 at `dur`.
double gate(double t, double dur, double attack, double release) {
    if (t <= 0.0 || t >= dur) return 0.0;
    return rampUp(t, attack) * rampUp(dur - t, release);
}

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Stereo sample buffer of fixed length.
class Track {
  public:
    explicit Track(double seconds)
        : left_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0),
          right_(left_.size(), 0.0) {}

    std::size_t size() const { return left_.size(); }
    double seconds() const { return static_cast<double>(size()) / kRate; }

    // pan: -1 left .. +1 right, constant power.
    void add(std::size_t i, double v, double pan = 0.0) {
        if (i >= size()) return;
        const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
        left_[i] += v * std::cos(angle) * std::sqrt(2.0);
        right_[i] += v * std::sin(angle) * std::sqrt(2.0);
    }

    // Renders fn(t) for t from 0 to dur seconds, starting at `start` seconds.
    void render(double start, double dur, double pan, const std::function<double(double)>& fn) {
        const auto first = static_cast<std::size_t>(std::lround(start * kRate));
        const auto count = static_cast<std::size_t>(std::lround(dur * kRate));
        for (std::size_t n = 0; n < count; ++n) {
            add(first + n, fn(static_cast<double>(n) / kRate), pan);
        }
    }

    // Fades the very edges so the first and last samples are exactly zero.
    void fadeEdges(double in, double out) {
        for (std::size_t i = 0; i < size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double toEnd = static_cast<double>(size() - 1 - i) / kRate;
            const double g = rampUp(t, in) * rampUp(toEnd, out);
            left_[i] *= g;
            right_[i] *= g;
        }
    }

    double peak() const {
        double p = 0.0;
        for (std::size_t i = 0; i < size(); ++i) {
            p = std::max({p, std::abs(left_[i]), std::abs(right_[i])});
        }
        return p;
    }

    // Loudest RMS over any 100 ms window (10 ms hops), both channels together. Short sounds are
    // judged by how loud they get, not by how much silence follows them.
    double loudestRms() const {
        const std::size_t window = kRate / 10;
        const std::size_t hop = kRate / 100;
        double best = 0.0;
        for (std::size_t start = 0; start + window <= std::max(size(), window); start += hop) {
            double sum = 0.0;
            const std::size_t end = std::min(size(), start + window);
            for (std::size_t i = start; i < end; ++i) {
                sum += left_[i] * left_[i] + right_[i] * right_[i];
            }
            best = std::max(best, std::sqrt(sum / (2.0 * window)));
            if (end == size()) break;
        }
        return best;
    }

    void apply(const std::function<double(double)>& fn) {
        for (std::size_t i = 0; i < size(); ++i) {
            left_[i] = fn(left_[i]);
            right_[i] = fn(right_[i]);
        }
    }

    const std::vector<double>& left() const { return left_; }
    const std::vector<double>& right() const { return right_; }

  private:
    std::vector<double> left_;
    std::vector<double> right_;
};

// Brings a sound to `targetRms` (loudest 100 ms window) without letting its peak exceed
// `ceiling`. Where plain gain would need to break the ceiling, a tanh curve rounds the peaks off
// instead; its drive is found by bisection. The curve leaves zero at zero, so edges stay silent.
void normalise(Track& track, double targetRmsDb, double ceilingDb) {
    const double target = dbToGain(targetRmsDb);
    const double ceiling = dbToGain(ceilingDb);
    const double peak = track.peak();
    const double rms = track.loudestRms();
    if (peak <= 0.0) throw std::runtime_error("silent track");
    if (rms * ceiling / peak >= target) {
        const double g = target / rms;
        track.apply([g](double v) { return v * g; });
        return;
    }
    auto shaped = [&](double drive) {
        Track copy = track;
        const double norm = ceiling / std::tanh(drive);
        copy.apply([&](double v) { return norm * std::tanh(drive * v / peak); });
        return copy;
    };
    double lo = 1e-3, hi = 4.0;
    for (int step = 0; step < 60; ++step) {
        const double mid = 0.5 * (lo + hi);
        (shaped(mid).loudestRms() < target ? lo : hi) = mid;
    }
    track = shaped(hi);
}

void putLe(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) out.put(static_cast<char>((v >> (8 * b)) & 0xFF));
}

void writeWav(const std::string& path, const Track& track) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    constexpr int kChannels = 2;
    constexpr int kBytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(track.size() * kChannels * kBytesPerSample);
    out.write("RIFF", 4);
    putLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);  // fmt chunk size
    putLe(out, 1, 2);   // PCM
    putLe(out, kChannels, 2);
    putLe(out, kRate, 4);
    putLe(out, kRate * kChannels * kBytesPerSample, 4);
    putLe(out, kChannels * kBytesPerSample, 2);
    putLe(out, 8 * kBytesPerSample, 2);
    out.write("data", 4);
    putLe(out, dataBytes, 4);
    auto toPcm = [](double v) {
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        return static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
    };
    for (std::size_t i = 0; i < track.size(); ++i) {
        putLe(out, toPcm(track.left()[i]), 2);
        putLe(out, toPcm(track.right()[i]), 2);
    }
    if (!out) throw std::runtime_error("write failed: " + path);
}

// ---------------------------------------------------------------- effects

constexpr double kEffectRmsDb = -14.0;
constexpr double kEffectCeilingDb = -3.0;

// A light "plop": a sine whose pitch jumps up quickly, like a bubble popping, with a soft tick.
Track makeBox() {
    Track t(0.20);
    double phase = 0.0;
    Rng rng(0xB0B0);
    Svf tick;
    tick.set(3200.0, 1.5);
    t.render(0.0, 0.20, 0.0, [&](double s) {
        const double f = 330.0 + 820.0 * (1.0 - std::exp(-s / 0.022));
        phase += kTwoPi * f / kRate;
        const double body = std::sin(phase) + 0.22 * std::sin(2.0 * phase) * std::exp(-s / 0.015);
        const double click = tick.tick(rng.noise()).band * std::exp(-s / 0.004) * 0.6;
        return (body * std::exp(-s / 0.040) + click) * rampUp(s, 0.004);
    });
    t.fadeEdges(0.005, 0.030);
    return t;
}

// One hand clap: a burst of band-passed noise with a short body resonance.
void addClap(Track& t, Rng& rng, double start, double level, double pan) {
    Svf bright, body;
    bright.set(rng.range(1100.0, 2600.0), rng.range(0.9, 1.6));
    body.set(rng.range(380.0, 700.0), 2.0);
    const double decay = rng.range(0.008, 0.016);
    const double bodyMix = rng.range(0.2, 0.5);
    t.render(start, 0.09, pan, [&](double s) {
        const double n = rng.noise();
        const double v = bright.tick(n).band + bodyMix * body.tick(n).band;
        return level * v * rampUp(s, 0.0006) * std::exp(-s / decay) * rampUp(0.09 - s, 0.01);
    });
}

// Brassy chord tone: harmonics whose brightness opens up after the attack.
void addBrass(Track& t, double start, double dur, double midi, double level, double pan) {
    const double f = midiToHz(midi);
    double phase = 0.0;
    t.render(start, dur, pan, [&](double s) {
        const double vibrato = 1.0 + 0.004 * std::sin(kTwoPi * 5.5 * s) * smoothstep(0.15, 0.4, s);
        phase += kTwoPi * f * vibrato / kRate;
        const double brightness = 1.5 + 4.5 * smoothstep(0.0, 0.06, s);
        double v = 0.0;
        for (int n = 1; n <= 14 && n * f < kHarmonicLimit; ++n) {
            v += std::sin(n * phase) / n * std::exp(-(n - 1) / brightness);
        }
        return level * v * gate(s, dur, 0.012, std::min(0.25, dur * 0.4));
    });
}

// Applause that swells in and dies away, over a "ta-da" fanfare.
Track makeApplause() {
    constexpr double kLength = 2.8;
    Track t(kLength);
    // ta (G major, short) - da (C major, held)
    for (double m : {67.0, 71.0, 74.0}) addBrass(t, 0.02, 0.13, m, 0.16, (m - 71.0) / 12.0);
    for (double m : {72.0, 76.0, 79.0, 84.0}) addBrass(t, 0.19, 1.05, m, 0.15, (m - 78.0) / 14.0);

    Rng rng(0xC1A9);
    constexpr double kMaxRate = 140.0;  // claps per second at the height of the applause
    auto rate = [](double s) {
        return kMaxRate * (0.12 + 0.88 * smoothstep(0.0, 0.55, s)) *
               (1.0 - smoothstep(1.5, 2.6, s));
    };
    auto swell = [](double s) {
        return (0.35 + 0.65 * smoothstep(0.0, 0.6, s)) * (1.0 - 0.85 * smoothstep(1.4, 2.65, s));
    };
    // Poisson arrivals at the changing rate, by thinning a process at the highest rate.
    double at = 0.0;
    while (true) {
        at += -std::log(1.0 - rng.uniform()) / kMaxRate;
        if (at > kLength - 0.12) break;
        if (rng.uniform() * kMaxRate > rate(at)) continue;
        addClap(t, rng, at, swell(at) * rng.range(0.25, 0.55), rng.range(-0.8, 0.8));
    }
    t.fadeEdges(0.005, 0.15);
    return t;
}

// A springy "boing" that rises, wobbling like a spring.
Track makeJump() {
    constexpr double kLength = 0.42;
    Track t(kLength);
    double phase = 0.0;
    t.render(0.0, kLength, 0.0, [&](double s) {
        const double rise = std::min(s, 0.34) / 0.34;
        const double wobble = 1.0 + 0.07 * std::sin(kTwoPi * 15.0 * s) * std::exp(-s / 0.18);
        const double f = 190.0 * std::pow(2.0, 2.1 * rise) * wobble;
        phase += kTwoPi * f / kRate;
        const double v = std::sin(phase) - std::sin(3.0 * phase) / 9.0 +
                         std::sin(5.0 * phase) / 25.0 + 0.3 * std::sin(2.0 * phase);
        return v * (0.75 + 0.25 * std::exp(-s / 0.05)) * gate(s, kLength, 0.006, 0.12);
    });
    t.fadeEdges(0.005, 0.02);
    return t;
}

// Bell-like tone: a few partials with their own decays, the upper ones slightly stretched.
void addBell(Track& t, double start, double dur, double f, double level, double pan) {
    struct Partial {
        double ratio, amp, decay;
    };
    constexpr Partial kPartials[] = {
        {1.0, 1.0, 0.45}, {2.0, 0.35, 0.22}, {3.01, 0.15, 0.12}, {4.2, 0.08, 0.05}};
    t.render(start, dur, pan, [&](double s) {
        double v = 0.0;
        for (const Partial& p : kPartials) {
            if (p.ratio * f < kHarmonicLimit) {
                v += p.amp * std::sin(kTwoPi * p.ratio * f * s) * std::exp(-s / p.decay);
            }
        }
        return level * v * gate(s, dur, 0.002, 0.08);
    });
}

// A happy chime: a rising arpeggio of bells ending on the octave.
Track makeNext() {
    constexpr double kLength = 1.05;
    Track t(kLength);
    const double notes[] = {84.0, 88.0, 91.0, 96.0};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i) {
        const double start = 0.075 * i;
        addBell(t, start, kLength - start - 0.01, midiToHz(notes[i]), i == 3 ? 0.5 : 0.4,
                -0.3 + 0.2 * i);
    }
    t.fadeEdges(0.005, 0.06);
    return t;
}

// A comic miss: "wah-wah-wah-waaah", a muted horn stepping down with a wobbling last note.
Track makeOop() {
    struct Note {
        double start, dur, midi;
    };
    constexpr Note kNotes[] = {
        {0.00, 0.17, 62.0}, {0.19, 0.17, 61.0}, {0.38, 0.17, 60.0}, {0.57, 0.62, 59.0}};
    constexpr double kLength = 1.22;
    Track t(kLength);
    for (const Note& n : kNotes) {
        double phase = 0.0;
        Svf wah;
        const bool last = &n == &kNotes[3];
        t.render(n.start, n.dur, 0.0, [&](double s) {
            const double depth = last ? 0.012 * smoothstep(0.1, 0.3, s) : 0.0;
            const double droop = last ? 1.0 - 0.03 * smoothstep(0.25, 0.62, s) : 1.0;
            const double f = midiToHz(n.midi) * droop * (1.0 + depth * std::sin(kTwoPi * 6.0 * s));
            phase += kTwoPi * f / kRate;
            double saw = 0.0;
            for (int h = 1; h <= 30 && h * f < kHarmonicLimit; ++h) saw += std::sin(h * phase) / h;
            // The mute opens on each note ("w" to "ah"); the long note keeps wah-ing.
            double cutoff = 300.0 + 1500.0 * (1.0 - std::exp(-s / 0.045));
            if (last) cutoff *= 0.75 + 0.25 * std::cos(kTwoPi * 4.0 * std::max(0.0, s - 0.15));
            wah.set(cutoff, 2.5);
            return 0.6 * wah.tick(saw).low * gate(s, n.dur, 0.012, last ? 0.18 : 0.03);
        });
    }
    t.fadeEdges(0.005, 0.03);
    return t;
}

// ---------------------------------------------------------------- background tune

constexpr double kBeat = 0.5;  // 120 beats per minute
constexpr int kBars = 16;
constexpr double kBarBeats = 4.0;
constexpr double kTuneRmsDb = -16.0;
constexpr double kTuneCeilingDb = -3.0;

// Parses "C5", "F#4", "Bb3" into a MIDI note number.
int parsePitch(const std::string& name) {
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("pitch " + name);
    int semis = kSteps[name[0] - 'A'];
    std::size_t i = 1;
    if (i < name.size() && name[i] == '#')
        ++semis, ++i;
    else if (i < name.size() && name[i] == 'b')
        --semis, ++i;
    const int octave = std::stoi(name.substr(i));
    return 12 * (octave + 1) + semis;
}

struct Event {
    double beat;  // from the start of the tune
    double beats;
    int midi;  // < 0 for a rest
};

// Reads one bar of "PITCH:BEATS" words ("R" is a rest) starting at `firstBeat`.
std::vector<Event> parseBar(const std::string& text, double firstBeat) {
    std::vector<Event> out;
    double beat = firstBeat;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        const std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) continue;
        const std::size_t colon = word.find(':');
        const std::string pitch = word.substr(0, colon);
        const double beats = std::stod(word.substr(colon + 1));
        out.push_back({beat, beats, pitch == "R" ? -1 : parsePitch(pitch)});
        beat += beats;
    }
    if (std::abs(beat - firstBeat - kBarBeats) > 1e-9) throw std::runtime_error("bar: " + text);
    return out;
}

// Lead: a soft square wave (odd harmonics, rounded off) with a late, gentle vibrato.
void addLead(Track& t, const Event& e) {
    const double f = midiToHz(e.midi);
    const double dur = e.beats * kBeat - 0.02;  // a small gap between notes keeps them distinct
    double phase = 0.0;
    t.render(e.beat * kBeat, dur, 0.0, [&](double s) {
        phase += kTwoPi * f *
                 (1.0 + 0.003 * std::sin(kTwoPi * 5.5 * s) * smoothstep(0.15, 0.3, s)) / kRate;
        double v = 0.0;
        for (int n = 1; n <= 15 && n * f < kHarmonicLimit; n += 2) {
            v += std::sin(n * phase) / n * std::exp(-(n - 1) / 7.0);
        }
        const double env = 0.7 + 0.3 * std::exp(-s / 0.08);
        return 0.30 * v * env * gate(s, dur, 0.008, 0.04);
    });
}

// Triangle-like tone (odd harmonics falling with the square of their number).
double triangle(double phase) {
    return std::sin(phase) - std::sin(3.0 * phase) / 9.0 + std::sin(5.0 * phase) / 25.0 -
           std::sin(7.0 * phase) / 49.0;
}

void addTone(Track& t, double startBeat, double beats, int midi, double level, double pan,
             double release) {
    const double f = midiToHz(midi);
    const double dur = beats * kBeat - 0.01;
    t.render(startBeat * kBeat, dur, pan, [&](double s) {
        const double v = triangle(kTwoPi * f * s) + 0.15 * std::sin(kTwoPi * 2.0 * f * s);
        return level * v * std::exp(-s / 0.6) * gate(s, dur, 0.006, release);
    });
}

void addKick(Track& t, double beat, double level) {
    double phase = 0.0;
    t.render(beat * kBeat, 0.16, 0.0, [&](double s) {
        phase += kTwoPi * (50.0 + 90.0 * std::exp(-s / 0.03)) / kRate;
        return level * std::sin(phase) * std::exp(-s / 0.06) * gate(s, 0.16, 0.002, 0.05);
    });
}

void addHat(Track& t, Rng& rng, double beat, double level) {
    Svf hp;
    hp.set(7500.0, 0.8);
    t.render(beat * kBeat, 0.06, 0.25, [&](double s) {
        return level * hp.tick(rng.noise()).high * std::exp(-s / 0.018) *
               gate(s, 0.06, 0.001, 0.02);
    });
}

struct ChordSpan {
    double beats;
    int root;                // bass root, MIDI
    std::vector<int> notes;  // the chord voicing for the stabs
};

Track makeTune() {
    // Bar 16 ends on the dominant so that the tune leads back into bar 1 when it starts again.
    const std::string melody[kBars] = {
        "E5:1 E5:0.5 F5:0.5 G5:1 E5:1",           // C
        "C5:1 A4:0.5 C5:0.5 E5:2",                // Am
        "F5:1 F5:0.5 E5:0.5 D5:1 C5:1",           // F
        "D5:1 E5:0.5 D5:0.5 B4:1 G4:1",           // G
        "E5:1 E5:0.5 F5:0.5 G5:1 C6:1",           // C
        "A5:1 G5:0.5 E5:0.5 C5:2",                // Am
        "F5:1 A5:1 G5:1 B4:1",                    // Dm G
        "C5:3 R:1",                               // C
        "A5:1 A5:0.5 G5:0.5 F5:1 A5:1",           // F
        "G5:1 E5:0.5 G5:0.5 C6:2",                // C
        "A5:1 G5:0.5 F5:0.5 E5:1 F5:1",           // F
        "D5:1 G5:1 B4:1 D5:1",                    // G
        "E5:0.5 G5:0.5 C6:1 G5:0.5 E5:0.5 C5:1",  // C
        "A4:0.5 C5:0.5 E5:1 A5:0.5 G5:0.5 E5:1",  // Am
        "F5:1 E5:0.5 D5:0.5 F5:1 A5:1",           // Dm
        "G5:1 F5:0.5 E5:0.5 D5:1 B4:0.5 D5:0.5",  // G7
    };
    const ChordSpan kC{4, 48, {60, 64, 67}}, kAm{4, 45, {57, 60, 64}}, kF{4, 41, {57, 60, 65}},
        kG{4, 43, {55, 59, 62}}, kDm{4, 50, {57, 62, 65}}, kG7{4, 43, {55, 59, 65}};
    auto half = [](ChordSpan c) {
        c.beats = 2;
        return c;
    };
    const std::vector<std::vector<ChordSpan>> harmony = {
        {kC}, {kAm}, {kF}, {kG},  {kC},  {kAm}, {half(kDm), half(kG)}, {kC}, {kF}, {kC},
        {kF}, {kG},  {kC}, {kAm}, {kDm}, {kG7},
    };

    Track t(kBars * kBarBeats * kBeat);
    Rng rng(0x5EED);
    for (int bar = 0; bar < kBars; ++bar) {
        const double barStart = bar * kBarBeats;
        for (const Event& e : parseBar(melody[bar], barStart)) {
            if (e.midi >= 0) addLead(t, e);
        }
        double beat = barStart;
        for (const ChordSpan& c : harmony[bar]) {
            // Bass walks root, fifth, octave, fifth; the chord answers on the off-beats.
            const int walk[] = {0, 7, 12, 7};
            for (int q = 0; q < static_cast<int>(c.beats); ++q) {
                addTone(t, beat + q, 0.9, c.root + walk[q], 0.34, 0.0, 0.06);
                for (std::size_t k = 0; k < c.notes.size(); ++k) {
                    addTone(t, beat + q + 0.5, 0.4, c.notes[k], 0.085,
                            -0.4 + 0.4 * static_cast<double>(k), 0.05);
                }
            }
            beat += c.beats;
        }
        for (int q = 0; q < 4; ++q) {
            if (q % 2 == 0) addKick(t, barStart + q, 0.30);
            addHat(t, rng, barStart + q, 0.05);
            addHat(t, rng, barStart + q + 0.5, 0.08);
        }
    }
    // Only a few milliseconds: every note already ends inside the tune, this just pins the
    // outermost samples to zero so the restart meets the end without a step.
    t.fadeEdges(0.002, 0.002);
    return t;
}

void report(const std::string& name, const Track& t) {
    std::printf("%-12s %6.3f s  peak %6.2f dBFS  loudest 100 ms RMS %6.2f dBFS\n", name.c_str(),
                t.seconds(), gainToDb(t.peak()), gainToDb(t.loudestRms()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: synth OUTDIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    try {
        struct Effect {
            const char* name;
            Track (*make)();
        };
        const Effect effects[] = {{"box.wav", makeBox},
                                  {"applous.WAV", makeApplause},
                                  {"jump.wav", makeJump},
                                  {"next.wav", makeNext},
                                  {"oop.wav", makeOop}};
        for (const Effect& e : effects) {
            Track t = e.make();
            normalise(t, kEffectRmsDb, kEffectCeilingDb);
            report(e.name, t);
            writeWav(dir + "/" + e.name, t);
        }
        Track tune = makeTune();
        normalise(tune, kTuneRmsDb, kTuneCeilingDb);
        report("bg.wav", tune);
        writeWav(dir + "/bg.wav", tune);
    } catch (const std::exception& ex) {
        std::cerr << "synth: " << ex.what() << '\n';
        return 1;
    }
    return 0;
}
