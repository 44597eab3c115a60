#pragma once

#include "2d/Layer.h"
#include "math/Size.h"

namespace cocos2d {
class LayerColor;
class Sprite;
}  // namespace cocos2d

// The full-width bar of the ink used, shown while the ink runs out: the "INK" label at the left, a
// light track and a darker fill as long as the fraction of the ink used.
class InkMeter : public cocos2d::Layer {
public:
    static InkMeter* create();

    bool init() override;
    // Not clamped: a value above 1 draws past the track's end.
    void setMeterValue(float value);

    cocos2d::LayerColor* getMeterFill() const { return meterFill; }
    cocos2d::LayerColor* getMeterTrack() const { return meterTrack; }
    cocos2d::Sprite* getMeterLabel() const { return meterLabel; }
    const cocos2d::Size& getMeterFullSize() const { return meterFullSize; }

private:
    cocos2d::LayerColor* meterFill = nullptr;
    cocos2d::Sprite* meterLabel = nullptr;
    cocos2d::Size meterFullSize;
    cocos2d::LayerColor* meterTrack = nullptr;
};
