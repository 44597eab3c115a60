// Every screen of the game as a player sees it, at the window sizes the game supports, with the art of
// the bundle: the generic audit of the scene (SceneAudit.h) and a golden picture for each, and the
// drawing board's own controls tapped at their middles.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/TransitionScene.h"
#include "AppDelegate.h"
#include "BlitzquizLeaderBoardMenu.h"
#include "BlitzquizManager.h"
#include "BlitzquizMenu.h"
#include "BlitzquizProgressMenu.h"
#include "BlitzquizResultsScreen.h"
#include "BlitzquizStartScreen.h"
#include "BombShopController.h"
#include "BombShopScene.h"
#include "Challenge.h"
#include "ChallengeDashboardScreen.h"
#include "ChallengeGenerator.h"
#include "CreateGamePopup.h"
#include "DisplaySettings.h"
#include "DrawingGuessResultScene.h"
#include "EventManager.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "GameStartingScene.h"
#include "Helpers/KDBridgeGameToApp.h"
#include "KDDictionary.h"
#include "MainScene.h"
#include "ScreenTable.h"
#include "Secrets.h"
#include "SpecialEventMenu.h"
#include "StartGameMenu.h"
#include "StartupNotice.h"
#include "TitleBar.h"
#include "UserManager.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/AssetManager.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/CustomButton.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/Tooltip.h"
#include "game/view/login/BannedUserPopup.h"
#include "game/view/login/CreateUsernamePopup.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/EmailLoginPopup.h"
#include "game/view/login/GetPasswordPopup.h"
#include "game/view/login/InvalidEmailPopup.h"
#include "game/view/login/LoginScene.h"
#include "game/view/GameView.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/ToolColorChangeEvent.h"
#include "game/view/drawingtools/ToolEraserEnabledEvent.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "game/view/drawingtools/ToolUndoEvent.h"
#include "game/view/panels/ColorSelectPanel.h"
#include "game/view/panels/ColorSwatch1.h"
#include "game/view/panels/DrawControlPanel.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "game/view/panels/SentDrawingPopup.h"
#include "game/view/panels/SizeSelectPanel.h"
#include "game/view/panels/SizeSelectorButton.h"
#include "game/view/panels/TrashDrawingMenu.h"
#include "game/view/screens/gameboard/DrawingTitleBar.h"
#include "game/view/screens/gameboard/GameboardDrawingInfoView.h"
#include "game/view/screens/gameboard/GameboardDrawingScreen.h"
#include "game/view/screens/gameboard/GameboardPlaybackScreen.h"
#include "game/view/screens/gameboard/GuessingControls.h"
#include "game/view/screens/gameboard/LetterTile.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "game/view/screens/gameboard/guessing/GameboardBlitzquizScreen.h"
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"
#include "support/InjectedInput.h"
#include "support/TempFolder.h"
#include "ui/ImageView.h"
#include "ui/EditBox.h"
#include "ui/ScrollView.h"

namespace gametest {
namespace {

// Every tool event the board's panels fire, in order, as text.
class ToolLog {
public:
    ToolLog() {
        auto* bus = EventManager::GetInstance();
        bus->RegisterForEvent<ToolLog, ToolColorChangeEvent>(this, &ToolLog::on);
        bus->RegisterForEvent<ToolLog, ToolEraserEnabledEvent>(this, &ToolLog::on);
        bus->RegisterForEvent<ToolLog, ToolSizeChangeEvent>(this, &ToolLog::on);
        bus->RegisterForEvent<ToolLog, ToolUndoEvent>(this, &ToolLog::on);
    }
    ~ToolLog() {
        auto* bus = EventManager::GetInstance();
        bus->UnRegisterForEvent<ToolLog, ToolColorChangeEvent>(this, &ToolLog::on);
        bus->UnRegisterForEvent<ToolLog, ToolEraserEnabledEvent>(this, &ToolLog::on);
        bus->UnRegisterForEvent<ToolLog, ToolSizeChangeEvent>(this, &ToolLog::on);
        bus->UnRegisterForEvent<ToolLog, ToolUndoEvent>(this, &ToolLog::on);
    }
    void on(ToolColorChangeEvent* e) { log.push_back("colour " + std::to_string(e->color)); }
    void on(ToolEraserEnabledEvent* e) { log.push_back(e->enabled ? "eraser" : "pencil"); }
    void on(ToolSizeChangeEvent* e) { log.push_back("size " + std::to_string(e->size)); }
    void on(ToolUndoEvent*) { log.push_back("undo"); }
    std::string take() {
        std::string all;
        for (const std::string& entry : log) all += (all.empty() ? "" : ", ") + entry;
        log.clear();
        return all;
    }
    std::vector<std::string> log;
};

unsigned rgb565(const cocos2d::Color3B& c) {
    return ((c.r & 0xF8u) << 8) | ((c.g >> 2u) << 5) | (c.b >> 3u);
}

class EveryScreen : public ScreenAuditTest {
public:
    static const std::vector<ScreenRow<EveryScreen>>& Rows();

