#pragma once

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The special event's "Words" part on the word choice: the event header and one row with the event
// words drawn so far; tapping the row lists the event words to draw.
class SpecialEventDrawMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static SpecialEventDrawMenu* create();
    ~SpecialEventDrawMenu() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    MenuPopup* getPopup() const { return m_popup; }
    int getRowTag() const { return m_rowTag; }

private:
    MenuPopup* m_popup = nullptr;
    int m_rowTag = -1;
};
