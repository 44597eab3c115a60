#pragma once

#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// The yes/no question before the drawing is thrown away; its message names the word being drawn.
// Yes fires ToolTrashEvent (the canvas tears the page off); no zooms the menu out.
class TrashDrawingMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static TrashDrawingMenu* create();
    ~TrashDrawingMenu() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

private:
    int yesNoTag = 0;
    std::unique_ptr<YesNoPopup> popup;
};
