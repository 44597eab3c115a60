/*
 * Turns a sound file into PCM bytes for an OpenAL buffer. The extension sends the path either to
 * WavReader, which parses a file read whole into memory, or to libsndfile, which decodes straight
 * into the sample vector. Both report failure by returning false after logging the reason.
 */
#include "platform/linux/audio/CDOpenALSupport.h"

#include <sndfile.h>
#include <strings.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "base/Log.h"

namespace CocosDenshion {

namespace {

constexpr int kMaxChannels = 2;

bool readWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The extension is what follows the last dot of the last path component.
std::string extensionOf(const std::string& path) {
    // A dot in a directory name does not count: "a.b/c" has no extension and is read as WAV.
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

}  // namespace

bool CDloadWaveAudioData(const std::string& path, PcmData* pcm) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, &bytes)) {
        cocos2d::log("CDSoundEngine: cannot open \"%s\"", path.c_str());
        return false;
    }
    std::string error;
    if (!WavReader::read(bytes.data(), bytes.size(), pcm, &error)) {
        cocos2d::log("CDSoundEngine: \"%s\" refused: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool CDloadCafAudioData(const std::string& path, PcmData* pcm) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        cocos2d::log("CDSoundEngine: cannot read \"%s\": %s", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // Two bytes for each 16-bit sample, so a stereo frame takes 4.
    const sf_count_t bytesPerFrame = 2 * static_cast<sf_count_t>(info.channels);
    // The channel test comes first and keeps the division below from dividing by zero. The last
    // test keeps the byte size within an int, as OpenAL needs: stereo may have up to 536870911
    // frames.
    bool ok = info.channels >= 1 && info.channels <= kMaxChannels && info.samplerate > 0 && info.frames > 0 &&
              info.frames <= INT_MAX / bytesPerFrame;
    if (!ok)
        cocos2d::log("CDSoundEngine: \"%s\" refused: unsupported channel count, or no samples", path.c_str());
    if (ok) {
        pcm->channels = info.channels;
        pcm->bitsPerSample = 16;
        pcm->sampleRate = info.samplerate;
        pcm->samples.assign(static_cast<size_t>(info.frames * bytesPerFrame), 0);
        // Counts frames, not samples; libsndfile converts other sample formats to short.
        const sf_count_t read =
            sf_readf_short(file, reinterpret_cast<short*>(pcm->samples.data()), info.frames);
        ok = read == info.frames;
        if (!ok) cocos2d::log("CDSoundEngine: \"%s\" ends before its declared length", path.c_str());
    }
    sf_close(file);
    // A file cut short leaves no partial sound behind.
    if (!ok) pcm->samples.clear();
    return ok;
}

bool CDGetOpenALAudioData(const std::string& path, PcmData* pcm) {
    const std::string extension = extensionOf(path);
    // Files without an extension join the WAV path here.
    if (extension.empty() || strcasecmp(extension.c_str(), "wav") == 0) return CDloadWaveAudioData(path, pcm);
    return CDloadCafAudioData(path, pcm);
}

}  // namespace CocosDenshion
