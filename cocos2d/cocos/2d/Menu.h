#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/Vector.h"

NS_CC_BEGIN

class Camera;
class MenuItem;

// A full-window layer that turns touches into item callbacks: the item under the finger is selected
// while the finger is down and activated when it is lifted over it. One touch at a time.
class Menu : public Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };

    static Menu* createWithArray(const Vector<MenuItem*>& arrayOfItems);

    std::string getDescription() const override;
    bool init() override;
    virtual bool initWithArray(const Vector<MenuItem*>& arrayOfItems);

    void addChild(Node* child) override;
    void addChild(Node* child, int zOrder) override;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onEnter() override;
    void onExit() override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool value) { _enabled = value; }
    // The topmost visible, enabled item under the touch, seen through the camera; null when none.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

protected:
    Menu() = default;
    ~Menu() override = default;

    bool ancestorsVisible() const;

    bool _enabled = false;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;
    const Camera* _selectedWithCamera = nullptr;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(Menu);
};

NS_CC_END
