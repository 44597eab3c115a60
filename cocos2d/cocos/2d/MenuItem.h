#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

NS_CC_BEGIN

// A tappable area of a menu: the menu selects it while a finger is on it and activates it when the
// finger is lifted over it; activation runs the callback with the item.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    // Content size 0 x 0: never hit until the caller gives it a size.
    static MenuItem* create();
    static MenuItem* create(const Callback& callback);

    std::string getDescription() const override;

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool value) { _enabled = value; }
    virtual bool isSelected() const { return _selected; }

    void setCallback(const Callback& callback) { _callback = callback; }

protected:
    MenuItem() = default;
    ~MenuItem() override = default;

    // The set-up shared by every kind of item: centred anchor, the callback, enabled and unselected.
    void initItem(const Callback& callback);

    bool _selected = false;
    bool _enabled = false;
    Callback _callback;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(MenuItem);
};

NS_CC_END
