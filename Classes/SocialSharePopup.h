#pragma once

#include <functional>
#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// The choice between posting a share on the social network ("facebook", answer 1) and the share
// sheet ("more", answer 2); the close icon answers 0. One at a time; it lies over the running
// scene with local Z 10 and tag 10, and takes itself away after the tap that answered it has returned.
class SocialSharePopup : public cocos2d::Layer, public IMenuCallback {
public:
    // kSelectionNone: closed without a choice.
    enum SelectionTypes { kSelectionNone = 0, kSelectionSocialPost = 1, kSelectionShareSheet = 2 };
    using Callback = std::function<void(SelectionTypes)>;
    static constexpr int kTag = 10;
    static constexpr int kZOrder = 10;

    // Nothing while one is shown.
    static void Show(Callback callback);
    static bool IsShown() { return alreadyShown; }
    static SocialSharePopup* create(Callback callback);
    ~SocialSharePopup() override;

    using cocos2d::Layer::init;
    virtual bool init(Callback callback);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    YesNoPopup* GetBuilder() const { return _builder.get(); }

private:
    void Close();

    static bool alreadyShown;
    Callback _callback;
    std::unique_ptr<YesNoPopup> _builder;
    bool _answered = false;
};
