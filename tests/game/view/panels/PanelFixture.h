#pragma once

// The drawing board's panels in a running scene of a 320 x 568 phone (one point is one pixel, origin
// at the bottom left): art of known sizes and plain colours, the gameboard model registered, every
// sound, tool event and board notification written down. Touches go through the GL view; time moves
// only when a test steps a frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/PoolManager.h"
#include "game/FreshGameState.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/view/drawingtools/ToolColorChangeEvent.h"
#include "game/view/drawingtools/ToolEraserEnabledEvent.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "game/view/drawingtools/ToolTrashEvent.h"
#include "game/view/drawingtools/ToolUndoEvent.h"
#include "game/view/panels/PalletteColorChangeEvent.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "support/EngineGLTest.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "support/TestFonts.h"

namespace panelstest {

// Every tool event the panels fire, in order, as text.
class ToolEvents {
public:
    ToolEvents() {
        auto* bus = EventManager::GetInstance();
        bus->RegisterForEvent<ToolEvents, ToolColorChangeEvent>(this, &ToolEvents::on);
        bus->RegisterForEvent<ToolEvents, ToolEraserEnabledEvent>(this, &ToolEvents::on);
        bus->RegisterForEvent<ToolEvents, ToolSizeChangeEvent>(this, &ToolEvents::on);
        bus->RegisterForEvent<ToolEvents, ToolUndoEvent>(this, &ToolEvents::on);
        bus->RegisterForEvent<ToolEvents, ToolTrashEvent>(this, &ToolEvents::on);
        bus->RegisterForEvent<ToolEvents, PalletteColorChangeEvent>(this, &ToolEvents::on);
    }
    ~ToolEvents() {
        auto* bus = EventManager::GetInstance();
        bus->UnRegisterForEvent<ToolEvents, ToolColorChangeEvent>(this, &ToolEvents::on);
        bus->UnRegisterForEvent<ToolEvents, ToolEraserEnabledEvent>(this, &ToolEvents::on);
        bus->UnRegisterForEvent<ToolEvents, ToolSizeChangeEvent>(this, &ToolEvents::on);
        bus->UnRegisterForEvent<ToolEvents, ToolUndoEvent>(this, &ToolEvents::on);
        bus->UnRegisterForEvent<ToolEvents, ToolTrashEvent>(this, &ToolEvents::on);
        bus->UnRegisterForEvent<ToolEvents, PalletteColorChangeEvent>(this, &ToolEvents::on);
    }
    void on(ToolColorChangeEvent* e) { log.push_back("colour " + hex(e->color)); }
    void on(ToolEraserEnabledEvent* e) { log.push_back(e->enabled ? "eraser true" : "eraser false"); }
    void on(ToolSizeChangeEvent* e) { log.push_back("size " + std::to_string(e->size)); }
    void on(ToolUndoEvent*) { log.push_back("undo"); }
    void on(ToolTrashEvent*) { log.push_back("trash"); }
    void on(PalletteColorChangeEvent* e) {
        log.push_back("palette " + std::to_string(e->color.r) + "," + std::to_string(e->color.g) + "," +
                      std::to_string(e->color.b));
    }
    static std::string hex(unsigned v) {
        char text[16];
        snprintf(text, sizeof text, "0x%04X", v);
        return text;
    }
    std::vector<std::string> log;
};

// Posts of the named notifications, in order.
class NotificationLog : public cocos2d::Ref {
public:
    explicit NotificationLog(std::vector<std::string> names) : m_names(std::move(names)) {
        for (const std::string& name : m_names) {
            cocos2d::__NotificationCenter::getInstance()->addObserver(
                this, callfuncO_selector(NotificationLog::on), name, nullptr);
        }
    }
    ~NotificationLog() override {
        for (const std::string& name : m_names)
            cocos2d::__NotificationCenter::getInstance()->removeObserver(this, name);
    }
    // The notification centre passes no name: one observer object per name keeps them apart.
    void on(cocos2d::Ref*) { ++count; }
    int count = 0;

private:
    std::vector<std::string> m_names;
};

struct Art {
    const char* name;
    int width;
    int height;
    uint8_t r, g, b, a;
};

// Art of known sizes and plain colours for the panels and their popups, found through the folder.
inline std::unique_ptr<cctest::SearchPathScope> writeArt(cctest::TempFolder& folder) {
    static const Art kFrames[] = {
        {"bg_colorpicker.png", 160, 40, 255, 255, 255, 255},
        {"icon_pencil_small.png", 40, 40, 255, 255, 255, 255},
        {"stroke_pen_selected.png", 20, 20, 255, 255, 255, 255},
        {"button_eraser_large.png", 16, 16, 255, 255, 255, 255},
        {"button_undoarrow.png", 30, 30, 255, 255, 255, 255},
        {"button_trashcan.png", 30, 30, 255, 255, 255, 255},
        {"button_trashcan_open.png", 30, 30, 255, 255, 255, 255},
        {"button_done.png", 50, 44, 255, 255, 255, 255},
        {"frame_pensize_selected.png", 30, 34, 255, 255, 255, 255},
        {"frame_pensize_unselected.png", 30, 34, 200, 200, 200, 255},
        {"pensize_1.png", 6, 6, 0, 0, 0, 255},
        {"pensize_2.png", 8, 8, 0, 0, 0, 255},
        {"pensize_3.png", 10, 10, 0, 0, 0, 255},
        {"pensize_4.png", 12, 12, 0, 0, 0, 255},
        {"colorswatch_small.png", 30, 30, 255, 255, 255, 255},
        {"colorswatch_small_gloss.png", 30, 30, 0, 0, 0, 0},
        {"triangle.png", 10, 8, 255, 255, 255, 255},
        {"button_plus_small.png", 24, 24, 255, 255, 255, 255},
        {"main_shadow_stretcher.png", 8, 8, 0, 0, 0, 0},
        {"main_shadow_corner.png", 6, 6, 0, 0, 0, 0},
        {"bg_round_white.png", 24, 24, 255, 255, 255, 255},
        {"edit_box_sprite.png", 40, 24, 255, 255, 255, 255},
        {"no_but_bg.png", 100, 30, 255, 255, 255, 255},
        {"yes_but_bg.png", 100, 30, 255, 255, 255, 255},
    };
    std::vector<cctest::SheetFrame> frames;
    for (const Art& art : kFrames) {
        cctest::SheetFrame f;
        f.name = art.name;
        f.width = f.sourceWidth = art.width;
        f.height = f.sourceHeight = art.height;
        frames.push_back(f);
    }
    cctest::SpriteSheet sheet = cctest::makeSpriteSheet(frames, 512);
    // Plain colours in place of the patterns, so that a tint reads back exactly.
    for (const cctest::SheetFrame& f : sheet.frames) {
        for (const Art& art : kFrames) {
            if (f.name != art.name) continue;
            for (int y = 0; y < art.height; ++y) {
                for (int x = 0; x < art.width; ++x) {
                    uint8_t* p = const_cast<uint8_t*>(sheet.texture.at(f.x + x, f.y + y));
                    p[0] = art.r, p[1] = art.g, p[2] = art.b, p[3] = art.a;
                }
            }
        }
    }
    cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        cctest::writeSpriteSheet(folder, "panels_sheet", sheet, 1));
    for (const char* file : {"MenuItem.png", "36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png",
                             "left_stretcher.png", "white_bg_gradient.png", "row.png"}) {
        folder.write(file, cctest::encodePngBytes(cctest::solidImage(64, 32, 255, 255, 255)));
    }
    return std::make_unique<cctest::SearchPathScope>(folder.path());
}

