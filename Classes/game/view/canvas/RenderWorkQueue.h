#pragma once

#include <functional>
#include <list>

#include "base/Ref.h"
#include "renderer/CustomCommand.h"

// Work a surface hands to the renderer for the frame being built. The renderer keeps pointers to
// these commands until it draws the frame, so the queue outlives its surface: a surface that goes
// away first cancels the work it queued and leaves the queue to the frame's autorelease pool.
class RenderWorkQueue : public cocos2d::Ref {
public:
    RenderWorkQueue() = default;
    RenderWorkQueue(const RenderWorkQueue&) = delete;
    RenderWorkQueue& operator=(const RenderWorkQueue&) = delete;

    // Queues the work into the renderer at a global Z order; it runs when the renderer gets there,
    // unless the queue was cancelled first.
    void add(float globalZOrder, std::function<void()> work);
    // The owner is going: queued work will not run, and the queue lives until the frame is drawn.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    struct Pending {
        cocos2d::CustomCommand command;
        bool done = false;
    };

    std::list<Pending> m_pending;
    bool m_cancelled = false;
};
