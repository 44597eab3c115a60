#pragma once

// The drawing board's panels in a running scene of a window the game opens (480 x 320 unless a test
// picks another), set up by the program's own window code: the 480 x 320 design without borders, the
// content scale and the bundle's sprite sheets the window picks, the bundle's fonts. Points are world
// (design) points, y up; the part of the design the window shows starts at origin(). The gameboard
// model is registered, and every sound, tool event and board notification written down. Touches go
// through the GL view at the frame pixels of world points, as a finger's would; time moves only when a
// test steps a frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "AppDelegate.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "SpriteSheetResolution.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/PoolManager.h"
#include "game/FreshGameState.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/view/LaunchWindowFixture.h"
#include "game/view/drawingtools/ToolColorChangeEvent.h"
#include "game/view/drawingtools/ToolEraserEnabledEvent.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "game/view/drawingtools/ToolTrashEvent.h"
#include "game/view/drawingtools/ToolUndoEvent.h"
#include "game/view/panels/PalletteColorChangeEvent.h"
#include "game/view/panels/StandInPanelArt.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "support/SheetImageCache.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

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

// The sprites under the node that show the named frame of the sprite-frame cache.
inline std::vector<cocos2d::Node*> spritesShowing(cocos2d::Node* root, const char* frameName) {
    std::vector<cocos2d::Node*> found;
    cocos2d::SpriteFrame* frame = cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    std::vector<cocos2d::Node*> open{root};
    while (!open.empty()) {
        cocos2d::Node* n = open.back();
        open.pop_back();
        if (auto* sprite = dynamic_cast<cocos2d::Sprite*>(n); sprite && sprite->isFrameDisplayed(frame))
            found.push_back(n);
        for (cocos2d::Node* child : n->getChildren()) open.push_back(child);
    }
    return found;
}

// The centre of a node's picture in world points.
inline cocos2d::Vec2 centreOf(cocos2d::Node* node) {
    const cocos2d::Size s = node->getContentSize();
    return node->convertToWorldSpace(cocos2d::Vec2(s.width / 2, s.height / 2));
}

class PanelFixture : public viewtest::LaunchWindowFixture {
protected:
    // The window the panels are shown on; the default is the smallest the game opens.
    virtual viewtest::Window launchWindow() const { return {480, 320}; }

    void SetUp() override {
        viewtest::LaunchWindowFixture::SetUp();
        showWithBundleArt(launchWindow());
        _scene = cocos2d::Scene::create();
        director()->runWithScene(_scene);
        stepFrame();
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
        auto* registry = Model::sharedModel();
        registry->clearInstanceMap();
        gameboard = static_cast<GameboardModel*>(GameboardModel::create());
        registry->add(Model::GAMEBOARD, gameboard);
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
    }
    void TearDown() override {
        if (director()) {
            if (cocos2d::Scene* scene = director()->getRunningScene()) scene->removeAllChildren();
        }
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        SoundManager::SetPlayHook(nullptr);
        cocos2d::SpriteFrameCache::destroyInstance();
        Model::sharedModel()->clearInstanceMap();
        viewtest::LaunchWindowFixture::TearDown();
    }

    cocos2d::Scene* scene() const { return _scene; }
    // The bottom left of the part of the design the window shows, and that part's size.
    cocos2d::Vec2 origin() const { return visibleRect().origin; }
    cocos2d::Size visible() const { return visibleRect().size; }

    // --- Touches, world points with y up ---
    void down(float x, float y, intptr_t id = 0) { send(&cocos2d::GLView::handleTouchesBegin, x, y, id); }
    void move(float x, float y, intptr_t id = 0) { send(&cocos2d::GLView::handleTouchesMove, x, y, id); }
    void up(float x, float y, intptr_t id = 0) { send(&cocos2d::GLView::handleTouchesEnd, x, y, id); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }
    void tapAt(const cocos2d::Vec2& p) { tap(p.x, p.y); }
    // Fingers lifted together in one report of the view.
    void upTogether(const std::vector<cocos2d::Vec2>& points, const std::vector<intptr_t>& ids) {
        std::vector<intptr_t> touchIds = ids;
        std::vector<float> xs, ys;
        for (const cocos2d::Vec2& p : points) {
            const cocos2d::Vec2 at = viewPoint(p);
            xs.push_back(at.x);
            ys.push_back(at.y);
        }
        glView()->handleTouchesEnd(static_cast<int>(points.size()), touchIds.data(), xs.data(), ys.data());
    }

