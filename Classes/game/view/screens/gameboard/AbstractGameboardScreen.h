#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "game/view/screens/AbstractScreen.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace cocos2d {
class Node;
class Sprite;
}  // namespace cocos2d
class AbstractGameboardController;
class AbstractGameboardInfoView;
class BlockerNode;
class DrawingArea;
class DrawingCommand;

// Base of the board screens: the drawing, replay, guessing and timed guessing boards and the word
// choice. Each showing borrows the game view's one canvas, fits it between the limits its overlay
// gives and the fixed 320:333 proportion, and gives it back reset when the board is left for good.
// Screens are made once and shown many times, so everything here survives many turns.
class AbstractGameboardScreen : public AbstractScreen {
public:
    using Commands = std::vector<boost::shared_ptr<DrawingCommand>>;

    // Node tag of the board's info overlay in the container.
    static constexpr int kInfoViewTag = 2;

    AbstractGameboardScreen();
    ~AbstractGameboardScreen() override;

    bool init() override;
    void screenWillAppear() override;
    void screenDidAppear() override;
    void screenWillDisappear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;

    virtual void showGameInfo();
    virtual void showSuccess() {}
    virtual void showFail() {}
    virtual void blockInteraction(bool showBackground);
    virtual void unblockInteraction();
    virtual void OnTapToStart() {}
    virtual void drawingComplete(bool) {}

    void drawingAreaAdjust();
    cocos2d::Size getDrawingSize() const;
    cocos2d::Size getDrawingVisibleSize() const;
    // The limits only ever narrow: the smallest top and the largest bottom given so far win.
    void setDAMinTopPosition(int top);
    void setDAMinBottomPosition(int bottom);

    // Replays recorded commands on the canvas; the points of pen downs and moves are rewritten in
    // place to this phone's canvas.
    void processRemoteDrawingCommands(Commands commands, bool fast);
    void scalePointtoActualSize(float& x, float& y);
    void processDrawingError();
    void onDrawingVersionError(std::string) {}

    DrawingArea* getDrawingAreaNode() const { return drawingArea; }
    cocos2d::Node* getContainer() const { return container; }
    AbstractGameboardInfoView* getInfoView() const { return infoView; }
    BlockerNode* getTouchBlocker() const { return touchBlocker; }
    const cocos2d::Vec2& getDrawingPosition() const { return drawingPosition; }
    const cocos2d::Size& getFittedDrawingSize() const { return drawingSize; }
    const cocos2d::Size& getFittedDrawingVisibleSize() const { return drawingVisibleSize; }
    int getDAMinTopPosition() const { return daMinTopPosition; }
    int getDAMinBottomPosition() const { return daMinBottomPosition; }

protected:
    // Fits the canvas between the overlay's limits (each applied only when positive): the top edge
    // sits at top, the size follows the limits and the proportion.
    void fitDrawingArea(int top, int bottom);
    // A canvas limit the overlay gives (0: none) in the board's space. The overlay stands at the
    // visible origin and gives its limits in its own space; where the visible rectangle starts above
    // the window's bottom (a window wider than the design), a limit taken as it is left a band of
    // background between the title bar and the canvas.
    int limitOnBoard(int overlayLimit) const;
    // The first step of every showing: the previous overlay leaves its parent and is released; the
    // new one (which may be null) is tagged and retained. A template so that this base needs no
    // overlay class: each board passes its own.
    template <class View>
    void replaceInfoView(View* view) {
        dropInfoView();
        if (!view) return;
        view->setTag(kInfoViewTag);
        view->retain();
        infoView = view;
        infoViewNode = view;
    }
    void dropInfoView();
    // Adds the overlay to the container unless a node with its tag is there already.
    void addInfoViewToContainer();
    bool isReturningFromShop() const;

    DrawingArea* drawingArea = nullptr;
    AbstractGameboardController* controller = nullptr;
    BlockerNode* touchBlocker = nullptr;
    cocos2d::Sprite* drawingHolder = nullptr;
    cocos2d::Node* container = nullptr;
    cocos2d::Size drawingSize;
    cocos2d::Size drawingVisibleSize;
    cocos2d::Vec2 drawingPosition;
    int scalingMode = 0;
    AbstractGameboardInfoView* infoView = nullptr;
    // The same overlay as a node of the scene graph.
    cocos2d::Node* infoViewNode = nullptr;
    cocos2d::Size remoteDrawingSize;
    cocos2d::Size visibleSize;
    cocos2d::Vec2 visibleOrigin;
    int32_t daMinTopPosition = 2147483647;
    int32_t daMinBottomPosition = 0;

private:
    void applyRemoteCommand(DrawingCommand& command, bool fast);
    void setRemoteDrawingSize(float width, float height);
    bool remoteSizeUsable() const;

    // A damaged track is reported to the log once per track, not once per point.
    bool unusableSizeLogged = false;
};
