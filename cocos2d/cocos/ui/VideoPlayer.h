#pragma once

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

namespace experimental {
namespace ui {

// What the platform's video view reports to the video player that owns it. The player widget itself
// (a node with a frame in node space) is not part of this engine: nothing shows video.
class VideoPlayer {
public:
    enum class EventType { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };

    virtual ~VideoPlayer() = default;

    // event: an EventType value.
    virtual void onPlayEvent(int event) = 0;
};

}  // namespace ui
}  // namespace experimental

NS_CC_END