    // "Start a game" on the main screen opens the create-game popup over it.
    bool CreateGame() {
        cocos2d::Label* start = LabelWithText(TopScreen(), Text("current_games_menu.start_game"));
        if (!start) return false;
        TapOn(start);
        return FramesUntil([this] { return CreateGameNode() != nullptr; }, 60);
    }
    cocos2d::Node* CreateGameNode() {
        return OnScene([](cocos2d::Node* n) { return dynamic_cast<CreateGamePopup*>(n) != nullptr; });
    }
    bool WordChoice() {
        CloseOnScene([](cocos2d::Node* n) { return dynamic_cast<CreateGamePopup*>(n) != nullptr; });
        return OpenWordChoice();
    }
    // A language's word list without special categories: the bundle's list with its categories taken out.
    bool WordChoiceWithoutCategories() {
        if (!UseWordListWithoutCategories()) return false;
        return BackToMain() && OpenWordChoice();
    }
    bool OpenBoard() { return OpenDrawingBoard(); }
    // The board's 7-point texts ("Draw RING" in its title bar) are drawn at their size at the window's
    // scale, as the program draws them.
    void SevenPointTextsAtTheirSize() {
        std::vector<const cocos2d::Label*> small;
        std::function<void(cocos2d::Node*)> collect = [&](cocos2d::Node* node) {
            if (!node->isVisible()) return;
            auto* label = dynamic_cast<cocos2d::Label*>(node);
            if (label && label->getLabelType() == cocos2d::Label::LabelType::TTF &&
                label->getTTFConfig().fontSize == 7 && !label->getString().empty() &&
                label->getStringNumLines() == 1) {
                small.push_back(label);
            }
            for (cocos2d::Node* child : node->getChildren()) collect(child);
        };
        collect(auditedRoot);
        ASSERT_FALSE(small.empty()) << "no 7-point text on the board";
        for (const cocos2d::Label* label : small) {
            const screenaudit::Ink ink = screenaudit::inkOf(label, auditedRoot, Window(), auditedFrame, auditedBare);
            if (ink.drawn == 0) continue;
            EXPECT_NEAR(ink.drawn, ink.due, 0.15 * ink.due + 1.5) << "\"" << label->getString() << "\"";
        }
    }
    // The palette comes under the title bar without covering any of it.
    bool FirstTap() {
        DrawingTitleBar* title = DrawingView()->getTitleBar();
        const cocos2d::Size s = title->getContentSize();
        const cocos2d::Rect bar = cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                                    title->getNodeToWorldAffineTransform());
        const cctest::RgbaImage before = Crop(Frame(), bar);
        if (!StartDrawing()) return false;
        PumpFrames(30);
        EXPECT_TRUE(cctest::imagesMatch(before, Crop(Frame(), bar), 2))
            << "the title bar changed with the panels";
        return true;
    }
    // What lies right under a bar across the board's top is the canvas's white, not the background.
    void CanvasMeets(const cocos2d::Node* bar) {
        const cocos2d::Size s = bar->getContentSize();
        const float edge = cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                             bar->getNodeToWorldAffineTransform())
                               .getMinY();
        const float middle = Window().visible.getMidX();
        const cctest::RgbaImage strip = Crop(Frame(), cocos2d::Rect(middle - 10, edge - 4, 20, 4));
        ASSERT_FALSE(strip.pixels.empty());
        int notCanvas = 0;
        std::string first;
        for (size_t p = 0; p < strip.pixels.size(); p += 4) {
            const uint8_t* px = &strip.pixels[p];
            if (px[0] > 245 && px[1] > 245 && px[2] > 245) continue;
            if (notCanvas++ == 0) {
                first = "row " + std::to_string(p / 4 / static_cast<size_t>(strip.width)) + " of " +
                        std::to_string(strip.height) + ": " + std::to_string(px[0]) + "," +
                        std::to_string(px[1]) + "," + std::to_string(px[2]);
            }
        }
        EXPECT_EQ(notCanvas, 0) << "of " << strip.pixels.size() / 4 << " pixels under "
                                << screenaudit::describe(bar) << ", the first at " << first;
    }
    // The played board: the canvas meets its title bar, and the bomb tip leaves the shuffle button free.
    void ReplayedBoardLaidOut() {
        CanvasMeetsTitleBar();
        ASSERT_NE(GuessingScreen(), nullptr);
        GuessingControls* controls = GuessingScreen()->getControls();
        const cocos2d::Node* tip = controls->getTileRack()->getBombTooltip();
        ASSERT_TRUE(screenaudit::shown(tip)) << "the first guess shows the bomb tip";
        const cocos2d::Rect shuffle = DrawnBox(controls->getShuffleButton());
        EXPECT_FALSE(DrawnBox(tip).intersectsRect(shuffle)) << "the bomb tip covers the shuffle button";
    }
    void CanvasMeetsTitleBar() {
        auto* screen = dynamic_cast<AbstractGameboardScreen*>(TopScreen());
        ASSERT_NE(screen, nullptr);
        CanvasMeets(screen->getInfoView()->getTitleBar());
    }
    void DrawingBoardWorks() {
        CanvasMeets(Palette());
        ToolsAct();
    }
    // Each tool does its own job when tapped at its middle; the pencil is reached after the eraser.
    void ToolsAct() {
        ToolLog tools;
        DrawControlPanel* panel = Tools();
        EXPECT_EQ(panel->getToolMarker()->getPosition(), panel->getPencilButton()->getPosition());
        TapOn(panel->getEraserFrame());
        EXPECT_EQ(tools.take(), "eraser");
        EXPECT_EQ(panel->getToolMarker()->getPosition(), panel->getEraserFrame()->getPosition())
            << "the eraser is marked as the tool in use";
        TapOn(panel->getPencilButton());
        EXPECT_EQ(tools.take(), "pencil") << "the pencil after the eraser";
        EXPECT_EQ(panel->getToolMarker()->getPosition(), panel->getPencilButton()->getPosition());
        for (int i = 0; i < 4; ++i) {
            TapOn(panel->getPencilButton());
            tools.take();
            TapOn(panel->getPencilSizePanel()->getSizeButton(i));
            EXPECT_EQ(tools.take(), "size " + std::to_string(DrawingToolSize::getToolSizeAt(i)))
                << "size " << i;
        }
        TapOn(panel->getPencilButton());
        TapOn(panel->getPencilSizePanel()->getSizeButton(1));
        tools.take();
        for (ColorSwatch1* swatch : Swatches()) {
            TapOn(swatch);
            EXPECT_EQ(tools.take(), "colour " + std::to_string(rgb565(swatch->getColor())));
        }
        const cocos2d::Rect visible = Window().visible;
        Stroke(cocos2d::Vec2(visible.getMidX() - 40, visible.getMidY()),
               cocos2d::Vec2(visible.getMidX() + 40, visible.getMidY() + 10));
        PumpFrames(30);
        tools.take();
        EXPECT_TRUE(panel->getUndoButton()->isEnabled()) << "no stroke reached the canvas";
        TapOn(panel->getUndoButton());
        EXPECT_EQ(tools.take(), "undo");
        TapOn(Swatches().front());
    }
    // Each pen-size icon inks at least a fifth more pixels than the one below it.
    void PenSizesDiffer() {
        const cctest::RgbaImage frame = Frame();
        int previous = 0;
        for (int i = 0; i < 4; ++i) {
            const cocos2d::Node* icon = nullptr;
            for (cocos2d::Node* child : Tools()->getPencilSizePanel()->getSizeButton(i)->getChildren()) {
                if (child->getLocalZOrder() == 2) icon = child;
            }
            ASSERT_NE(icon, nullptr);
            const cocos2d::Size s = icon->getContentSize();
            const cctest::RgbaImage picture =
                Crop(frame, cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                              icon->getNodeToWorldAffineTransform()));
            int ink = 0;
            for (size_t p = 0; p < picture.pixels.size(); p += 4) ink += picture.pixels[p] < 128 ? 1 : 0;
            EXPECT_GE(ink, previous * 6 / 5 + 1) << "pen size icon " << i + 1;
            previous = ink;
        }
    }
    // The guessing board keeps the palette hidden: a tap where a swatch lies picks nothing and makes
    // no sound.
    void HiddenPaletteIsDeaf() {
        auto* screen = dynamic_cast<AbstractGameboardScreen*>(TopScreen());
        ASSERT_NE(screen, nullptr);
        ColorSelectPanel* palette = screen->getInfoView()->getColorSelectPanel();
        ASSERT_NE(palette, nullptr);
        // The first tap puts the board's overlay away, with its own sounds.
        const cocos2d::Rect visible = Window().visible;
        TapAt(cocos2d::Vec2(visible.getMidX(), visible.getMidY()));
        PumpFrames(60);
        ASSERT_FALSE(screenaudit::shown(palette));
        ToolLog tools;
        sounds.clear();
        // A tap where a shown control of the board lies (the later and pass buttons) is that control's.
        for (cocos2d::Node* child : palette->getScrollView()->getInnerContainer()->getChildren()) {
            const std::vector<screenaudit::Control> shown =
                screenaudit::controlsUnder(director()->getRunningScene(), Window());
            const cocos2d::Vec2 centre = CentreOf(child);
            if (std::any_of(shown.begin(), shown.end(), [&](const screenaudit::Control& c) {
                    // A point's width around it: the window's pixels round the tap.
                    const cocos2d::Rect& r = c.rect;
                    return cocos2d::Rect(r.origin.x - 1, r.origin.y - 1, r.size.width + 2, r.size.height + 2)
                        .containsPoint(centre);
                })) {
                continue;
            }
            TapAt(centre);
            PumpFrames(2);
        }
        EXPECT_EQ(tools.take(), "");
        EXPECT_TRUE(sounds.empty()) << sounds.size() << " sounds, the first " << sounds.front();
    }
    bool PenSizes() {
        TapOn(Tools()->getPencilButton());
        return screenaudit::shown(Tools()->getPencilSizePanel());
    }
    bool SendPopup() {
        Tools()->ShowPanels(false, false);
        TapOn(Tools()->getDoneButton());
        return OnScene(
            [](cocos2d::Node* n) { return dynamic_cast<DrawingSendConfirmationPopup*>(n) != nullptr; });
    }
    bool TrashMenu() {
        CloseOnScene(
            [](cocos2d::Node* n) { return dynamic_cast<DrawingSendConfirmationPopup*>(n) != nullptr; });
        TapOn(Tools()->getTrashButton());
        return OnScene([](cocos2d::Node* n) { return dynamic_cast<TrashDrawingMenu*>(n) != nullptr; });
    }
    // The palette's "+" opens the bomb shop with the colour packs alone.
    bool ColourShop() {
        CloseOnScene([](cocos2d::Node* n) { return dynamic_cast<TrashDrawingMenu*>(n) != nullptr; });
        TapOn(Palette()->getPlusButton());
        return FramesUntil([this] { return dynamic_cast<BombShopScene*>(TopScreen()) != nullptr; }, 60) &&
               Settled();
    }
    bool GuessingBoard() {
        if (auto* shop = dynamic_cast<BombShopController*>(Board()->getCurrentController()))
            shop->onBackButton(nullptr);
        if (!FramesUntil([this] { return dynamic_cast<BombShopScene*>(TopScreen()) == nullptr; }, 60))
            return false;
        return BackToMain() && OpenGuessingBoard();
    }
    // The opponent's drawing has played to its end: the rack and its buttons are the player's.
    bool Replayed() {
        return QuicklyUntil(
            [this] { return GuessingScreen() && GuessingScreen()->getControls()->isDrawingComplete(); }, 900);
    }
    bool ErrorDialog() {
        ErrorPopup::ShowErrorMessage("errors.default");
        return FramesUntil([] { return ErrorPopup::IsShowing(); }, 30);
    }
    // The dialog's own button puts it away; then the board searches for a new opponent.
    bool GameStarting() {
        cocos2d::Label* ok = LabelWithText(director()->getRunningScene(), "OK");
        if (!ok) return false;
        TapOn(ok);
        if (!FramesUntil([] { return !ErrorPopup::IsShowing(); }, 60)) return false;
        Board()->setState(GameboardModel::STATE_GAME_START, false, true);
        return Settled() && dynamic_cast<GameStartingScene*>(TopScreen()) != nullptr;
    }
    // The player spells the word with taps on the pool's letters; the page tears into the result.
    bool GuessedRight() {
        // The result's title is one of the design's phrases at random: one phrase shows the same picture.
        KDDictionary::_WinPhrases = {"You nailed it!"};
        if (!BackToMain() || !OpenGuessingBoard()) return false;
        const cocos2d::Rect visible = Window().visible;
        TapAt(cocos2d::Vec2(visible.getMidX(), visible.getMidY()));
        if (!Replayed()) return false;
        for (char letter : std::string("CASTLE")) {
            LetterTile* tile = PoolTile(std::string(1, letter));
            if (!tile) return false;
            // A tile's pictures are centred on its position.
            TapAt(tile->getParent()->convertToWorldSpace(tile->getPosition()));
            PumpFrames(10);
        }
        return ResultShown();
    }
    // The result scene has come and played out its pencil, coins and word.
    bool ResultShown() {
        // The page tears over several seconds: only the frames that may switch scenes are drawn.
        if (!QuicklyUntil(
                [this] {
                    return dynamic_cast<DrawingGuessResultScene*>(director()->getRunningScene()) != nullptr;
                },
                900)) {
            return false;
        }
        // Before the next step slides in, 14 seconds after the scene came; long frames play its
        // animations to their ends at little cost.
        for (int frame = 0; frame < 120; ++frame) director()->getScheduler()->update(0.1f);
        return true;
    }
    static bool IsTransition(const cocos2d::Scene* scene) {
        return dynamic_cast<const cocos2d::TransitionScene*>(scene) != nullptr;
    }
    // The result scenes pushed over the board are put away.
    // The player leaves while the result's next step slides in: the board's scene comes back, running.
    bool BackToGameScene() {
        if (!QuicklyUntil([this] { return IsTransition(director()->getRunningScene()); }, 300)) return false;
        cocos2d::Scene* game = GameView::sharedView()->scene;
        for (int i = 0; i < 4 && director()->getRunningScene() != game; ++i) {
            director()->popScene();
            stepFrame();
        }
        return director()->getRunningScene() == game && game->isRunning();
    }
    // The opponent's guess of the player's drawing, which ends in a give-up.
    bool ReplayBoard() {
        if (!BackToGameScene()) return false;
        if (!BackToMain()) return false;
        GameData* game = GameDataManager::GetInstance()->GetGameData(waitKey);
        if (!game) return false;
        const std::vector<char> drawing = DrawingOf("castle");
        game->GetLocalUser()->drawingTrack.assign(drawing.begin(), drawing.end());
        const std::vector<char> guess = GiveUpTrack();
        game->GetOtherUser()->guessTrack.assign(guess.begin(), guess.end());
        GameDataManager::GetInstance()->SetActiveGameID(waitKey);
        Board()->setState(GameboardModel::STATE_PLAYBACK, false, true);
        if (!Settled() || !dynamic_cast<GameboardPlaybackScreen*>(TopScreen())) return false;
        const cocos2d::Rect visible = Window().visible;
        TapAt(cocos2d::Vec2(visible.getMidX(), visible.getMidY()));
        PumpFrames(20);
        return true;
    }
    static std::vector<char> GiveUpTrack() {
        GuessingRecorder recorder;
        recorder.startRecording(1.0f);
        GuessingCommand tiles(GuessingCommand::SET_TILES);
        tiles.tiles = "CATXYZQWERBN";
        recorder.recordCommand(&tiles);
        recorder.update(1.0f);
        GuessingCommand move(GuessingCommand::MOVE);
        move.firstTileId = 8;
        move.secondTileId = 0;
        recorder.recordCommand(&move);
        recorder.update(1.0f);
        GuessingCommand giveUp(GuessingCommand::GIVE_UP);
        recorder.recordCommand(&giveUp);
        return recorder.getGuessForSubmit();
    }
    bool ReplayLost() { return ResultShown(); }
    // A drawing sent: the send popup's send button, then the popup that says it went.
    bool DrawingSent() {
        if (!BackToGameScene()) return false;
        if (!BackToMain() || !OpenDrawingBoard() || !StartDrawing()) return false;
        const cocos2d::Rect visible = Window().visible;
        Stroke(cocos2d::Vec2(visible.getMidX() - 40, visible.getMidY()),
               cocos2d::Vec2(visible.getMidX() + 40, visible.getMidY() + 10));
        if (!SendPopup()) return false;
        auto* popup = dynamic_cast<DrawingSendConfirmationPopup*>(SendPopupNode());
        if (!popup) return false;
        // The popup zooms in first.
        PumpFrames(30);
        TapOn(popup->getSendButton());
        return QuicklyUntil([this] { return SentPopupNode() != nullptr; }, 900);
    }
    cocos2d::Node* SentPopupNode() {
        return OnScene([](cocos2d::Node* n) { return dynamic_cast<SentDrawingPopup*>(n) != nullptr; });
    }
    bool Main() { return BackToMain(); }
    // A start-up problem (here a sprite sheet the bundle lacks, found by the bundle's own check) shows in
    // the strip at the bottom of the main screen.
    bool StartupStrip() {
        AssetManager::sheetFilesPresent("SpriteSheets/768x1024/Missing.plist");
        return StripNode() != nullptr;
    }
    // What the row audits: the strip lies over whatever the screen shows at its bottom (the main screen,
    // audited on its own, lies under it).
    cocos2d::Node* StripNode() {
        return GameView::sharedView()->scene->getChildByName(StartupNotice::kNodeName);
    }
    // The strip names the missing file; then it is put away, as a new process without the problem would
    // show the screens that follow.
    void StripNamesTheFile() {
        ASSERT_EQ(StartupNotice::Messages().size(), 1u);
        EXPECT_NE(StartupNotice::Messages().front().find("SpriteSheets/768x1024/Missing.plist"),
                  std::string::npos);
        cocos2d::Scene* scene = GameView::sharedView()->scene;
        scene->removeChildByName(StartupNotice::kNodeName, true);
        StartupNotice::Clear();
        StartupNotice::AttachTo(scene);
    }
    bool AtMain() { return true; }
    // The list opens at its start, whatever arrived before the screen first showed: the start-game row,
    // whose rows hang down from its position, lies whole between the title bar and the window's bottom.
    void ListOpensAtItsStart() {
        auto* main = dynamic_cast<MainScene*>(TopScreen());
        ASSERT_NE(main, nullptr);
        cocos2d::Node* start = main->getStartGameMenu();
        ASSERT_NE(start, nullptr);
        const cocos2d::Node* list = start->getParent();
        const float height = start->getContentSize().height * start->getScaleY();
        const float top = list->convertToWorldSpace(cocos2d::Vec2(0, start->getPositionY())).y;
        const float bottom = list->convertToWorldSpace(cocos2d::Vec2(0, start->getPositionY() - height)).y;
        EXPECT_LE(top, main->getTitleBar()->convertToWorldSpace(cocos2d::Vec2::ZERO).y + 0.5f);
        EXPECT_GE(bottom, Window().visible.getMinY());
        EXPECT_GT(height, 0);
    }

    // The main screen's title bar, the popups and sent drawing put away.
    TitleBar* MainTitleBar() {
        director()->getRunningScene()->removeChildByTag(TitleBar::kMenuTag, true);
        CloseOnScene([](cocos2d::Node* n) { return dynamic_cast<SentDrawingPopup*>(n) != nullptr; });
        if (!BackToMain()) return nullptr;
        auto* main = dynamic_cast<MainScene*>(TopScreen());
        return main ? main->getTitleBar() : nullptr;
    }
    cocos2d::Node* MenuLayerNode() { return director()->getRunningScene()->getChildByTag(TitleBar::kMenuTag); }
    // The title bar's gear opens the settings over the main screen.
    bool Settings() {
        TitleBar* bar = MainTitleBar();
        if (!bar) return false;
        TapOn(bar->getRightButton());
        return FramesUntil([this] { return MenuLayerNode() != nullptr; }, 60);
    }
    // The title bar's "i" slides the about menu in from the left. Its version line names the time this
    // program was compiled; a fixed time of the same length keeps the picture the same from build to build.
    bool About() {
        TitleBar* bar = MainTitleBar();
        if (!bar) return false;
        TapOn(bar->getAboutButton());
        if (!FramesUntil([this] { return MenuLayerNode() != nullptr; }, 60)) return false;
        FixBuildTime(MenuLayerNode());
        return true;
    }
    static void FixBuildTime(cocos2d::Node* node) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(node)) {
            std::string text = label->getString();
            if (text.rfind(DisplaySettings::BuildInfo, 0) == 0) {
                text.replace(0, DisplaySettings::BuildInfo.size(), "Built On: Jan 10 2000@00:00:00");
                label->setString(text);
            }
        }
        for (cocos2d::Node* child : node->getChildren()) FixBuildTime(child);
    }
    // The coin count's "+" opens the coin shop.
    bool CoinShop() {
        TitleBar* bar = MainTitleBar();
        if (!bar || !bar->getCoinPlusButton()) return false;
        TapOn(bar->getCoinPlusButton());
        return FramesUntil([this] { return Board()->getState() == GameboardModel::STATE_COIN_SHOP; }, 120) &&
               Settled();
    }

    cocos2d::Node* SendPopupNode() {
        return OnScene(
            [](cocos2d::Node* n) { return dynamic_cast<DrawingSendConfirmationPopup*>(n) != nullptr; });
    }
    cocos2d::Node* TrashMenuNode() {
        return OnScene([](cocos2d::Node* n) { return dynamic_cast<TrashDrawingMenu*>(n) != nullptr; });
    }
    cocos2d::Node* ErrorDialogNode() {
        return OnScene([](cocos2d::Node* n) { return dynamic_cast<ErrorPopup*>(n) != nullptr; });
    }
};

