#pragma once

#include <cstdint>
#include <string>

namespace CocosDenshion {

class CDAudioPlayer;

class CDAudioPlayerDelegate {
public:
    virtual ~CDAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(CDAudioPlayer* player, bool successfully) = 0;
    virtual void audioPlayerBeginInterruption(CDAudioPlayer* player) = 0;
    virtual void audioPlayerEndInterruption(CDAudioPlayer* player) = 0;
};

// Stand-in for the phone's audio player of long sounds: the whole file decoded into one OpenAL buffer,
// played by a source in a context of its own on the sound engine's device, so that the engine's master
// gain (its listener's gain) does not reach it.
class CDAudioPlayer {
public:
    // Null when the file cannot be decoded or no OpenAL context is current to find the device by.
    static CDAudioPlayer* create(const std::string& path);
    ~CDAudioPlayer();
    CDAudioPlayer(const CDAudioPlayer&) = delete;
    CDAudioPlayer& operator=(const CDAudioPlayer&) = delete;

    bool prepareToPlay();
    // Plays from the current position.
    bool play();
    void pause();
    // Stops playing; the position stays where it was.
    void stop();
    bool isPlaying() const;
    double currentTime() const;
    void setCurrentTime(double seconds);
    float volume() const { return _volume; }
    void setVolume(float volume);
    // -1 repeats for ever; n plays n + 1 times.
    int64_t numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int64_t loops);
    void setDelegate(CDAudioPlayerDelegate* delegate) { _delegate = delegate; }

    // Notices the end of playing and tells the delegate; the owner calls it once per frame.
    void update();

private:
    CDAudioPlayer() = default;

    void* _context = nullptr;
    unsigned int _source = 0;
    unsigned int _buffer = 0;
    float _volume = 1.0f;
    int64_t _numberOfLoops = 0;
    int64_t _loopsLeft = 0;
    bool _playing = false;
    CDAudioPlayerDelegate* _delegate = nullptr;
};

}  // namespace CocosDenshion
