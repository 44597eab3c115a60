#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace CocosDenshion {

class CDSoundEngine;

// Gives each sound file one sound id of the engine and loads it into that buffer once.
class CDBufferManager : public cocos2d::Ref {
public:
    explicit CDBufferManager(CDSoundEngine* theSoundEngine);
    ~CDBufferManager() override;

    // The file's sound id; with create, a file seen for the first time is loaded now. -1 when the file
    // is not loaded.
    int bufferForFile(const std::string& filePath, bool create);
    void releaseBufferForFile(const std::string& filePath);

private:
    int _nextFreeBuffer();

    std::unordered_map<std::string, int> loadedBuffers;
    std::vector<int> freedBuffers;
    CDSoundEngine* soundEngine;
    int nextBufferId = 0;
};

}  // namespace CocosDenshion
