#include "game/view/canvas/RenderWorkQueue.h"

#include "base/Director.h"
#include "renderer/Renderer.h"

using namespace cocos2d;

void RenderWorkQueue::add(float globalZOrder, std::function<void()> work) {
    m_pending.remove_if([](const Pending& pending) { return pending.done; });
    Pending& pending = m_pending.emplace_back();
    pending.command.init(globalZOrder);
    // The work, and whatever it holds, is let go as soon as it has run. A render texture begun twice
    // in one frame has the renderer visit one of its groups twice: the work then runs only once.
    pending.command.func = [this, &pending, work = std::move(work)]() mutable {
        pending.done = true;
        if (!work) return;
        std::function<void()> job = std::move(work);
        work = nullptr;
        if (!m_cancelled) job();
    };
    Director::getInstance()->getRenderer()->addCommand(&pending.command);
}

void RenderWorkQueue::cancel() {
    if (m_cancelled) return;
    m_cancelled = true;
    retain();
    autorelease();
}
