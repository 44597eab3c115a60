/*
 * Ties the shared canvas, the model's current controller and the drawing overlay together for one
 * turn. screenWillAppear makes this screen the canvas's target, fetches the controller, builds the
 * overlay and fits the canvas to it. After that, drawing commands go from the canvas through this
 * screen to the controller, and undo comes in through a static link that PlugIntoCanvas sets. A
 * trip to the shop skips both the teardown and the setup, so the turn goes on as it was.
 */
#include "game/view/screens/gameboard/GameboardDrawingScreen.h"

#include "AdManager.h"
#include "ViewMetrics.h"
#include "base/Log.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/GameboardDrawingController.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/screens/gameboard/GameboardDrawingInfoView.h"

USING_NS_CC;

namespace {

const Color3B kStripsColour(245, 245, 245);

GameboardModel* gameboardModel() {
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return nullptr;
    return registry->get<GameboardModel>(Model::GAMEBOARD);
}

}  // namespace

void GameboardDrawingScreen::PlugIntoCanvas() {
    DrawingArea::GetLinks().onDrawingAreaUndo = [](Ref* target) {
        auto* screen = dynamic_cast<GameboardDrawingScreen*>(target);
        // Gives false when the target is null or another kind of screen, or when the controller
        // undid nothing.
        return screen && screen->onDrawingAreaUndo();
    };
}

AbstractScreen* GameboardDrawingScreen::create() {
    auto* screen = new GameboardDrawingScreen();
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

GameboardDrawingScreen::~GameboardDrawingScreen() {
    drawingInfoView = nullptr;
}

bool GameboardDrawingScreen::init() {
    if (!AbstractGameboardScreen::init()) return false;
    drawingSize = getDrawingSize();
    drawingVisibleSize = getDrawingVisibleSize();
    drawingPosition = ViewMetrics::_origin;
    drawingController = nullptr;
    return true;
}

void GameboardDrawingScreen::screenWillAppear() {
    GameboardModel* model = gameboardModel();
    // screenWillDisappear left early on the way to the shop, so target, controller and overlay are
    // still in place. Only the drawing scheduler is restarted. The flag must be cleared here, or
    // the next normal appearance would skip its setup.
    if (model && model->getReturningFromShop()) {
        if (drawingArea) drawingArea->RestartDrawingScheduler();
        model->setReturningFromShop(false);
        return;
    }
    AbstractGameboardScreen::screenWillAppear();
    if (drawingArea) {
        drawingArea->setDrawingTarget(
            this, static_cast<DrawingArea::TargetFunction>(&GameboardDrawingScreen::onDrawingAreaCommand));
    }
    // Null without a board model; commands are then dropped and undo reports false.
    drawingController = model ? model->getCurrentController() : nullptr;
    if (drawingController) drawingController->setScreen(this);
    createInfoView();
    if (!drawingInfoView) {
        // The board still borrows and resets the canvas; without an overlay there is nothing to
        // fit it to, and no tap can start the turn.
        cocos2d::log("Drawing board: the drawing overlay could not be made; the board is shown without it");
        return;
    }
    // The overlay is fitted before it goes into the container, so it is added with its panels
    // already in place.
    fitToOverlay();
    addInfoViewToContainer();
}

void GameboardDrawingScreen::fitToOverlay() {
    fitDrawingArea(limitOnBoard(drawingInfoView->getDrawingAreaTopPosition()),
                   limitOnBoard(drawingInfoView->getDrawingAreaBottomPosition(drawingSize)));
    if (!drawingArea) return;
    drawingArea->setSideStripsColor(kStripsColour);
    drawingInfoView->adjustOnDrawingAreaSize(drawingSize);
    int penSize = 0;
    int eraserSize = 0;
    // Sizes are passed on only when the canvas has some cached; otherwise the panel keeps its own
    // and the zeros are not used.
    if (drawingArea->getCachedSizes(penSize, eraserSize))
        drawingInfoView->setInitialPenSizes(penSize, eraserSize);
    // Gives the canvas the overlay that its ink meter and input links will be called with.
    drawingArea->setInfoViewPointer(drawingInfoView);
}

void GameboardDrawingScreen::createInfoView() {
    // Cleared before the old overlay is replaced, so the pointer never refers to a removed one. If
    // create fails it stays null, which screenWillAppear checks.
    drawingInfoView = nullptr;
    GameboardDrawingInfoView* overlay = GameboardDrawingInfoView::create();
    replaceInfoView(overlay);
    drawingInfoView = overlay;
    AdManager::ShowBanner();
}

void GameboardDrawingScreen::screenDidAppear() {
    AbstractGameboardScreen::screenDidAppear();
    if (drawingArea) drawingArea->ReinitDrawingBrushes();
}

void GameboardDrawingScreen::screenWillDisappear() {
    GameboardModel* model = gameboardModel();
    // Must match the early return in screenWillAppear: what is not torn down here is not set up
    // again there.
    if (model && model->getReturningFromShop()) return;
    if (drawingArea) drawingArea->setIsInteractive(false);
    AbstractGameboardScreen::screenWillDisappear();
}

void GameboardDrawingScreen::OnTapToStart() {
    // Ends the banner that createInfoView put up, so it shows only until the turn starts.
    AdManager::HideBanner();
}

void GameboardDrawingScreen::onDrawingAreaCommand(DrawingCommand* command) {
    if (drawingController) drawingController->processDrawingCommand(command);
}

bool GameboardDrawingScreen::onDrawingAreaUndo() {
    // Only the drawing controller can undo; any other controller, or none, gives false.
    auto* drawing = dynamic_cast<GameboardDrawingController*>(drawingController);
    return drawing && drawing->undoStroke();
}

void GameboardDrawingScreen::ReinitBrushTextures() {
    if (drawingArea) drawingArea->ReinitDrawingBrushes();
}
