#pragma once

#include <functional>
#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// Asks whether the player leaves the timed mode's drawing for later. Yes tells the opener (with this
// popup) and closes at once; cancel tells the opener (with null) and zooms away. The popup takes one
// answer: taps while it zooms away do nothing.
class ContinueLater : public cocos2d::Layer, public IMenuCallback {
public:
    // A localised message longer than this many bytes is set a size smaller, so that it fits the header.
    static constexpr size_t kLongMessageBytes = 55;

    static ContinueLater* create();
    ~ContinueLater() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void SetCallback(std::function<void(void*)> callback) { _callback = std::move(callback); }
    YesNoPopup* getPopupBuilder() const { return _popupBuilder.get(); }

private:
    std::unique_ptr<YesNoPopup> _popupBuilder;
    std::function<void(void*)> _callback;
    bool _answered = false;
};
