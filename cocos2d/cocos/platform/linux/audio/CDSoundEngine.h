#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/CDAudioInterruptProtocol.h"

namespace CocosDenshion {

class CDSoundSource;

constexpr int CD_SOURCE_LIMIT = 32;
constexpr int CD_BUFFERS_START = 64;
constexpr int CD_BUFFERS_INCREMENT = 16;
constexpr int CD_SAMPLE_RATE_DEFAULT = 44100;
// Returned by playSound in place of a source when nothing was played.
constexpr unsigned int CD_MUTE = 0xFEEDBAB;
// Returned by playSound when no source could be taken.
constexpr unsigned int CD_NO_SOURCE = 0xFEEDFAC;

// Posted (on the main thread) when a play fails while no OpenAL context is current.
extern const char* const kCDN_BadAlContext;
// Posted on the main thread once a background load has loaded every buffer.
extern const char* const kCDN_AsynchLoadComplete;

enum tCDBufferState { CD_BS_EMPTY = 0, CD_BS_LOADED = 1, CD_BS_FAILED = 2 };

struct CDBufferLoadRequest {
    std::string filePath;
    int soundId = 0;
};

// Plays short sounds through OpenAL: owns the device and context, a table of buffers indexed by sound id,
// up to 32 sources, and the source groups that decide which source a new sound takes.
class CDSoundEngine : public CDAudioInterruptProtocol {
public:
    // Only effective before an engine is created.
    static void setMixerSampleRate(int sampleRate);
    // Engines created afterwards render into memory (renderSamples) instead of opening the sound card,
    // so that tests hear exactly what would be played.
    static void setUseLoopbackDevice(bool useLoopback);

    // Starts OpenAL; check functioning() for the outcome.
    CDSoundEngine();
    ~CDSoundEngine() override;

    bool functioning() const { return functioning_; }
    int lastErrorCode() const { return lastErrorCode_; }
    int sourceTotal() const { return sourceTotal_; }
    int sourceGroupTotal() const { return static_cast<int>(_sourceGroups.size()); }
    float asynchLoadProgress() const { return asynchLoadProgress_; }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_ = progress; }
    bool getGainWorks() const { return getGainWorks_; }
    // The engine's ALCcontext.
    void* openALContext() const { return _context; }

    float masterGain() const;
    void setMasterGain(float newGainValue);
    bool mute() const override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    bool loadBuffer(int soundId, const std::string& filePath);
    // `format` is an OpenAL buffer format; null data marks the slot failed.
    bool loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId) const;
    float bufferDurationInSeconds(int soundId) const;
    int bufferSizeInBytes(int soundId) const;
    int bufferFrequencyInHertz(int soundId) const;
    int bufferTotal() const;
    // Loads on a thread of its own while the progress runs from 0 to 1, then posts kCDN_AsynchLoadComplete.
    void loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest>& loadRequests);

    // The OpenAL source name used, or CD_MUTE / CD_NO_SOURCE.
    unsigned int playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(unsigned int sourceId);
    void pauseSound(unsigned int sourceId);
    // Plays the source again only if it is paused.
    void resumeSound(unsigned int sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    void stopSourceGroup(int sourceGroupId);
    // A source of its own for the caller, excluded from the group's rotation until released; null when
    // none can be taken. Autoreleased.
    CDSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    // Lays groups of the given sizes over the sources in order; false when they need more sources than
    // were created.
    bool defineSourceGroups(const std::vector<int>& sourceGroupDefinitions);
    bool defineSourceGroups(const int* definitions, int total);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // A disabled group refuses to play (CD_MUTE); disabling stops the group's sources.
    void setSourceGroupEnabled(int sourceGroupId, bool enabledValue);
    bool sourceGroupEnabled(int sourceGroupId) const;

    // Context handling for audio interruptions.
    static bool hasCurrentContext();
    static void clearCurrentContext();
    void makeContextCurrent();
    // The ALCdevice, for the long-sound players that share it.
    void* openALDevice() const { return _device; }

    // With the loopback device: mixes the next frames (16-bit stereo at the mixer rate) into `out`.
    bool renderSamples(int16_t* out, int frames);
    int mixerSampleRate() const { return _mixerSampleRate; }

private:
    friend class CDSoundSource;

    struct BufferSlot {
        unsigned int bufferId = 0;
        int bufferState = CD_BS_EMPTY;
        void* bufferData = nullptr;
        int format = 0;
        int sizeInBytes = 0;
        int frequencyInHertz = 0;
    };
    struct SourceSlot {
        bool usable = false;
        unsigned int sourceId = 0;
        unsigned int attachedBufferId = 0;
    };
    struct SourceGroup {
        int startIndex = 0;
        int currentIndex = 0;
        int totalSources = 0;
        bool disabled = false;
        bool nonInterruptible = false;
        std::vector<int> sourceStatuses;  // slot index << 1, bit 0 set while locked
    };

    bool _initOpenAL();
    void _testGetGain();
    bool _resizeBuffers(int increment);
    bool _unloadBufferLocked(int soundId);
    bool _validSourceGroup(int sourceGroupId) const;
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    bool _sourceIsPlaying(unsigned int sourceId) const;
    void _lockSource(int sourceIndex, bool lock);
    int _sourceIndexForId(unsigned int sourceId) const;
    unsigned int _bufferNameForSound(int soundId) const;
    void _setAttachedBuffer(int sourceIndex, unsigned int bufferName);
    void _postBadContext();
    void _joinLoaders();

    std::vector<BufferSlot> _buffers;
    SourceSlot _sources[CD_SOURCE_LIMIT];
    std::vector<SourceGroup> _sourceGroups;
    void* _device = nullptr;
    void* _context = nullptr;
    float _preMuteGain = 1.0f;
    mutable std::mutex _bufferLoadLock;
    bool mute_ = false;
    bool enabled_ = true;
    std::atomic<int> lastErrorCode_{0};
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;
    int _bufferTotal = CD_BUFFERS_START;
    int _mixerSampleRate = CD_SAMPLE_RATE_DEFAULT;
    bool _loopback = false;

    std::mutex _asynchLoadLock;
    std::vector<std::thread> _loaders;
};

}  // namespace CocosDenshion
