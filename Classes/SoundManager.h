#pragma once

#include <functional>

// The game's sound effects by number.
enum SoundTrack : int {
    SoundTrackButtonPressed = 0,
    SoundTrackButtonReleased = 1,
    SoundTrackExplosion = 2,
    SoundTrackTileDrop = 3,
    SoundTrackInvalid = 4,
    SoundTrackPhone = 5,
    SoundTrackEarn = 6,
    SoundTrackChaChing = 7,
    SoundTrackReveal = 8,
    SoundTrackWordsPopping = 9,
    SoundTrackFanfare = 10,
};

// The table of sound effects: preloaded once at start-up, played by number when sound is on.
class SoundManager {
public:
    static constexpr int kTrackCount = 11;

    // The one instance, made on first use and kept for the whole process.
    static SoundManager* GetInstance();

    // Preloads the effect files in track order.
    void Init();

    // Plays the track once when sound is switched on and the track is one of the table's; otherwise nothing.
    void PlaySound(SoundTrack track);

    // The file a track plays, or null for a number outside the table.
    static const char* FileForTrack(int track);

    // Tests listen here: called with every track that is actually played, just before it starts.
    using PlayHook = std::function<void(SoundTrack)>;
    static void SetPlayHook(PlayHook hook);

private:
    SoundManager() = default;
};
