/*
 * Hosts the shared canvas on a board, fits it between the overlay's limits and replays recorded
 * strokes on it. screenWillAppear moves the canvas into drawingHolder; fitDrawingArea narrows the
 * limits, works out the sizes and passes them on through drawingAreaAdjust. During a replay a size
 * command stores the drawer's canvas in remoteDrawingSize, and the points that follow are scaled
 * by it, so commands must be applied in recorded order. The canvas pointer is null before the
 * first showing and after the board is left, which is why the methods using it test it.
 */
#include "game/view/screens/gameboard/AbstractGameboardScreen.h"

#include <algorithm>
#include <cmath>

#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "ViewMetrics.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/ui/BlockerNode.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/GameView.h"
#include "game/view/canvas/DrawingArea.h"

USING_NS_CC;

namespace {

const char kBlockerFrame[] = "UIAtlas/ResultsGameLoss-Bg.png";
// A trash clears to white whatever colour it carries.
constexpr unsigned kAllBitsColour = 0xFFFFFFFFu;

// Returns null when the registry has no board model, so each caller tests the result.
GameboardModel* gameboardModel() {
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return nullptr;
    return registry->get<GameboardModel>(Model::GAMEBOARD);
}

float truncated(float value) {
    return static_cast<float>(static_cast<int>(value));
}

// Differences below a point do not count: 320.4 and 319.8 both round to 320, and the points are
// then left unscaled.
bool sameRoundedSize(const Size& a, const Size& b) {
    return std::round(a.width) == std::round(b.width) && std::round(a.height) == std::round(b.height);
}

}  // namespace

AbstractGameboardScreen::AbstractGameboardScreen() = default;

AbstractGameboardScreen::~AbstractGameboardScreen() {
    // Both the blocker and the overlay were retained by this screen, so each needs its own release
    // besides leaving the scene graph.
    if (touchBlocker) touchBlocker->release();
    dropInfoView();
}

bool AbstractGameboardScreen::init() {
    if (!AbstractScreen::init()) return false;
    Director* director = Director::getInstance();
    visibleOrigin = director->getVisibleOrigin();
    visibleSize = director->getVisibleSize();
    // Without its art the board still works; it only cannot be blocked.
    touchBlocker = BlockerNode::create(kBlockerFrame, ViewMetrics::_size, 1);
    // The blocker is attached and detached again and again. Between those times it has no parent,
    // and this reference alone keeps it alive.
    if (touchBlocker) touchBlocker->retain();
    container = Node::create();
    addChild(container);
    // The canvas gets a holder of its own, added first, so that an overlay or blocker added later
    // with the same z order is drawn above it.
    drawingHolder = Sprite::create();
    container->addChild(drawingHolder);
    controller = nullptr;
    scalingMode = 0;
    return true;
}

void AbstractGameboardScreen::screenWillAppear() {
    AbstractScreen::screenWillAppear();
    // Input stays blocked while the canvas changes parents and is fitted, and is released at the
    // end of this method.
    blockInteraction(false);
    drawingArea = GameView::sharedView()->drawingArea;
    if (drawingArea) {
        // A node can have only one parent, and the shared canvas may still hang on another board.
        // Passing false keeps its actions and callbacks running through the move.
        if (drawingArea->getParent()) drawingArea->removeFromParentAndCleanup(false);
        drawingHolder->addChild(drawingArea);
        drawingArea->reset();
        drawingArea->setAnchorPoint(Vec2(0, 0));
        // Uses the sizes left by the last fitDrawingArea; before the first one they are all zero.
        drawingAreaAdjust();
    }
    unblockInteraction();
}

void AbstractGameboardScreen::screenDidAppear() {
    unblockInteraction();
}

void AbstractGameboardScreen::screenWillDisappear() {
    blockInteraction(false);
    if (drawingArea) drawingArea->reset();
}

void AbstractGameboardScreen::screenDidDisappear() {
    // On a trip to the shop the pointer is kept, so the board still has its canvas in the
    // meantime. Otherwise it is dropped and later replay commands skip the drawing.
    if (!isReturningFromShop()) drawingArea = nullptr;
}

void AbstractGameboardScreen::backButtonHandler(Ref*) {}

bool AbstractGameboardScreen::isReturningFromShop() const {
    GameboardModel* model = gameboardModel();
    return model && model->getReturningFromShop();
}

void AbstractGameboardScreen::showGameInfo() {
    if (!infoViewNode) return;
    addInfoViewToContainer();
}

void AbstractGameboardScreen::addInfoViewToContainer() {
    // The tag test keeps a second call from adding a node that already has a parent, which cocos2d
    // does not allow.
    if (!infoViewNode || container->getChildByTag(kInfoViewTag)) return;
    container->addChild(infoViewNode);
}

void AbstractGameboardScreen::dropInfoView() {
    if (!infoViewNode) return;
    // Detaching comes before the release, as the release may destroy the node. Both pointers name
    // the same object and are cleared together, so that neither is left dangling.
    if (infoViewNode->getParent()) infoViewNode->removeFromParentAndCleanup(true);
    infoViewNode->release();
    infoViewNode = nullptr;
    infoView = nullptr;
}

