#pragma once

#include <string>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

namespace ui {

class EditBox;

// What the user of an edit box hears of one edit. At the end of every edit editBoxEditingDidEnd and then
// editBoxReturn are called, whatever ended it (the return key, a tap elsewhere, the scene being left).
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;

    virtual void editBoxEditingDidBegin(EditBox* editBox) { (void)editBox; }
    // The new text is already stored when this is called.
    virtual void editBoxEditingDidEnd(EditBox* editBox) { (void)editBox; }
    // After the length limit has been applied; never during an input-method composition.
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {
        (void)editBox;
        (void)text;
    }
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

}  // namespace ui

NS_CC_END