const std::vector<ScreenRow<EveryScreen>>& EveryScreen::Rows() {
    using E = EveryScreen;
    static const std::vector<ScreenRow<EveryScreen>> rows = {
        {"main", &E::AtMain, nullptr, &E::ListOpensAtItsStart},
        {"create_game_popup", &E::CreateGame, &E::CreateGameNode, nullptr},
        {"word_choice", &E::WordChoice, nullptr, nullptr},
        {"word_choice_without_categories", &E::WordChoiceWithoutCategories, nullptr, nullptr},
        {"drawing_board_start", &E::OpenBoard, nullptr, &E::SevenPointTextsAtTheirSize},
        {"drawing_board", &E::FirstTap, nullptr, &E::DrawingBoardWorks},
        {"drawing_pen_sizes", &E::PenSizes, nullptr, &E::PenSizesDiffer},
        {"drawing_send_popup", &E::SendPopup, &E::SendPopupNode, nullptr},
        {"drawing_trash_menu", &E::TrashMenu, &E::TrashMenuNode, nullptr},
        {"colour_shop", &E::ColourShop, nullptr, nullptr},
        {"guessing_board", &E::GuessingBoard, nullptr, &E::HiddenPaletteIsDeaf},
        // The answer slots stand on the blue guess bar, centred on it as the rack's layout places them (a
        // bar made as tall as a slot took the drop targets of long words): drawn over the bar, they are
        // what a tap reaches, and the audit counts that as the design.
        {"guessing_board_replayed", &E::Replayed, nullptr, &E::ReplayedBoardLaidOut},
        {"main_again", &E::Main, nullptr, nullptr},
        {"startup_strip", &E::StartupStrip, &E::StripNode, &E::StripNamesTheFile},
        {"error_dialog", &E::ErrorDialog, &E::ErrorDialogNode, nullptr},
        {"game_starting", &E::GameStarting, nullptr, nullptr},
        {"guess_result_win", &E::GuessedRight, nullptr, nullptr},
        {"replay_board", &E::ReplayBoard, nullptr, &E::CanvasMeetsTitleBar},
        {"replay_result_loss", &E::ReplayLost, nullptr, nullptr},
        {"sent_drawing_popup", &E::DrawingSent, &E::SentPopupNode, nullptr},
        {"settings", &E::Settings, &E::MenuLayerNode, nullptr},
        {"about", &E::About, &E::MenuLayerNode, nullptr},
        {"coin_shop", &E::CoinShop, nullptr, nullptr},
    };
    return rows;
}