void AbstractGameboardScreen::blockInteraction(bool showBackground) {
    if (!touchBlocker) return;
    // The background is updated even when the blocker is already up. Blocks are not counted: a
    // single unblockInteraction undoes however many came before.
    touchBlocker->showBackground(showBackground);
    if (!touchBlocker->getParent()) container->addChild(touchBlocker);
}

void AbstractGameboardScreen::unblockInteraction() {
    if (touchBlocker && touchBlocker->getParent()) touchBlocker->removeFromParentAndCleanup(true);
}

// --- Fitting ---

void AbstractGameboardScreen::drawingAreaAdjust() {
    if (!drawingArea) return;
    // The canvas sits one point under the fitted position: a top of 440 and a height of 333 give
    // 107, and the node goes to 106.
    drawingArea->setPosition(Vec2(drawingPosition.x, drawingPosition.y - 1));
    // The canvas takes a visible part only within its current size: one still at an earlier, smaller
    // size (none at all on a board's first showing) would drop the part and show the whole width, and
    // the replay would be stretched across it. The canvas gets its new size first.
    const Size current = drawingArea->GetDrawingArea();
    if (drawingVisibleSize.width > current.width || drawingVisibleSize.height > current.height)
        drawingArea->resizeDrawingArea(drawingSize, scalingMode);
    drawingArea->resizeDrawingVisibleArea(drawingVisibleSize);
    drawingArea->resizeDrawingArea(drawingSize, scalingMode);
}

Size AbstractGameboardScreen::getDrawingSize() const {
    const float width = ViewMetrics::_visibleSize.width;
    float height = ViewMetrics::_visibleSize.height;
    // The setters refuse negative values, so this difference cannot overflow. Until a top limit is
    // set it is huge, and only the screen height and the proportion apply.
    const float limit = static_cast<float>(daMinTopPosition - daMinBottomPosition);
    if (height > limit) height = limit;
    // In the 320:333 proportion a width of 320 allows a height of 333. With limits 440 and 60 the
    // room is 380 and the cap wins; with 440 and 140 the room is 300 and the result is 320 x 300.
    const float cap = truncated(width * DisplaySettings::DrawingScreenAspectRatio);
    if (height > cap) height = cap;
    return Size(width, height);
}

Size AbstractGameboardScreen::getDrawingVisibleSize() const {
    Size size = getDrawingSize();
    // Narrows the width when the height was cut below the proportion: 320 x 300 becomes 288 x 300.
    // The comparison uses the same truncated cap as getDrawingSize, so a height that just reached
    // the cap is not taken for a cut one.
    if (size.height < truncated(size.width * DisplaySettings::DrawingScreenAspectRatio)) {
        size.width = truncated(size.height / DisplaySettings::DrawingScreenAspectRatio);
    }
    return size;
}

void AbstractGameboardScreen::setDAMinTopPosition(int top) {
    if (top < 0) return;
    // Tops of 440, 400 and 430 in turn leave 400.
    if (daMinTopPosition < 0 || daMinTopPosition > top) daMinTopPosition = top;
}

void AbstractGameboardScreen::setDAMinBottomPosition(int bottom) {
    if (bottom < 0) return;
    // Bottoms of 60, 90 and 70 in turn leave 90.
    if (daMinBottomPosition < 0 || daMinBottomPosition < bottom) daMinBottomPosition = bottom;
}

int AbstractGameboardScreen::limitOnBoard(int overlayLimit) const {
    // Zero means no limit and must stay zero; shifted by the overlay's position it would pass for
    // a real one. Otherwise a limit of 440 under an overlay standing at y = 24 becomes 464.
    if (overlayLimit <= 0 || !infoViewNode) return overlayLimit;
    return overlayLimit + static_cast<int>(std::lround(infoViewNode->getPositionY()));
}

void AbstractGameboardScreen::fitDrawingArea(int top, int bottom) {
    // The limits have to be stored before the sizes are computed, as getDrawingSize reads them
    // from the members.
    if (top > 0) setDAMinTopPosition(top);
    if (bottom > 0) setDAMinBottomPosition(bottom);
    drawingSize = getDrawingSize();
    drawingVisibleSize = getDrawingVisibleSize();
    drawingPosition.y = static_cast<float>(top) - drawingSize.height;
    drawingAreaAdjust();
}

// --- Replay ---

void AbstractGameboardScreen::processRemoteDrawingCommands(Commands commands, bool fast) {
    // The vector is a copy, but its pointers share the caller's commands, so the rewritten points
    // remain in them. Each command object should be replayed once, or its points are scaled again.
    // Null entries are passed over.
    for (const boost::shared_ptr<DrawingCommand>& command : commands) {
        if (command) applyRemoteCommand(*command, fast);
    }
}

