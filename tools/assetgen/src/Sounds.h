#pragma once

// Short sound effects made from a few oscillators and noise, at 44.1 kHz, 16-bit mono.
//
// Kinds and their settings (pitch in Hz, length and step in seconds):
//   click     a knock: a fast-decaying tone with a noise transient (pitch, length)
//   pop       a tone whose pitch falls quickly (pitch, length)
//   chime     a bell of inharmonic partials; notes=A,B plays them one step apart (notes, step, length)
//   arpeggio  bright notes one after another (notes, step, length)
//   noise     a burst of low rumbling noise (length, cutoff)
//   buzz      two low rough beeps (pitch, length)
//   ring      a trilling ring (pitch, length)
//   sweep     a rising glide with sparkle (pitch, to, length)
// volume (0..1) scales every kind; seed changes the noise.

#include <cstdint>
#include <vector>

#include "Manifest.h"

namespace assetgen {

constexpr int kSampleRate = 44100;

// Throws ManifestError for an unknown kind or a length outside 0.01 to 5 seconds.
std::vector<int16_t> synthesise(const SoundSpec& sound);

}  // namespace assetgen
