#pragma once

#include "EventManager.h"

// The last outstanding profile picture has arrived: screens that show pictures refresh.
class ImageCachingCompleteEvent : public EventBase {
public:
    explicit ImageCachingCompleteEvent(long long id) : socialId(id) {}

    // The picture that completed last.
    long long socialId = 0;
};