    // The centre of a node's picture in world points.
    static cocos2d::Vec2 centre(cocos2d::Node* node) {
        const cocos2d::Size s = node->getContentSize();
        return node->convertToWorldSpace(cocos2d::Vec2(s.width / 2, s.height / 2));
    }
    // What a node covers on the screen, in world points.
    static cocos2d::Rect worldBox(cocos2d::Node* node) {
        const cocos2d::Size s = node->getContentSize();
        const cocos2d::Vec2 a = node->convertToWorldSpace(cocos2d::Vec2::ZERO);
        const cocos2d::Vec2 b = node->convertToWorldSpace(cocos2d::Vec2(s.width, s.height));
        return cocos2d::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    static std::vector<cocos2d::Node*> spritesShowing(cocos2d::Node* root, const char* frameName) {
        return panelstest::spritesShowing(root, frameName);
    }
    // The labels under the node that show a text.
    static std::vector<cocos2d::Label*> labelsUnder(cocos2d::Node* root) {
        std::vector<cocos2d::Label*> found;
        std::vector<cocos2d::Node*> open{root};
        while (!open.empty()) {
            cocos2d::Node* n = open.back();
            open.pop_back();
            if (auto* label = dynamic_cast<cocos2d::Label*>(n); label && !label->getString().empty())
                found.push_back(label);
            for (cocos2d::Node* child : n->getChildren()) open.push_back(child);
        }
        return found;
    }
    // Whether the rectangle lies in the part of the design the window shows (half a point of rounding).
    bool inWindow(const cocos2d::Rect& r) const { return inside(r, visibleRect()); }
    static bool inside(const cocos2d::Rect& r, const cocos2d::Rect& outer, float slack = 0.5f) {
        return r.getMinX() >= outer.getMinX() - slack && r.getMaxX() <= outer.getMaxX() + slack &&
               r.getMinY() >= outer.getMinY() - slack && r.getMaxY() <= outer.getMaxY() + slack;
    }

    void frames(int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i) stepFrame(dt);
    }

    // The pixel the window shows at a world point, of a fresh frame.
    cocos2d::Color3B pixelAt(float x, float y) {
        stepFrame();
        return pixelOf(readFrame(), cocos2d::Vec2(x, y));
    }
    // The frame's pixel at a world point.
    cocos2d::Color3B pixelOf(const cctest::RgbaImage& frame, const cocos2d::Vec2& world) const {
        const cocos2d::Vec2 p = framePoint(world);
        const int x = std::clamp(static_cast<int>(std::floor(p.x)), 0, frame.width - 1);
        const int y = std::clamp(static_cast<int>(std::floor(p.y)), 0, frame.height - 1);
        const uint8_t* px = frame.at(x, frame.height - 1 - y);
        return cocos2d::Color3B(px[0], px[1], px[2]);
    }
    // The frame pixels inside a world rectangle that show the colour.
    int pixelsNear(const cctest::RgbaImage& frame, const cocos2d::Rect& world, cocos2d::Color3B colour,
                   int tolerance = 2) const {
        const cocos2d::Vec2 a = framePoint(world.origin);
        const cocos2d::Vec2 b = framePoint(cocos2d::Vec2(world.getMaxX(), world.getMaxY()));
        int count = 0;
        for (int y = std::max(0, static_cast<int>(a.y)); y < std::min(frame.height, static_cast<int>(b.y)); ++y) {
            for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(frame.width, static_cast<int>(b.x)); ++x) {
                const uint8_t* p = frame.at(x, frame.height - 1 - y);
                count += near(cocos2d::Color3B(p[0], p[1], p[2]), colour, tolerance) ? 1 : 0;
            }
        }
        return count;
    }
    int pixelsNear(const cocos2d::Rect& world, cocos2d::Color3B colour, int tolerance = 2) {
        stepFrame();
        return pixelsNear(readFrame(), world, colour, tolerance);
    }
    // The darkest frame pixel inside a world rectangle.
    cocos2d::Color3B darkestIn(const cocos2d::Rect& world) {
        stepFrame();
        const cctest::RgbaImage frame = readFrame();
        const cocos2d::Vec2 a = framePoint(world.origin);
        const cocos2d::Vec2 b = framePoint(cocos2d::Vec2(world.getMaxX(), world.getMaxY()));
        cocos2d::Color3B best(255, 255, 255);
        for (int y = std::max(0, static_cast<int>(a.y)); y < std::min(frame.height, static_cast<int>(b.y)); ++y) {
            for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(frame.width, static_cast<int>(b.x)); ++x) {
                const uint8_t* p = frame.at(x, frame.height - 1 - y);
                if (p[0] + p[1] + p[2] < best.r + best.g + best.b) best = cocos2d::Color3B(p[0], p[1], p[2]);
            }
        }
        return best;
    }
    static std::string text(cocos2d::Color3B c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }
    static bool near(cocos2d::Color3B c, cocos2d::Color3B want, int tolerance = 2) {
        return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
               std::abs(c.b - want.b) <= tolerance;
    }

    GameboardModel* gameboard = nullptr;
    std::vector<SoundTrack> sounds;
    // A folder of the test's own, for files and art a test writes.
    cctest::TempFolder folder;

private:
    void send(void (cocos2d::GLView::*handler)(int, intptr_t[], float[], float[]), float x, float y,
              intptr_t id) {
        const cocos2d::Vec2 at = viewPoint(cocos2d::Vec2(x, y));
        float vx = at.x, vy = at.y;
        (glView()->*handler)(1, &id, &vx, &vy);
    }

    cocos2d::Scene* _scene = nullptr;
};

// The same over each landscape window of the game.
class PanelWindowTest : public PanelFixture, public ::testing::WithParamInterface<viewtest::Window> {
protected:
    viewtest::Window launchWindow() const override { return GetParam(); }
};

inline std::string windowTestName(const ::testing::TestParamInfo<viewtest::Window>& info) {
    return viewtest::WindowName(info.param);
}

}  // namespace panelstest