TEST_P(EveryScreen, IsReachableReadableAndLooksAsBefore) {
    LaunchAt(GetParam());
    AuditRows(Rows());
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryScreen, ::testing::ValuesIn(SupportedWindows()), sizeTestName);

// The login screen a new player meets (a launch with no account stored) and its account popups, each
// opened where the player taps: the e-mail button's creation popup, the message a blank address
// brings, the forgotten-password dialog and back, the login popup that the address of an existing
// account leads to, and the error a wrong password brings over it. Back on the creation popup the
// player asks for a new account under the opponent's user name: the server makes the account, refuses
// the name, and the user-name popup offers another; the server then bans the new account, and skipping
// the name leads to the main screen under the banned player's popup.
class LoginScreenAudit : public ScreenAuditTest {
public:
    static const std::vector<ScreenRow<LoginScreenAudit>>& Rows();

    void SetUp() override {
        ScreenAuditTest::SetUp();
        ASSERT_TRUE(NameOnServer(opponent, kTakenName));
    }
    // The account takes a user name on the server as its own game would set it.
    bool NameOnServer(const Account& account, const std::string& name) {
        httplib::Client client("127.0.0.1", port);
        const std::string signature =
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret());
        const std::string target =
            "/mobile_controller/update_account?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
            signature + "&sku=paid&v=1&username=" + name + "&session_id=" + account.session;
        const auto reply = client.Get(target.c_str());
        return reply && reply->status == 200 && !reply->has_header("error_code");
    }

    template <typename T>
    T* Shown() const {
        T* top = nullptr;
        for (cocos2d::Node* child : director()->getRunningScene()->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) top = found;
        }
        return top;
    }
    // A tap on the row that shows the key's text in the popup.
    bool TapText(cocos2d::Node* popup, const std::string& key) {
        cocos2d::Label* label = popup ? LabelWithText(popup, Text(key)) : nullptr;
        if (!label) return false;
        TapOn(label);
        return true;
    }
    // A tap on the field that shows the hint, then the text typed into it.
    bool Type(cocos2d::Node* popup, const std::string& hintKey, const std::string& text) {
        const std::string hint = Text(hintKey);
        std::function<cocos2d::ui::EditBox*(cocos2d::Node*)> field = [&](cocos2d::Node* node) {
            if (auto* box = dynamic_cast<cocos2d::ui::EditBox*>(node); box && box->getPlaceHolder() == hint)
                return box;
            for (cocos2d::Node* child : node->getChildren()) {
                if (cocos2d::ui::EditBox* found = field(child)) return found;
            }
            return static_cast<cocos2d::ui::EditBox*>(nullptr);
        };
        cocos2d::ui::EditBox* box = popup ? field(popup) : nullptr;
        if (!box) return false;
        TapOn(box);
        stepFrame();
        // What the field holds already is erased first, as a player would.
        for (size_t i = std::string(box->getText()).size(); i > 0; --i) {
            cctest::InjectedInput(gl()).key(cocos2d::GLKey::Backspace);
        }
        stepFrame();
        cctest::InjectedInput(gl()).text(text);
        stepFrame();
        return box->getText() == text;
    }

    bool AtLogin() { return ShownLoginScene() != nullptr; }
    // The login screen's e-mail button opens the creation popup.
    bool Creation() {
        TapOn(ShownLoginScene()->GetEmailButton());
        return FramesUntil([this] { return Shown<EmailCreatePopup>() != nullptr; }, 60);
    }
    cocos2d::Node* CreationNode() { return Shown<EmailCreatePopup>(); }
    // Play with the address left blank says so over the creation popup.
    bool BlankAddress() {
        return TapText(Shown<EmailCreatePopup>(), "email_create_menu.play") &&
               FramesUntil([this] { return Shown<InvalidEmailPopup>() != nullptr; }, 60);
    }
    cocos2d::Node* MessageNode() { return Shown<InvalidEmailPopup>(); }
    // The message's button takes only the message away.
    void MessageCloses() {
        EXPECT_TRUE(TapText(Shown<InvalidEmailPopup>(), "errors.default.button"));
        EXPECT_TRUE(FramesUntil([this] { return Shown<InvalidEmailPopup>() == nullptr; }, 60));
        EXPECT_NE(Shown<EmailCreatePopup>(), nullptr) << "the creation popup stays";
    }
    bool ForgotPassword() {
        return TapText(Shown<EmailCreatePopup>(), "email_create_menu.forgot_password") &&
               FramesUntil([this] { return Shown<GetPasswordPopup>() != nullptr; }, 60);
    }
    cocos2d::Node* ForgotNode() { return Shown<GetPasswordPopup>(); }
    // Its back row leads to the creation popup it came from.
    void ForgotBackToCreation() {
        EXPECT_TRUE(TapText(Shown<GetPasswordPopup>(), "forgot_password_menu.back"));
        EXPECT_TRUE(FramesUntil([this] { return Shown<EmailCreatePopup>() != nullptr; }, 60));
        EXPECT_EQ(Shown<GetPasswordPopup>(), nullptr);
    }
    // The address of an existing account, typed into the creation popup, leads to the login popup.
    bool ExistingAddress() {
        auto* creation = Shown<EmailCreatePopup>();
        if (!creation || !Type(creation, "email_create_menu.email_hint", player.email)) return false;
        if (!TapText(creation, "email_create_menu.play")) return false;
        return FramesUntil([this] { return Shown<EmailLoginPopup>() != nullptr && !SpinnerShown(); }, 600) &&
               LoginPopupText() == player.email;
    }
    cocos2d::Node* LoginNode() { return Shown<EmailLoginPopup>(); }
    // A wrong password brings the error over a fresh login popup.
    bool WrongPassword() {
        auto* login = Shown<EmailLoginPopup>();
        if (!login || !Type(login, "associate_account_menu.password", "not-" + player.password)) return false;
        if (!TapText(login, "email_login_menu.login")) return false;
        const std::string message = Text("errors.login_failed.invalid_password.message");
        return FramesUntil(
            [&] { return ErrorNode() && LabelWithText(ErrorNode(), message) && !SpinnerShown(); }, 600);
    }
    cocos2d::Node* ErrorNode() {
        return OnScene([](cocos2d::Node* n) { return dynamic_cast<ErrorPopup*>(n) != nullptr; });
    }
    // The error's button puts it away; the login popup stays for another try.
    void ErrorCloses() {
        EXPECT_TRUE(TapText(ErrorNode(), "errors.login_failed.invalid_password.button"));
        EXPECT_TRUE(FramesUntil([] { return !ErrorPopup::IsShowing(); }, 60));
        EXPECT_NE(Shown<EmailLoginPopup>(), nullptr);
    }
    // The login popup's back row leads to the creation popup, where a new address and the opponent's
    // user name ask for a new account; the server makes it and refuses the name.
    bool TakenName() {
        if (!TapText(Shown<EmailLoginPopup>(), "email_login_menu.back") ||
            !FramesUntil([this] { return Shown<EmailCreatePopup>() != nullptr; }, 60)) {
            return false;
        }
        auto* creation = Shown<EmailCreatePopup>();
        if (!Type(creation, "email_create_menu.email_hint", kNewcomer) ||
            !Type(creation, "email_create_menu.username_hint", kTakenName) ||
            !TapText(creation, "email_create_menu.play")) {
            return false;
        }
        return NameRefused();
    }
    // The refusal over the user-name popup, which holds the refused name.
    bool NameRefused() {
        const std::string message = Text("errors.create_user_name.message");
        return FramesUntil(
            [&] {
                return ErrorNode() && LabelWithText(ErrorNode(), message) && UserNameNode() &&
                       !SpinnerShown();
            },
            600);
    }
    cocos2d::Node* UserNameNode() { return Shown<CreateUsernamePopup>(); }
    std::string OfferedName() {
        auto* popup = Shown<CreateUsernamePopup>();
        return popup ? popup->GetEditText(popup->GetUserNameFieldTag()) : std::string();
    }
    // The refusal's button puts it away over the popup with the refused name.
    void RefusalCloses() {
        EXPECT_TRUE(TapText(ErrorNode(), "errors.create_user_name.button"));
        EXPECT_TRUE(FramesUntil([] { return !ErrorPopup::IsShowing(); }, 60));
        EXPECT_EQ(OfferedName(), kTakenName);
    }
    bool UserNamePopup() { return UserNameNode() != nullptr && Settled(); }
    // Its save row sends the name in the field: still taken, it is refused again, and a fresh popup
    // holds it.
    void SaveSendsTheName() {
        cocos2d::Node* before = UserNameNode();
        server->ClearReceived();
        EXPECT_TRUE(TapText(before, "create_username_menu.create"));
        EXPECT_TRUE(NameRefused());
        EXPECT_EQ(Received("mobile_controller/update_account"), 1);
        EXPECT_NE(UserNameNode(), before);
        EXPECT_EQ(OfferedName(), kTakenName);
        EXPECT_TRUE(TapText(ErrorNode(), "errors.create_user_name.button"));
        EXPECT_TRUE(FramesUntil([] { return !ErrorPopup::IsShowing(); }, 60));
    }
    // The server bans the new account: its user record says so, beside an empty game list. The skip row
    // completes the login without a name, and the main screen comes under the popup telling the player.
    bool BannedAfterSkip() {
        const unsigned long long newcomer = GameSettings::GetMobileUserID();
        if (newcomer == 0 || newcomer == player.userId || newcomer == opponent.userId) return false;
        const std::string id = std::to_string(newcomer);
        server->PutBlob(id + ":gamelist", static_cast<long long>(newcomer), "[]");
        server->PutBlob(id + ":user", static_cast<long long>(newcomer),
                        R"({"ID":)" + id + R"(,"UserBanned":{"NoOfDaysUserBanned":7,"BannedStartTime":)" +
                            std::to_string(kServerNow - 86400) + R"(,"BannedReason":"test"}})");
        if (!TapText(UserNameNode(), "create_username_menu.skip")) return false;
        return FramesUntil([this] { return BannedNode() != nullptr; }, 900) && Settled() && AwaitIdle();
    }
    cocos2d::Node* BannedNode() {
        return director()->getRunningScene()->getChildByName(BannedUserPopup::kName);
    }
    // The popup takes every touch: the title bar's settings button under it opens nothing, while its
    // customer-care line opens the help centre.
    void BannedTakesEveryTouch() {
        auto* main = dynamic_cast<MainScene*>(TopScreen());
        ASSERT_NE(main, nullptr);
        TapOn(main->getTitleBar()->getRightButton());
        PumpFrames(30);
        EXPECT_EQ(director()->getRunningScene()->getChildByTag(TitleBar::kMenuTag), nullptr)
            << "the settings opened under the popup";
        const size_t opened = app->getRecordedURLs().size();
        EXPECT_TRUE(TapText(BannedNode(), "banned_screen.customer_care"));
        ASSERT_EQ(app->getRecordedURLs().size(), opened + 1);
        EXPECT_EQ(app->getRecordedURLs().back().rfind("https://", 0), 0u);
    }

    static constexpr const char* kTakenName = "opponent_one";
    static constexpr const char* kNewcomer = "newcomer@example.test";
};