void AbstractGameboardScreen::applyRemoteCommand(DrawingCommand& command, bool fast) {
    // The end of a track and a damaged track concern the board, not the canvas.
    if (command.type == DrawingCommand::END_OF_TRACK) return drawingComplete(fast);
    if (command.type == DrawingCommand::DRAWING_ERROR) return processDrawingError();
    // Tested only after the two cases above, so that a track can still end or fail on a board that
    // has let go of its canvas.
    if (!drawingArea) return;
    switch (command.type) {
        case 1:
            setRemoteDrawingSize(command.canvasWidth, command.canvasHeight);
            break;
        case 2:
            drawingArea->setToolSize(command.penSize, false);
            break;
        case 3:
            drawingArea->setToolColor(command.color, false);
            break;
        case 4:
            // The command's own coordinates are overwritten here, and the canvas then receives the
            // converted ones.
            scalePointtoActualSize(command.x, command.y);
            drawingArea->remotePenDown(command.x, command.y);
            break;
        case 5:
            drawingArea->penUp();
            break;
        case 9:
            drawingArea->setEraserEnabled(true, false);
            break;
        case 10:
            drawingArea->setEraserEnabled(false, false);
            break;
        case 12:
            drawingArea->clear(kAllBitsColour);
            if (!fast) drawingArea->trashDrawing();
            break;
        case 14:
            drawingArea->setTool(command.toolId, false);
            break;
        case 15:
            drawingArea->clear(command.color);
            break;
        case DrawingCommand::VISUAL_ID: {
            std::string id = command.visualId;
            drawingArea->setToolVisualId(id, false);
            break;
        }
        case DrawingCommand::PEN_MOVE:
            scalePointtoActualSize(command.x, command.y);
            drawingArea->penMove(command.x, command.y, true);
            break;
        default:
            // A type without a case is ignored and the replay goes on with the next command.
            break;
    }
}

// A size that is not a positive finite number would scale every point to infinity or mirror it;
// the canvas keeps its own size and the points are drawn unscaled.
void AbstractGameboardScreen::setRemoteDrawingSize(float width, float height) {
    // Stored even when unusable, since scalePointtoActualSize judges this value for each point.
    // Clearing the flag lets a new bad size be logged once again.
    remoteDrawingSize = Size(width, height);
    unusableSizeLogged = false;
    if (!remoteSizeUsable()) return;
    drawingArea->setDrawingSize(width, height);
}

bool AbstractGameboardScreen::remoteSizeUsable() const {
    const float w = remoteDrawingSize.width;
    const float h = remoteDrawingSize.height;
    // The size starts as 0 x 0, so points that come before a size command also count as unscaled.
    // The finite tests are needed because infinity would pass the comparison with zero.
    return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

void AbstractGameboardScreen::scalePointtoActualSize(float& x, float& y) {
    const Size area = drawingArea ? drawingArea->GetDrawingArea() : Size::ZERO;
    if (!remoteSizeUsable()) {
        if (!unusableSizeLogged) {
            cocos2d::log("Drawing replay: author canvas %gx%g is unusable; points are drawn unscaled",
                         remoteDrawingSize.width, remoteDrawingSize.height);
            unusableSizeLogged = true;
        }
    } else if (!sameRoundedSize(area, remoteDrawingSize)) {
        // One factor for both sides, so that a circle stays round; the drawer's canvas is centred in
        // the visible part. The factor is exactly 1 when the drawer's canvas was this one's visible
        // part: the points stay the whole points the drawer drew.
        const Size visible = drawingArea ? drawingArea->GetDrawingVisibleArea() : Size::ZERO;
        // For a visible part of 300 x 300 and a drawer's canvas of 600 x 400 the factor is
        // min(0.5, 0.75) = 0.5. The drawing becomes 300 x 200 with a margin of 50 below and above,
        // and the point (600, 400) lands on (300, 250).
        const float factor =
            std::min(visible.width / remoteDrawingSize.width, visible.height / remoteDrawingSize.height);
        x = x * factor + (visible.width - remoteDrawingSize.width * factor) / 2;
        y = y * factor + (visible.height - remoteDrawingSize.height * factor) / 2;
    }
    // The visible origin is added on every path, to unscaled points as well: with an origin at y =
    // 24, a y of 50 becomes 74.
    x += visibleOrigin.x;
    y += visibleOrigin.y;
}

// The host's confirmation and return do nothing in this application, which would leave the player
// on a board that cannot play; the error dialog takes them back to the main screen.
void AbstractGameboardScreen::processDrawingError() {
    // The callback keeps a plain pointer to this screen, so the screen has to exist for as long as
    // an answer may arrive.
    TRQBridgeGameToApp::getBridge()->showConfirmation(
        [this](const std::string& answer) { onDrawingVersionError(answer); }, true,
        "Drawing cannot be played. Drawing version ", "OK", "Really OK");
    // The model is looked up when the dialog calls back rather than captured now, so a model
    // removed in the meantime is simply skipped.
    ErrorPopup::ShowErrorMessage("errors.default", [](void*) {
        if (GameboardModel* model = gameboardModel())
            model->setState(GameboardModel::STATE_MAIN, true, false);
    });
}
