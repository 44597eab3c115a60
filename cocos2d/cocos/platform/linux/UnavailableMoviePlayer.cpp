#include "base/Log.h"
#include "ui/MoviePlayerNative.h"

NS_CC_BEGIN

// This platform has no movie player: a source is noted in the log and no player is made, so every
// operation of the video view does nothing and no play event is ever reported.
std::unique_ptr<MoviePlayerNative> createMoviePlayerNative(int /*sourceType*/, const std::string& location) {
    log("video: no movie player on this platform; not playing %s", location.c_str());
    return nullptr;
}

NS_CC_END
