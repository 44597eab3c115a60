#pragma once

#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// Offers one free bomb for a rewarded video to a player who seems stuck on a guess. Yes plays the bomb
// video when one is ready (the video's reward brings the bomb) and closes at once; no zooms it away.
// It takes one answer.
class FreeBombPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static constexpr int kZOrder = 5;
    static constexpr int kTag = 10;

    static FreeBombPopup* create();
    ~FreeBombPopup() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    YesNoPopup* getPopupBuilder() const { return _popupBuilder.get(); }

private:
    // What offered the video, for tracking: the guessing board, or the timed mode's challenge.
    static const char* videoSource();

    std::unique_ptr<YesNoPopup> _popupBuilder;
    bool _answered = false;
};
