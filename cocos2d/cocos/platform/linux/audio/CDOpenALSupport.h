#pragma once

#include <string>

#include "audio/WavReader.h"

namespace CocosDenshion {

// Stand-ins for the platform audio-file readers: each fills `pcm` with sound ready for an OpenAL
// buffer and returns false (logging why) when the file cannot be read.

// WAV files through our own reader: little-endian linear PCM, 1 or 2 channels, 8 or 16 bits.
bool CDloadWaveAudioData(const std::string& path, PcmData* pcm);
// Any other format libsndfile reads, converted to 16-bit signed samples at the file's own rate.
bool CDloadCafAudioData(const std::string& path, PcmData* pcm);
// Chooses the reader by extension: "wav" in any case, or no extension at all, is read as WAV.
bool CDGetOpenALAudioData(const std::string& path, PcmData* pcm);

}  // namespace CocosDenshion
