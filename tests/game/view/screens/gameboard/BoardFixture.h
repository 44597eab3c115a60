#pragma once

// A board on a running scene of a window the game opens (480 x 320 unless a test picks another), set
// up as the program's launch sets it up: the 480 x 320 design without borders, the content scale, the
// bundle's sprite sheets and fonts the window picks, and the game view's one canvas made as start-up
// makes it, with the gameboard model registered. Touches go through the GL view at the window's pixels;
// time moves only when a test steps a frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/RenderTexture.h"
#include "DisplaySettings.h"
#include "InfoViewFixture.h"
#include "ViewMetrics.h"
#include "game/AssetManager.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/GameView.h"
#include "game/view/LaunchWindowFixture.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/canvas/GLAndroidSurface.h"
#include "game/view/screens/gameboard/AbstractGameboardScreen.h"
#include "support/SheetImageCache.h"

namespace boardtest {

class BoardFixture : public viewtest::LaunchWindowFixture {
protected:
    static constexpr float kFrame = 1.0f / 60;

    // The window the board is shown on; tests of other windows pick theirs here, so that each test
    // sets one window up.
    virtual viewtest::Window boardWindow() const { return {480, 320}; }

    void SetUp() override {
        viewtest::LaunchWindowFixture::SetUp();
        _fonts = std::make_unique<cctest::SearchPathScope>("fonts");
        _audio = std::make_unique<cctest::SearchPathScope>("audio");
        SoundManager::SetPlayHook([](SoundTrack) {});
        ErrorPopup::ResetQueue();
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        useWindow(boardWindow());
    }

    void TearDown() override {
        if (director()) {
            if (cocos2d::Scene* scene = director()->getRunningScene()) scene->removeAllChildren();
        }
        ErrorPopup::ResetQueue();
        GameView::sharedView()->Reset();
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        SoundManager::SetPlayHook(nullptr);
        cocos2d::SpriteFrameCache::destroyInstance();
        Model::sharedModel()->clearInstanceMap();
        viewtest::LaunchWindowFixture::TearDown();
        _audio.reset();
        _fonts.reset();
    }

    // A fresh scene and gameboard model on a window the game opens, set up as its launch sets it up,
    // with the bundle's sheets of the window's scale, and the game view's canvas made as start-up
    // makes it: the visible width by min(visible height, int(width x 333/320)). view is the visible
    // part's size and origin its bottom left, in world points.
    void useWindow(const viewtest::Window& w) {
        if (cocos2d::Scene* old = director()->getRunningScene()) old->removeAllChildren();
        GameView::sharedView()->Reset();
        cocos2d::SpriteFrameCache::destroyInstance();
        showAtWindow(w);
        AppDelegate::LoadSpriteSheets(
            SpriteSheetResolution::ForFrameHeight(static_cast<float>(w.height)).folder,
            &cctest::SheetImageCache::addSpriteFramesWithFile);
        // The atlases the game loads once the start-up's sheets are in (the page tear, the blocker, the
        // bars), the files the asset manager picks for this scale, and the view metrics measured from
        // them; their pictures decoded once for the whole run.
        for (const char* name : {"BGAtlas", "UIAtlas"}) {
            for (const std::string& atlas : AssetManager::buildAssetPath(name, "plist", 4)) {
                if (AssetManager::sheetFilesPresent(atlas))
                    cctest::SheetImageCache::addSpriteFramesWithFile(atlas);
            }
        }
        ViewMetrics::initMetrics();
        view = visibleRect().size;
        origin = visibleRect().origin;
        startBoard();
    }

    void startBoard() {
        scene = cocos2d::Scene::create();
        if (director()->getRunningScene()) {
            director()->replaceScene(scene);
        } else {
            director()->runWithScene(scene);
        }
        stepFrame();
        auto* registry = Model::sharedModel();
        registry->clearInstanceMap();
        clockedRecorder = nullptr;
        gameboard = static_cast<GameboardModel*>(GameboardModel::create());
        registry->add(Model::GAMEBOARD, gameboard);
        const float canvasHeight =
            std::min(view.height, std::floor(view.width * DisplaySettings::DrawingScreenAspectRatio));
        DrawingArea* area = DrawingArea::drawingAreaWithSize(cocos2d::Size(view.width, canvasHeight));
        area->retain();
        GameView::sharedView()->drawingArea = area;
    }

    DrawingArea* canvas() const { return GameView::sharedView()->drawingArea; }
    // Canvas points from the top left of the part the drawer sees, in world points.
    cocos2d::Vec2 canvasToWindow(const cocos2d::Vec2& p) const {
        GLAndroidSurface* surface = canvas()->getSurfaceNode();
        return surface->convertToWorldSpace(cocos2d::Vec2(p.x, surface->getContentSize().height - p.y));
    }

