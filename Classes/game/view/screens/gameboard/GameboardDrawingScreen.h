#pragma once

#include "game/view/screens/gameboard/AbstractGameboardScreen.h"

class GameboardDrawingInfoView;

// The board of the drawing turn (screen 10). It links the shared canvas to the current controller
// (every local command and every undo goes there), shows a fresh drawing overlay each time it is
// shown and fits the canvas between the overlay's bars, shows the banner until drawing starts, and
// keeps everything in place while a shop is shown over it.
class GameboardDrawingScreen : public AbstractGameboardScreen {
public:
    static AbstractScreen* create();
    // The canvas reports its undo to the drawing board it draws for.
    static void PlugIntoCanvas();
    ~GameboardDrawingScreen() override;

    bool init() override;
    void screenWillAppear() override;
    void screenDidAppear() override;
    void screenWillDisappear() override;
    void OnTapToStart() override;
    virtual void createInfoView();

    void onDrawingAreaCommand(DrawingCommand* command);
    // The canvas's undo on the turn's recording: true when a stroke was taken back.
    bool onDrawingAreaUndo();
    void ReinitBrushTextures();

    GameboardDrawingInfoView* getDrawingInfoView() const { return drawingInfoView; }
    AbstractGameboardController* getDrawingController() const { return drawingController; }

protected:
    GameboardDrawingScreen() = default;

private:
    void fitToOverlay();

    AbstractGameboardController* drawingController = nullptr;
    // The same overlay as the base's, as the drawing board's own class.
    GameboardDrawingInfoView* drawingInfoView = nullptr;
};
