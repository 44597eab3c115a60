/*
 * Maps file paths to the engine's integer sound ids. A lookup returns the known id or, when asked
 * to create, takes one from the free list or the counter, has the engine load the file into it,
 * and records the path after the load succeeds.
 */
#include "audio/CDBufferManager.h"

#include "platform/CDSoundEngine.h"

namespace CocosDenshion {

namespace {
constexpr size_t kInitialCapacity = 64;
}

CDBufferManager::CDBufferManager(CDSoundEngine* theSoundEngine) : soundEngine(theSoundEngine) {
    soundEngine->retain();
    loadedBuffers.reserve(kInitialCapacity);
}

CDBufferManager::~CDBufferManager() {
    soundEngine->release();
}

// Released ids are used again, the most recently released first.
int CDBufferManager::_nextFreeBuffer() {
    // With 0, 1 and 2 handed out and 1 released, the next new file gets 1 and the one after it 3.
    if (freedBuffers.empty()) return nextBufferId++;
    const int soundId = freedBuffers.back();
    freedBuffers.pop_back();
    return soundId;
}

int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
    const auto found = loadedBuffers.find(filePath);
    if (found != loadedBuffers.end()) return found->second;
    if (!create) return -1;
    const int soundId = _nextFreeBuffer();
    if (!soundEngine->loadBuffer(soundId, filePath)) {
        // A failed load gives the id back and leaves no entry, so the next request for the file
        // tries again.
        freedBuffers.push_back(soundId);
        return -1;
    }
    loadedBuffers[filePath] = soundId;
    return soundId;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
    const auto found = loadedBuffers.find(filePath);
    if (found == loadedBuffers.end()) return;
    const int soundId = found->second;
    soundEngine->unloadBuffer(soundId);
    loadedBuffers.erase(found);
    freedBuffers.push_back(soundId);
}

}  // namespace CocosDenshion