    // One display frame; the recorder's clock moves with it when a test gives one, as the drawing
    // turn's controller steps it.
    void tick(float dt = kFrame) {
        if (clockedRecorder) clockedRecorder->update(dt);
        stepFrame(dt);
    }
    void frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) tick(dt);
    }

    // --- Touches, world points with y up ---
    void down(float x, float y) { send(&cocos2d::GLView::handleTouchesBegin, x, y); }
    void move(float x, float y) { send(&cocos2d::GLView::handleTouchesMove, x, y); }
    void up(float x, float y) { send(&cocos2d::GLView::handleTouchesEnd, x, y); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }
    void tapAt(const cocos2d::Vec2& p) { tap(p.x, p.y); }
    // The middle of the visible part.
    cocos2d::Vec2 middle() const { return origin + cocos2d::Vec2(view.width / 2, view.height / 2); }
    // A stroke of one touch move a frame, in window points.
    void stroke(const std::vector<cocos2d::Vec2>& points) {
        down(points.front().x, points.front().y);
        tick();
        for (size_t i = 1; i < points.size(); ++i) {
            move(points[i].x, points[i].y);
            tick();
        }
        up(points.back().x, points.back().y);
        frames(4);
    }
    static std::vector<cocos2d::Vec2> line(cocos2d::Vec2 from, cocos2d::Vec2 to, int steps = 12) {
        std::vector<cocos2d::Vec2> points;
        for (int i = 0; i <= steps; ++i) points.push_back(from + (to - from) * (static_cast<float>(i) / steps));
        return points;
    }

    // The pixel at world point (x, y), y up, of a fresh frame.
    cocos2d::Color3B pixelAt(float x, float y) {
        stepFrame();
        return pixelOf(readFrame(), cocos2d::Vec2(x, y));
    }
    // The pixel of a read frame at a world point, y up.
    cocos2d::Color3B pixelOf(const cctest::RgbaImage& frame, const cocos2d::Vec2& world) const {
        const cocos2d::Vec2 at = framePoint(world);
        const uint8_t* p = frame.at(static_cast<int>(at.x), frame.height - 1 - static_cast<int>(at.y));
        return cocos2d::Color3B(p[0], p[1], p[2]);
    }

    // The canvas's own picture, top row first, in canvas points from its top left.
    cctest::RgbaImage canvasPicture() {
        stepFrame();
        cocos2d::Image* image = canvas()->getSurfaceNode()->getCanvas()->newImage(true);
        cctest::RgbaImage out;
        out.width = image->getWidth();
        out.height = image->getHeight();
        out.pixels.assign(image->getData(), image->getData() + static_cast<size_t>(out.width) * out.height * 4);
        image->release();
        return out;
    }
    static bool isWhite(const cctest::RgbaImage& image, int x, int y) {
        const uint8_t* p = image.at(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    // Whether the canvas's picture holds ink at a canvas point from its top left: the picture has the
    // window's pixels, the content scale of them to a point.
    bool inkedAt(const cctest::RgbaImage& picture, const cocos2d::Vec2& p) const {
        const float perPoint =
            static_cast<float>(picture.width) / canvas()->getSurfaceNode()->getContentSize().width;
        return !isWhite(picture, static_cast<int>(p.x * perPoint), static_cast<int>(p.y * perPoint));
    }
    static int inkedPixels(const cctest::RgbaImage& image) {
        int count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) count += isWhite(image, x, y) ? 0 : 1;
        return count;
    }
    static int differingPixels(const cctest::RgbaImage& a, const cctest::RgbaImage& b) {
        if (a.width != b.width || a.height != b.height) return -1;
        int count = 0;
        for (size_t i = 0; i < a.pixels.size(); i += 4) count += std::memcmp(&a.pixels[i], &b.pixels[i], 4) ? 1 : 0;
        return count;
    }

    // Cells of a grid over the drawer's canvas that hold ink in one picture while neither they nor the
    // cells around them do in the other: the replay fits the drawer's canvas whole into its own at one
    // factor, so the two pictures differ in size but not in proportion, and pens keep their share of
    // the canvas's width a little thicker on a smaller canvas. -1 when the proportions differ.
    static int cellsApart(const cctest::RgbaImage& drawn, const cctest::RgbaImage& shown, int columns = 48) {
        const float factor = static_cast<float>(shown.width) / static_cast<float>(drawn.width);
        if (std::abs(shown.height - drawn.height * factor) > 2) return -1;
        const float cell = static_cast<float>(drawn.width) / static_cast<float>(columns);
        const int rows = static_cast<int>(std::ceil(drawn.height / cell));
        const auto inkedCells = [&](const cctest::RgbaImage& image, float scale) {
            std::vector<char> cells(static_cast<size_t>(columns * rows), 0);
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    if (isWhite(image, x, y)) continue;
                    const int cx = std::min(columns - 1, static_cast<int>(x / scale / cell));
                    const int cy = std::min(rows - 1, static_cast<int>(y / scale / cell));
                    cells[static_cast<size_t>(cy * columns + cx)] = 1;
                }
            }
            return cells;
        };
        const std::vector<char> a = inkedCells(drawn, 1), b = inkedCells(shown, factor);
        const auto nearby = [&](const std::vector<char>& cells, int cx, int cy) {
            for (int y = std::max(0, cy - 1); y <= std::min(rows - 1, cy + 1); ++y)
                for (int x = std::max(0, cx - 1); x <= std::min(columns - 1, cx + 1); ++x)
                    if (cells[static_cast<size_t>(y * columns + x)]) return true;
            return false;
        };
        int apart = 0;
        for (int cy = 0; cy < rows; ++cy) {
            for (int cx = 0; cx < columns; ++cx) {
                const size_t i = static_cast<size_t>(cy * columns + cx);
                if ((a[i] && !nearby(b, cx, cy)) || (b[i] && !nearby(a, cx, cy))) ++apart;
            }
        }
        return apart;
    }

    // Plays a whole track on a board frame by frame, as a replay controller steps it, and lets the
    // canvas settle.
    void replay(AbstractGameboardScreen* board, const std::vector<char>& track) {
        DrawingParser parser;
        parser.setData(track);
        int guard = 0;
        while (parser.getIsPlaying() && guard++ < 100000) {
            DrawingParser::Commands commands;
            parser.step(kFrame, commands, false);
            board->processRemoteDrawingCommands(commands, false);
            stepFrame(kFrame);
        }
        frames(80);
    }

    static boost::shared_ptr<DrawingCommand> command(uint32_t type, float x = 0, float y = 0) {
        auto made = boost::shared_ptr<DrawingCommand>(new DrawingCommand(type));
        made->x = x;
        made->y = y;
        return made;
    }
    static boost::shared_ptr<DrawingCommand> canvasSize(float width, float height) {
        auto made = command(1);
        made->canvasWidth = width;
        made->canvasHeight = height;
        return made;
    }
    static boost::shared_ptr<DrawingCommand> penSize(int size) {
        auto made = command(2);
        made->penSize = size;
        return made;
    }

    // The error dialogs on the running scene.
    ErrorPopup* errorDialog() const {
        for (cocos2d::Node* child : director()->getRunningScene()->getChildren()) {
            if (auto* dialog = dynamic_cast<ErrorPopup*>(child)) return dialog;
        }
        return nullptr;
    }
    static cocos2d::Label* findLabel(cocos2d::Node* node, const std::string& text) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(node)) {
            if (label->getString() == text) return label;
        }
        for (cocos2d::Node* child : node->getChildren()) {
            if (cocos2d::Label* found = findLabel(child, text)) return found;
        }
        return nullptr;
    }
    // A tap in the middle of a shown text, as a player would.
    bool tapText(cocos2d::Node* root, const std::string& shown) {
        cocos2d::Label* label = root ? findLabel(root, shown) : nullptr;
        if (!label) return false;
        const cocos2d::Size size = label->getContentSize();
        tapAt(label->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2)));
        return true;
    }
    static std::string text(const std::string& key) {
        return LocalizationManager::GetInstance()->GetLanguageString(key);
    }

    cocos2d::Size view;
    cocos2d::Vec2 origin;
    cocos2d::Scene* scene = nullptr;
    GameboardModel* gameboard = nullptr;
    DrawingRecorder* clockedRecorder = nullptr;
    cctest::TempFolder folder;

private:
    void send(void (cocos2d::GLView::*handler)(int, intptr_t[], float[], float[]), float x, float y) {
        intptr_t id = 0;
        const cocos2d::Vec2 at = viewPoint(cocos2d::Vec2(x, y));
        float vx = at.x, vy = at.y;
        (glView()->*handler)(1, &id, &vx, &vy);
    }

    std::unique_ptr<cctest::SearchPathScope> _fonts;
    std::unique_ptr<cctest::SearchPathScope> _audio;
};

}  // namespace boardtest
