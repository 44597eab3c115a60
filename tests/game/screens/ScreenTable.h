#pragma once

// The frame every screen table shares: a table is a list of rows, each a screen the player reaches
// from the row before on the launched game (ScreenAuditFixture.h), audited (SceneAudit.h) and
// compared with its golden picture at each supported window.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ScreenAuditFixture.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/view/panels/ColorSelectPanel.h"
#include "game/view/panels/ColorSwatch1.h"
#include "game/view/panels/DrawControlPanel.h"
#include "game/view/screens/gameboard/GameboardDrawingInfoView.h"
#include "game/view/screens/gameboard/GameboardDrawingScreen.h"
#include "game/view/screens/gameboard/LetterTile.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"
#include "ui/ScrollView.h"

namespace gametest {

// One screen of a table: how to get there from the screen of the row before, what the player looks
// at (a popup over the screen; the whole scene when null) and what its own controls must do once it has
// been audited (nothing when null).
template <typename Test>
struct ScreenRow {
    const char* name;
    bool (Test::*enter)();
    cocos2d::Node* (Test::*shown)();
    void (Test::*check)();
};

class ScreenAuditTest : public ScreenAuditFixture, public ::testing::WithParamInterface<WindowSize> {
public:
    // Each row of the table in turn, on the window of the test's size: reached, audited, compared with
    // its golden picture and its own controls checked.
    template <typename Test>
    void AuditRows(const std::vector<ScreenRow<Test>>& rows) {
        auto* self = static_cast<Test*>(this);
        for (const ScreenRow<Test>& row : rows) {
            SCOPED_TRACE(row.name);
            ASSERT_TRUE((self->*row.enter)()) << "could not reach " << row.name;
            AuditScreen(row.name, row.shown ? (self->*row.shown)() : nullptr);
            if (row.check) (self->*row.check)();
        }
    }
    // What the player looks at now (the root; the whole scene when null), under the row's name: no
    // fault but the known findings, the golden picture matched, the picture kept for `make screens`.
    void AuditScreen(const std::string& name, cocos2d::Node* root);
    // The screen audited again with each of its scrolling lists at its end.
    void AuditListEnds(const std::string& name, cocos2d::Node* root);
    // The shown lists under the node whose content is longer than their view.
    static std::vector<cocos2d::ui::ScrollView*> ScrollingLists(cocos2d::Node* node);
    // The first shown label under node (itself included) that reads text; null when none does.
    static cocos2d::Label* LabelWithText(cocos2d::Node* node, const std::string& text);
    // The world rectangle of what a node draws: its shown pictures and texts (a row's item has no size).
    static cocos2d::Rect DrawnBox(const cocos2d::Node* node);
    // The drawn extent (lowest, highest world y) of a node's shown leaves: pictures and texts.
    static std::pair<float, float> DrawnSpan(const cocos2d::Node* node, std::pair<float, float> span) {
        if (!node->isVisible()) return span;
        const cocos2d::Size s = node->getContentSize();
        if (node->getChildrenCount() == 0 && s.width > 0 && s.height > 0) {
            const cocos2d::Rect r = cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                                      node->getNodeToWorldAffineTransform());
            span = {std::min(span.first, r.getMinY()), std::max(span.second, r.getMaxY())};
        }
        for (const cocos2d::Node* child : node->getChildren()) span = DrawnSpan(child, span);
        return span;
    }
    GameboardDrawingScreen* DrawingScreen() const {
        return dynamic_cast<GameboardDrawingScreen*>(TopScreen());
    }
    GameboardDrawingInfoView* DrawingView() const {
        GameboardDrawingScreen* screen = DrawingScreen();
        return screen ? screen->getDrawingInfoView() : nullptr;
    }
    DrawControlPanel* Tools() const { return DrawingView() ? DrawingView()->getDrawControlPanel() : nullptr; }
    ColorSelectPanel* Palette() const {
        return DrawingView() ? DrawingView()->getColorSelectPanel() : nullptr;
    }
    // The first tap on the board puts the overlay away and shows the panels.
    bool StartDrawing() {
        PumpFrames(30);
        const cocos2d::Rect visible = Window().visible;
        TapAt(cocos2d::Vec2(visible.getMidX(), visible.getMidY()));
        return FramesUntil([this] { return Tools() && screenaudit::shown(Tools()); }, 120);
    }
    cocos2d::Node* OnScene(const std::function<bool(cocos2d::Node*)>& match) const {
        for (cocos2d::Node* child : director()->getRunningScene()->getChildren()) {
            if (match(child)) return child;
        }
        return nullptr;
    }
    bool CloseOnScene(const std::function<bool(cocos2d::Node*)>& match) {
        cocos2d::Node* node = OnScene(match);
        if (node) node->removeFromParent();
        stepFrame();
        return node != nullptr;
    }
    std::vector<ColorSwatch1*> Swatches() const {
        std::vector<ColorSwatch1*> out;
        for (cocos2d::Node* child : Palette()->getScrollView()->getInnerContainer()->getChildren()) {
            if (auto* swatch = dynamic_cast<ColorSwatch1*>(child)) out.push_back(swatch);
        }
        return out;
    }
    // Like FramesUntil, but only every thirtieth frame is drawn, and a frame where a scene is to take over
    // (a drawn frame switches scenes): long waits on the largest window stay cheap, and a scene starts
    // on the frame it would start on with every frame drawn.
    bool QuicklyUntil(const std::function<bool()>& done, int limit) {
        for (int frame = 0; frame < limit; ++frame) {
            if (done()) return true;
            AnswerRequests();
            if (frame % 30 == 29 || director()->getNextScene() != nullptr) {
                stepFrame();
            } else {
                director()->getScheduler()->update(1.0f / 60);
            }
        }
        return done();
    }
    void Stroke(const cocos2d::Vec2& from, const cocos2d::Vec2& to) {
        DownAt(from);
        stepFrame();
        for (int i = 1; i <= 8; ++i) {
            MoveTo(from + (to - from) * (i / 8.0f));
            stepFrame();
        }
        UpAt(to);
        for (int i = 0; i < 4; ++i) stepFrame();
    }
    GameboardGuessingScreen* GuessingScreen() const {
        return dynamic_cast<GameboardGuessingScreen*>(TopScreen());
    }
    // The first pool tile of the letter that still stands in the pool.
    LetterTile* PoolTile(const std::string& letter) const {
        for (cocos2d::Node* node : GuessingScreen()->getTileRack()->getChildren()) {
            for (cocos2d::Node* child : node->getChildren()) {
                auto* tile = dynamic_cast<LetterTile*>(child);
                if (tile && tile->isVisible() && tile->getTileType() == LetterTile::POOL_LETTER &&
                    tile->getLetter() == letter) {
                    return tile;
                }
            }
        }
        return nullptr;
    }
};

std::string sizeTestName(const ::testing::TestParamInfo<WindowSize>& info);

}  // namespace gametest
