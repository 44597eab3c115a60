#pragma once

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// The second popup of the e-mail and user-name road: one text field and a create row. The entry is
// an e-mail address when it has a full stop after its first at sign, otherwise a user name.
class CreateGameWithEmailUsernamePopup : public cocos2d::Layer, public IMenuCallback {
public:
    static CreateGameWithEmailUsernamePopup* create();
    ~CreateGameWithEmailUsernamePopup() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int getHeaderTag() const { return headerTag; }
    int getTextFieldTag() const { return textFieldTag; }
    int getCreateRowTag() const { return createRowTag; }
    Popup* getBuilder() const { return builder; }

private:
    void close();

    int headerTag = 0;
    int textFieldTag = 0;
    int createRowTag = 0;
    Popup* builder = nullptr;
};
