/*
 * Plays short effects by number, looking each one up in a fixed file table that Init preloads and
 * PlaySound reads.
 */
#include "SoundManager.h"

#include "audio/SimpleAudioEngine.h"

#include "GameSettings.h"

namespace {

// Indexed by SoundTrack, so the order must match the enum: track 2 is "explosion.wav".
const char* const kTrackFiles[SoundManager::kTrackCount] = {
    "Wood_1_bip.wav", "Wood_2_bip.wav", "explosion.wav", "tile-pickup-drop.wav",
    "invalid.wav",    "phone.wav",      "earn.wav",      "cha-ching.wav",
    "reveal.wav",     "wordspopping.wav", "fanfare.wav",
};

// A function-local static exists from its first use, so a hook can be set at any point of
// start-up.
SoundManager::PlayHook& playHook() {
    static SoundManager::PlayHook hook;
    return hook;
}

}  // namespace

SoundManager* SoundManager::GetInstance() {
    static SoundManager* instance = new SoundManager();
    return instance;
}

const char* SoundManager::FileForTrack(int track) {
    if (track < 0 || track >= kTrackCount) return nullptr;
    return kTrackFiles[track];
}

void SoundManager::Init() {
    auto* audio = CocosDenshion::SimpleAudioEngine::getInstance();
    for (const char* file : kTrackFiles) audio->preloadEffect(file);
}

void SoundManager::PlaySound(SoundTrack track) {
    const char* file = FileForTrack(track);
    if (file == nullptr || !GameSettings::GetSoundEnabled()) return;
    // An empty hook is skipped, since calling an empty std::function throws.
    if (playHook()) playHook()(track);
    CocosDenshion::SimpleAudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void SoundManager::SetPlayHook(PlayHook hook) { playHook() = std::move(hook); }
