// Feeds arbitrary bytes to the WAV reader the sound engine loads effects with.
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CocosDenshion::PcmData pcm;
    std::string error;
    if (CocosDenshion::WavReader::read(data, size, &pcm, &error)) {
        const size_t frame = static_cast<size_t>(pcm.channels) * static_cast<size_t>(pcm.bitsPerSample / 8);
        if (frame == 0 || pcm.samples.size() % frame != 0 || pcm.samples.size() > size) __builtin_trap();
    }
    return 0;
}
