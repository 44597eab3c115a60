#pragma once

#include <functional>
#include <memory>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// Lets the player edit the message of a photo share, under the share's caption as its heading. Share tells
// the opener once with this popup, so that it can read the message inside the call, and closes at once;
// cancel tells it once with null. The popup takes one answer.
class ShareMessagePopup : public cocos2d::Layer, public IMenuCallback {
public:
    static ShareMessagePopup* create();
    ~ShareMessagePopup() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void SetCallback(std::function<void(void*)> callback) { _callback = std::move(callback); }
    YesNoPopup* getPopupBuilder() const { return _popupBuilder.get(); }
    void setMessageText(std::string text);
    std::string getMessageText();

private:
    std::unique_ptr<YesNoPopup> _popupBuilder;
    std::function<void(void*)> _callback;
    int _editRowTag = 0;
    bool _answered = false;
};
