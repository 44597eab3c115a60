#pragma once

#include "base/Ref.h"

// While the random-game feature is on, tells the game server at a fixed pulse that the player is
// still around, so that the server keeps the player in the pool of random opponents. A beat is sent
// only while the device is online and its language is the default one; a skipped beat is not queued.
class Heartbeat : public cocos2d::Ref {
public:
    static Heartbeat* GetInstance();
    static Heartbeat* Create();

    // With the feature on: one beat at once, then one every pulse-rate seconds until Stop.
    void Start();
    void Beat(float dt);
    void Stop();
    int GetPulseRate() const { return _pulseRate; }

private:
    Heartbeat() = default;
    int _pulseRate = 0;
};