const std::vector<ScreenRow<LoginScreenAudit>>& LoginScreenAudit::Rows() {
    using L = LoginScreenAudit;
    static const std::vector<ScreenRow<LoginScreenAudit>> rows = {
        {"login", &L::AtLogin, nullptr, nullptr},
        {"login_email_create", &L::Creation, &L::CreationNode, nullptr},
        {"login_blank_address", &L::BlankAddress, &L::MessageNode, &L::MessageCloses},
        {"login_forgot_password", &L::ForgotPassword, &L::ForgotNode, &L::ForgotBackToCreation},
        {"login_email_login", &L::ExistingAddress, &L::LoginNode, nullptr},
        {"login_wrong_password", &L::WrongPassword, &L::ErrorNode, &L::ErrorCloses},
        {"login_user_name_refused", &L::TakenName, &L::ErrorNode, &L::RefusalCloses},
        {"login_user_name", &L::UserNamePopup, &L::UserNameNode, &L::SaveSendsTheName},
        {"banned_player", &L::BannedAfterSkip, &L::BannedNode, &L::BannedTakesEveryTouch},
    };
    return rows;
}

TEST_P(LoginScreenAudit, AndItsPopupsAreReachableReadableAndLookAsBefore) {
    LaunchWithoutAccountAt(GetParam());
    AuditRows(Rows());
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoginScreenAudit, ::testing::ValuesIn(SupportedWindows()), sizeTestName);

