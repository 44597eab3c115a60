/*
 * Computes a short sound effect sample by sample with the formula of its kind, then fades the
 * ends, levels the loudness and rounds to 16 bits. The noise state, the oscillator phase and the
 * filter memory carry over from one sample to the next, so samples must be made in order. The same
 * settings and seed repeat the same noise on each run.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace assetgen {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

struct Noise {
    uint32_t state;
    // The 24 bits kept are divided by 2^23 and shifted, giving -1 up to but not including 1.
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 8388608.0 - 1.0;
    }
};

std::vector<double> notesOf(const SoundSpec& s, std::vector<double> fallback) {
    const auto found = s.params.find("notes");
    if (found == s.params.end()) return fallback;
    std::vector<double> notes;
    std::stringstream in(found->second);
    std::string part;
    while (std::getline(in, part, ',')) notes.push_back(std::strtod(part.c_str(), nullptr));
    // Keeps the list non-empty, which chime needs when it divides by the root of its size.
    if (notes.empty()) throw ManifestError(s.where + ": notes needs at least one pitch");
    return notes;
}

// Rises in a straight line to 1 over attack, then falls to about 37 percent with each further
// decay seconds.
double envelope(double t, double attack, double decay) {
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// One bell-like note starting at 'start'.
double bell(double t, double start, double pitch, double decay) {
    if (t < start) return 0;
    const double u = t - start;
    const double env = envelope(u, 0.002, decay);
    // The two upper partials are no whole multiples of the pitch and fade faster than the base, so
    // the strike sounds metallic and the tail pure.
    return env * (0.6 * std::sin(kTwoPi * pitch * u) + 0.25 * std::sin(kTwoPi * pitch * 2.76 * u) * std::exp(-u * 6) +
                  0.15 * std::sin(kTwoPi * pitch * 5.4 * u) * std::exp(-u * 12));
}

double bright(double t, double start, double pitch, double length) {
    if (t < start || t > start + length) return 0;
    const double u = t - start;
    // The last factor runs the note down to zero over its final 1/80 second.
    const double env = envelope(u, 0.01, length * 0.6) * std::min(1.0, (start + length - t) * 80);
    // A soft square-ish tone: the first odd harmonics.
    return env * (std::sin(kTwoPi * pitch * u) + std::sin(3 * kTwoPi * pitch * u) / 5 + std::sin(5 * kTwoPi * pitch * u) / 12);
}

}  // namespace

std::vector<int16_t> synthesise(const SoundSpec& s) {
    const double length = s.number("length", 0.2);
    if (length < 0.01 || length > 5) throw ManifestError(s.where + ": length must be 0.01 to 5 seconds");
    const double pitch = s.number("pitch", 660);
    const double volume = std::clamp(s.number("volume", 0.7), 0.0, 1.0);
    const int count = static_cast<int>(length * kSampleRate);
    Noise noise{static_cast<uint32_t>(s.number("seed", 1))};
    std::vector<double> wave(count, 0.0);
    double phase = 0, low = 0;

    const std::vector<double> notes = notesOf(s, {pitch});
    const double step = s.number("step", 0.09);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        if (s.kind == "click") {
            v = envelope(t, 0.0005, length * 0.18) * std::sin(kTwoPi * pitch * t) +
                0.5 * std::exp(-t * 900) * noise.next();
        } else if (s.kind == "pop") {
            // A pitch of 660 starts at 1650 and sinks back towards 660. The phase is summed step
            // by step because sin of f times t would give a changing f the wrong pitch.
            const double f = pitch * (1 + 1.5 * std::exp(-t * 60));
            phase += kTwoPi * f / kSampleRate;
            v = envelope(t, 0.001, length * 0.3) * std::sin(phase);
        } else if (s.kind == "chime") {
            for (size_t n = 0; n < notes.size(); ++n) v += bell(t, n * step, notes[n], length * 0.35);
            v /= std::sqrt(static_cast<double>(notes.size()));
        } else if (s.kind == "arpeggio") {
            for (size_t n = 0; n < notes.size(); ++n) {
                // The last note rings to the end; the others last 1.1 steps, so each slightly
                // overlaps the next.
                const bool last = n + 1 == notes.size();
                v += bright(t, n * step, notes[n], last ? length - n * step : step * 1.1);
            }
            v *= 0.6;
        } else if (s.kind == "noise") {
            const double cutoff = s.number("cutoff", 600);
            const double a = 1 - std::exp(-kTwoPi * cutoff / kSampleRate);
            // A one-pole low-pass: low moves by the fraction a towards each new noise value, and a
            // lower cutoff makes a smaller and the sound duller.
            low += a * (noise.next() - low);
            v = 2.2 * low * envelope(t, 0.004, length * 0.3) + 0.4 * std::sin(kTwoPi * 55 * t) * std::exp(-t * 8);
        } else if (s.kind == "buzz") {
            const double beep = std::fmod(t, length / 2);
            // Gives two beeps: at a length of 0.2 they run from 0 to 0.072 and from 0.1 to 0.172.
            // The gate also blanks the gaps, where the fade factor below turns negative.
            const double gate = beep < length * 0.36 ? 1.0 : 0.0;
            const double saw = 2 * std::fmod(pitch * t, 1.0) - 1;
            v = gate * 0.5 * (saw + std::sin(kTwoPi * pitch * 1.01 * t)) * std::min(1.0, (length * 0.36 - beep) * 200);
        } else if (s.kind == "ring") {
            const double trill = std::sin(kTwoPi * 18 * t) > 0 ? 1.0 : 0.8;
            v = envelope(t, 0.01, length) * 0.5 * (std::sin(kTwoPi * pitch * trill * t) + std::sin(kTwoPi * pitch * 1.5 * t));
        } else if (s.kind == "sweep") {
            const double to = s.number("to", pitch * 3);
            const double f = pitch + (to - pitch) * (t / length);
            phase += kTwoPi * f / kSampleRate;
            v = std::sin(phase) * std::sin(std::numbers::pi * t / length) +
                0.15 * noise.next() * std::exp(-std::fmod(t, 0.05) * 80);
        } else {
            throw ManifestError(s.where + ": unknown sound kind '" + s.kind + "'");
        }
        wave[i] = v;
    }
    // Short fades at both ends, so that no effect starts or stops with a click of its own.
    const int fade = std::min(count / 4, kSampleRate / 400);
    // The fade is at most a quarter of the samples, so the two ends never overlap. A click keeps
    // its sharp start.
    for (int i = 0; i < fade; ++i) {
        const double g = static_cast<double>(i) / fade;
        wave[count - 1 - i] *= g;
        if (s.kind != "click") wave[i] *= g;
    }
    // Starting above zero avoids dividing by zero on silence. Levelling by the peak cancels any
    // constant factor over a whole effect, so volume alone sets the highest sample: 0.7 gives
    // 22400, and the limit of 32000 fits 16 bits.
    double peak = 1e-9;
    for (double v : wave) peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::lround(wave[i] / peak * volume * 32000));
    return samples;
}

}  // namespace assetgen