// Fonts by file, so that labels measure the same on every machine.
class FontScope {
public:
    FontScope()
        : _saved{Fonts::GOTHAM_BLACK, Fonts::GOTHAMNARROW_BOLD, Fonts::GOTHAMNARROW_BOOK,
                 Fonts::GOTHAMNARROW_MEDIUM} {
        Fonts::GOTHAM_BLACK = Fonts::GOTHAMNARROW_BOLD = Fonts::GOTHAMNARROW_BOOK =
            Fonts::GOTHAMNARROW_MEDIUM = cctest::kDejaVuSans;
    }
    ~FontScope() {
        Fonts::GOTHAM_BLACK = _saved[0];
        Fonts::GOTHAMNARROW_BOLD = _saved[1];
        Fonts::GOTHAMNARROW_BOOK = _saved[2];
        Fonts::GOTHAMNARROW_MEDIUM = _saved[3];
    }

private:
    std::string _saved[4];
};

class PanelFixture : public cctest::EngineGLTest {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 568;

    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        setFrameSize(kWidth, kHeight);
        surface()->layoutSubviews();
        glView()->setFrameSize(kWidth, kHeight);
        glView()->setDesignResolutionSize(kWidth, kHeight, cocos2d::ResolutionPolicy::SHOW_ALL);
        director()->setProjection(cocos2d::Director::Projection::_2D);
        _scene = cocos2d::Scene::create();
        director()->runWithScene(_scene);
        stepFrame();
        DisplaySettings::init(cocos2d::Size(kWidth, kHeight), cocos2d::Vec2());
        _fonts = std::make_unique<FontScope>();
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
        auto* registry = Model::sharedModel();
        registry->clearInstanceMap();
        gameboard = static_cast<GameboardModel*>(GameboardModel::create());
        registry->add(Model::GAMEBOARD, gameboard);
        _paths = writeArt(folder);
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
    }
    void TearDown() override {
        if (director()) {
            if (cocos2d::Scene* scene = director()->getRunningScene()) scene->removeAllChildren();
        }
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        SoundManager::SetPlayHook(nullptr);
        _fonts.reset();
        cocos2d::SpriteFrameCache::destroyInstance();
        cctest::EngineGLTest::TearDown();
        Model::sharedModel()->clearInstanceMap();
        _paths.reset();
    }

    cocos2d::Scene* scene() const { return _scene; }

    void down(float x, float y, intptr_t id = 0) { send(&cocos2d::GLView::handleTouchesBegin, x, y, id); }
    void move(float x, float y, intptr_t id = 0) { send(&cocos2d::GLView::handleTouchesMove, x, y, id); }
    void up(float x, float y, intptr_t id = 0) { send(&cocos2d::GLView::handleTouchesEnd, x, y, id); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }
    void tapAt(const cocos2d::Vec2& p) { tap(p.x, p.y); }
    // The centre of a node in window points.
    static cocos2d::Vec2 centre(cocos2d::Node* node) {
        const cocos2d::Size s = node->getContentSize();
        return node->convertToWorldSpace(cocos2d::Vec2(s.width / 2, s.height / 2));
    }
    void frames(int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i) stepFrame(dt);
    }

    // The pixel at window point (x, y), y up, of a fresh frame.
    cocos2d::Color3B pixelAt(int x, int y) {
        stepFrame();
        const cctest::RgbaImage frame = readFrame();
        const uint8_t* p = frame.at(x, frame.height - 1 - y);
        return cocos2d::Color3B(p[0], p[1], p[2]);
    }

    GameboardModel* gameboard = nullptr;
    std::vector<SoundTrack> sounds;
    cctest::TempFolder folder;

private:
    void send(void (cocos2d::GLView::*handler)(int, intptr_t[], float[], float[]), float x, float y,
              intptr_t id) {
        float vx = x, vy = kHeight - y;
        (glView()->*handler)(1, &id, &vx, &vy);
    }

    cocos2d::Scene* _scene = nullptr;
    std::unique_ptr<FontScope> _fonts;
    std::unique_ptr<cctest::SearchPathScope> _paths;
};

}  // namespace panelstest