// The timed mode as `make run` offers it: the loopback server holds the recorded weekly challenge, of
// which the player has guessed every drawing but the last. The player goes from the hub to the start
// screen, plays the last drawing and meets the results: the milestone's bombs, then the challenge done.
class TimedModeScreens : public ScreenAuditTest {
public:
    static const std::vector<ScreenRow<TimedModeScreens>>& Rows();

    static constexpr int kWeekly = ChallengeGenerator::kWeeklyDrawings;

    void Configure(gameserver::Options& options) override {
        std::string error;
        if (!ChallengeGenerator::Write(challengeFolder.path(), error)) {
            ADD_FAILURE() << error;
            return;
        }
        options.challenge = gameserver::Challenge::Load(challengeFolder.path(), error);
        EXPECT_TRUE(options.challenge.has_value()) << error;
    }
    static BlitzquizManager* Manager() { return BlitzquizManager::GetInstance(); }
    static void SetMetric(const char* name, int value) {
        UserManager::GetInstance()->GetLocalUserData()->SetBlitzquizMetric(Manager()->GetCurrentChallengeId(),
                                                                           name, value);
    }
    // What the player's earlier runs left: all weekly drawings but the last guessed, the first
    // milestone's bombs and their coins earned, in eleven minutes.
    bool Hub() {
        // The challenge comes with the post-login configuration, which may still be on its way.
        if (!PumpUntil([] { return Manager()->IsChallengeAvailable(); }, 600)) return false;
        int coins = 0;
        for (int n = 1; n < kWeekly; ++n) coins += ChallengeGenerator::Drawings()[n - 1].reward;
        SetMetric("drawingsGuessed", kWeekly - 1);
        SetMetric("rewardsEarned", coins);
        SetMetric("bombsEarned", 2);
        SetMetric("totalTime", 660);
        Board()->setState(GameboardModel::STATE_CHALLENGE_DASHBOARD, true, true);
        return Settled() && dynamic_cast<ChallengeDashboardScreen*>(TopScreen()) != nullptr;
    }
    // A running event's menu and the timed mode's lie apart: nothing of one is drawn over the other.
    void MenusApart() {
        auto* hub = dynamic_cast<ChallengeDashboardScreen*>(TopScreen());
        ASSERT_NE(hub, nullptr);
        const cocos2d::Node* events = hub->getEventMenu();
        ASSERT_TRUE(events != nullptr && screenaudit::shown(events)) << "the hub shows the event";
        const std::pair<float, float> none{1e9f, -1e9f};
        const std::pair<float, float> menu = DrawnSpan(hub->getMenu(), none);
        const std::pair<float, float> event = DrawnSpan(events, none);
        EXPECT_TRUE(menu.first >= event.second || event.first >= menu.second)
            << "timed menu y " << menu.first << ".." << menu.second << ", event menu y " << event.first << ".."
            << event.second;
    }
    // The hub's challenge row opens the start screen, which asks for the week's leaderboard.
    bool Start() {
        auto* hub = dynamic_cast<ChallengeDashboardScreen*>(TopScreen());
        const cocos2d::Node* item = hub->getMenu()->getPopup()->GetPopup()->getChildren().back();
        TapOn(item->getChildren().front());
        return FramesUntil([this] { return StartScreen() != nullptr; }, 120) && Settled() &&
               StartScreen()->getLeaderboard() != nullptr;
    }
    BlitzquizStartScreen* StartScreen() const { return dynamic_cast<BlitzquizStartScreen*>(TopScreen()); }
    // The play button shows whole in the window as the screen opens: no scrolling before the run.
    void PlayInView() {
        const CustomButton* play = StartScreen()->getPlayButton();
        ASSERT_TRUE(screenaudit::shown(play));
        const cocos2d::Size s = play->getContentSize();
        const cocos2d::Rect box = cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                                    play->getNodeToWorldAffineTransform());
        const cocos2d::Rect visible = Window().visible;
        EXPECT_GE(box.getMinY(), visible.getMinY()) << "the play button's bottom";
        EXPECT_LE(box.getMaxY(), visible.getMaxY()) << "the play button's top";
    }
    // The play button, tapped where it shows, starts the run on the last drawing.
    bool PlayTapped() {
        TapOn(StartScreen()->getPlayButton());
        // The drawing came with the start screen's prefetch, or comes now behind the spinner.
        return QuicklyUntil([this] { return TimedBoard() != nullptr && !SpinnerShown(); }, 600) && Settled();
    }
    GameboardBlitzquizScreen* TimedBoard() const {
        return dynamic_cast<GameboardBlitzquizScreen*>(TopScreen());
    }
    // The player spells the word once the drawing has played; the page tears into the milestone's
    // results.
    bool Milestone() {
        const cocos2d::Rect visible = Window().visible;
        TapAt(cocos2d::Vec2(visible.getMidX(), visible.getMidY()));
        if (!QuicklyUntil([this] { return TimedBoard() && TimedBoard()->getControls()->isDrawingComplete(); },
                          900)) {
            return false;
        }
        std::string word = ChallengeGenerator::Drawings()[kWeekly - 1].word;
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char letter : word) {
            LetterTile* tile = PoolTile(std::string(1, letter));
            if (!tile) return false;
            TapAt(tile->getParent()->convertToWorldSpace(tile->getPosition()));
            PumpFrames(10);
        }
        // The page tears into the result scene, whose pencil, coins and word play for several seconds
        // before its continue button shows: long frames play them at little cost.
        if (!QuicklyUntil([this] { return director()->getRunningScene() != GameView::sharedView()->scene; },
                          900)) {
            return false;
        }
        cocos2d::Node* next = nullptr;
        for (int frame = 0; frame < 300 && !next; ++frame) {
            AnswerRequests();
            director()->getScheduler()->update(0.1f);
            next = Named(director()->getRunningScene(), "continue");
        }
        if (!next || !Settled()) return false;
        // The results turn their rays from the frame they come on and seed their galaxy from the C
        // library's generator: with no reply awaited, one count of frames and one seed show one picture.
        std::srand(7);
        TapOn(next);
        // The result scene goes once the results screen has come under it.
        return QuicklyUntil(
            [this] {
                return Results() != nullptr && director()->getRunningScene() == GameView::sharedView()->scene;
            },
            600);
    }
    // The shown node of that name under the node.
    static cocos2d::Node* Named(cocos2d::Node* node, const std::string& name) {
        if (!node->isVisible()) return nullptr;
        if (node->getName() == name) return node;
        for (cocos2d::Node* child : node->getChildren()) {
            if (cocos2d::Node* found = Named(child, name)) return found;
        }
        return nullptr;
    }
    BlitzquizResultsScreen* Results() const { return dynamic_cast<BlitzquizResultsScreen*>(TopScreen()); }
    // The milestone's continue turns the screen into the challenge's completion.
    bool Completed() {
        TapOn(Results()->getContinueButton());
        return FramesUntil([this] { return Results() && Results()->getProgressBar(); }, 60);
    }
    // The completion's continue goes back to the start screen, which now offers the bonus drawings.
    bool BonusStart() {
        TapOn(Results()->getContinueButton());
        if (!FramesUntil([this] { return StartScreen() != nullptr; }, 120) || !Settled()) return false;
        return StartScreen()->getLeaderboard() != nullptr;
    }

    cctest::TempFolder challengeFolder;
};

const std::vector<ScreenRow<TimedModeScreens>>& TimedModeScreens::Rows() {
    using T = TimedModeScreens;
    static const std::vector<ScreenRow<TimedModeScreens>> rows = {
        {"timed_hub", &T::Hub, nullptr, &T::MenusApart},
        {"timed_start", &T::Start, nullptr, &T::PlayInView},
        {"timed_board_start", &T::PlayTapped, nullptr, nullptr},
        {"timed_results_milestone", &T::Milestone, nullptr, nullptr},
        {"timed_results_completed", &T::Completed, nullptr, nullptr},
        {"timed_start_bonus", &T::BonusStart, nullptr, &T::PlayInView},
    };
    return rows;
}

TEST_P(TimedModeScreens, AreReachableReadableAndLookAsBefore) {
    LaunchAt(GetParam());
    AuditRows(Rows());
}

INSTANTIATE_TEST_SUITE_P(Sizes, TimedModeScreens, ::testing::ValuesIn(SupportedWindows()), sizeTestName);

}  // namespace
}  // namespace gametest
