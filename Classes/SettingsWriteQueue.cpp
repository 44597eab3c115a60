/*
 * Keeps refused writes in a map and retries them from a per-frame callback that counts down the
 * delay. Add and WaitForFile start the callback; Clear, also reached when a Flush leaves nothing
 * waiting, stops it and resets the delay.
 */
#include "SettingsWriteQueue.h"

#include <algorithm>
#include <utility>

#include "base/Director.h"
#include "base/Scheduler.h"

SettingsWriteQueue::SettingsWriteQueue(Writer writer, Opener opener)
    : _writer(std::move(writer)), _opener(std::move(opener)) {}

SettingsWriteQueue::~SettingsWriteQueue() {
    // The scheduled callback captures this and must not outlive the queue.
    stopWaiting();
}

void SettingsWriteQueue::Add(int key, std::vector<unsigned char> bytes, bool scrambled) {
    _pending[key] = Write{std::move(bytes), scrambled};
    // A countdown already running is not restarted, so frequent writes cannot put off the next
    // try.
    if (!_waiting) startWaiting();
}

void SettingsWriteQueue::WaitForFile() {
    _fileClosed = true;
    if (!_waiting) startWaiting();
}

void SettingsWriteQueue::Flush() {
    if (_fileClosed) {
        if (!_opener || !_opener()) return;
        _fileClosed = false;
    }
    for (auto it = _pending.begin(); it != _pending.end();) {
        // erase returns the following entry, which keeps the loop valid after a removal.
        it = _writer(it->first, it->second.bytes, it->second.scrambled) ? _pending.erase(it) : std::next(it);
    }
    if (!IsWaiting()) Clear();
}

void SettingsWriteQueue::Clear() {
    _pending.clear();
    _fileClosed = false;
    stopWaiting();
    _delay = kFirstDelaySeconds;
}

void SettingsWriteQueue::tick(float dt) {
    _remaining -= dt;
    if (_remaining > 0.0f) return;
    Flush();
    if (!IsWaiting()) return;
    // Still refused: a lock held this long is likely held a while more.
    _delay = std::min(_delay * 2.0f, kLongestDelaySeconds);
    // Failed tries lead to waits of 1, 2, 4, 8, 16, then 32 seconds.
    _remaining = _delay;
}

void SettingsWriteQueue::startWaiting() {
    _remaining = _delay;
    _waiting = true;
    cocos2d::Director::getInstance()->getScheduler()->schedulePerFrame([this](float dt) { tick(dt); }, this, 0,
                                                                       false);
}

void SettingsWriteQueue::stopWaiting() {
    if (!_waiting) return;
    _waiting = false;
    cocos2d::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}
