#pragma once

#include <functional>
#include <string>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Sprite;

namespace utils {

// Saves the next drawn frame to filename (relative names go under the writable path) on a worker of
// the task pool; afterCaptured(succeeded, path) runs on the main thread afterwards. A request made
// while an earlier one still waits for its frame is ignored; one made while an earlier capture is
// being saved is answered with false at once.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename);
// Whether a captured frame is being saved: from the frame's read until afterCaptured has run.
bool isScreenCaptureBeingSaved();

// A sprite over a texture decoded from Base64 image data, with nearest-neighbour filtering; null when
// the data does not decode.
Sprite* createSpriteFromBase64(const char* base64String);
// The same through the texture cache under key, so the data is decoded once.
Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key);

}  // namespace utils

NS_CC_END
