#pragma once

#include <boost/make_shared.hpp>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CanvasFixture.h"
#include "EventManager.h"
#include "GameConstants.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/history/DrawingHistoryModel.h"
#include "game/model/gameboard/processing/DrawingAutoRecovery.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/view/canvas/DrawingArea.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "support/InjectedInput.h"
#include "game/view/canvas/ReplayedCommands.h"

// The drawing board's side of a drawing, as the drawing turn runs it: the recorder of the gameboard
// model takes every command of the area, with an undo step at every pen down.
class RecordingBoard : public cocos2d::Ref {
public:
    RecordingBoard(GameboardModel* model, DrawingHistoryModel* history)
        : m_model(model), m_history(history), m_recorder(model->getDrawingRecorder()) {}

    void start() {
        m_recorder->startRecording();
        addStep(DrawingHistoryStep::RECORDING_STARTED);
        m_recorder->recordCurrWord("cat");
        m_recorder->recordCurrValues(1, 2);
        m_recorder->recordDrawingWord();
    }

    void processDrawingCommand(DrawingCommand* command) {
        types.push_back(command->type);
        if (command->type == 4) addStep(DrawingHistoryStep::PEN_DOWN);
        m_recorder->recordCommand(command);
        if (command->type == 2) m_model->setCurrentToolSize(command->penSize);
        if (command->type == 14) m_model->setCurrentTool(command->toolId);
        if (command->type == 2) sizes.push_back(command->penSize);
        if (autoRecovery) autoRecovery->onCommandRecorded(command);
    }

    // True when a stroke left the track, as the drawing turn answers the canvas.
    bool undo() {
        auto step = m_history->getUndoStep();
        if (step && step->state) m_recorder->restoreRecorderState(step->state.get());
        ++undos;
        return step && step->state && step->kind == DrawingHistoryStep::PEN_DOWN;
    }

    std::vector<char> track() { return m_recorder->getDrawingForSubmit(); }

    std::vector<uint32_t> types;
    std::vector<int> sizes;
    int undos = 0;
    DrawingAutoRecovery* autoRecovery = nullptr;

private:
    void addStep(int kind) {
        auto step = boost::make_shared<DrawingHistoryStep>();
        step->kind = kind;
        step->state.reset(m_recorder->getCurrentState());
        m_history->addStep(step);
    }

    GameboardModel* m_model;
    DrawingHistoryModel* m_history;
    DrawingRecorder* m_recorder;
};

// An area of 240 x 240 points at the bottom left of the visible part of a window set up as the
// program sets it up (480 x 320 unless the test picks another), laid out as a board lays it out;
// positions are canvas points from its top left, as the track records them.
class DrawingAreaFixture : public CanvasFixture {
protected:
    static constexpr float kSide = 240;
    static constexpr float kFrame = 1.0f / 60;

    struct Popup {
        std::string key;
        int style;
        std::function<void()> done;
    };

    // The window of the test.
    virtual viewtest::Window testWindow() const { return viewtest::LaunchWindows().front(); }

    void SetUp() override {
        CanvasFixture::SetUp();
        showAtWindow(testWindow());
        auto* registry = Model::sharedModel();
        registry->clearInstanceMap();
        m_gameboard = static_cast<GameboardModel*>(GameboardModel::create());
        registry->add(Model::GAMEBOARD, m_gameboard);
        m_history = static_cast<DrawingHistoryModel*>(DrawingHistoryModel::create());
        board = new RecordingBoard(m_gameboard, m_history);
        DrawingArea::Links& links = DrawingArea::GetLinks();
        links.createInkMeter = [this] {
            ++metersMade;
            return reinterpret_cast<InkMeter*>(&meterValue);
        };
        links.setMeterValue = [this](InkMeter*, float value) { meterValue = value; };
        links.showErrorMessage = [this](const std::string& key, int style, std::function<void()> done) {
            popups.push_back(Popup{key, style, std::move(done)});
        };
        links.sendDrawingForcefully = [this] { ++forcedSends; };
        links.onDrawingAreaUndo = [](cocos2d::Ref* target) { return static_cast<RecordingBoard*>(target)->undo(); };
    }

    void TearDown() override {
        if (director()) {
            if (cocos2d::Scene* scene = director()->getRunningScene()) scene->removeAllChildren();
        }
        DrawingArea::GetLinks() = DrawingArea::Links();
        board->release();
        delete m_history;
        Model::sharedModel()->clearInstanceMap();
        GameConstants::SetInkMaxSize(0);
        CanvasFixture::TearDown();
    }

    cocos2d::Scene* scene() {
        cocos2d::Scene* scene = director()->getRunningScene();
        if (scene) return scene;
        scene = cocos2d::Scene::create();
        director()->runWithScene(scene);
        stepFrame();
        return scene;
    }

    // A fresh area in place of any before it; the local player's when interactive, with the
    // recording board as its target.
    DrawingArea* makeArea(bool interactive) {
        cocos2d::Scene* s = scene();
        s->removeAllChildren();
        stepFrame();
        DrawingArea* area = DrawingArea::drawingAreaWithSize(cocos2d::Size(kSide, kSide));
        s->addChild(area);
        area->setPosition(visibleRect().origin);
        area->reset();
        area->resizeDrawingArea(cocos2d::Size(kSide, kSide), 0);
        if (interactive) {
            area->setDrawingTarget(
                board, static_cast<DrawingArea::TargetFunction>(&RecordingBoard::processDrawingCommand));
            area->setIsInteractive(true);
        }
        stepFrame();
        return area;
    }

    // One display frame with the recorder's clock, as the drawing controller steps it.
    void frame() {
        m_gameboard->getDrawingRecorder()->update(kFrame);
        stepFrame(kFrame);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    // The world point of a canvas point of an area at the given place.
    static cocos2d::Vec2 worldOf(const cocos2d::Vec2& areaOrigin, float x, float y) {
        // The area's content is 2 points taller than its canvas.
        return areaOrigin + cocos2d::Vec2(x, kSide + 2 - y);
    }

    void touch(cocos2d::InputEvent::Type type, float x, float y) {
        const cocos2d::Vec2 p = framePoint(worldOf(visibleRect().origin, x, y));
        cctest::InjectedInput(gl()).touch(type, p.x, p.y);
    }

    // A stroke of one touch move per frame, and a few frames before the next.
    void stroke(const std::vector<cocos2d::Vec2>& points) {
        touch(cocos2d::InputEvent::Type::TouchBegan, points.front().x, points.front().y);
        frame();
        for (size_t i = 1; i < points.size(); ++i) {
            touch(cocos2d::InputEvent::Type::TouchMoved, points[i].x, points[i].y);
            frame();
        }
        touch(cocos2d::InputEvent::Type::TouchEnded, points.back().x, points.back().y);
        frame();
        frames(4);
    }

    void tap(float x, float y) { stroke({cocos2d::Vec2(x, y)}); }

    // A finger-like wavy line from (x0, y) to (x1, y), one whole point step per frame.
    static std::vector<cocos2d::Vec2> wave(float x0, float x1, float y, float amplitude = 8, float step = 4) {
        std::vector<cocos2d::Vec2> points;
        const float dir = x1 >= x0 ? 1.0f : -1.0f;
        for (float x = x0; dir * (x1 - x) >= 0; x += dir * step) {
            points.emplace_back(x, std::round(y + amplitude * std::sin((x - x0) / 15)));
        }
        return points;
    }

    static std::vector<cocos2d::Vec2> vertical(float x, float y0, float y1, float step = 4) {
        std::vector<cocos2d::Vec2> points;
        for (float y = y0; y <= y1; y += step) points.emplace_back(x, y);
        return points;
    }

    void fire(EventBase&& event) { EventManager::GetInstance()->FireEvent(&event); }

    // Replays a track into a fresh area at a speed, frame by frame, until it has ended and the
    // canvas has settled.
    DrawingArea* replay(const std::vector<char>& track, float speed) {
        DrawingArea* area = makeArea(false);
        DrawingParser parser;
        parser.setData(track);
        cocos2d::Size remoteSize;
        int guard = 0;
        while (parser.getIsPlaying() && guard++ < 100000) {
            DrawingParser::Commands commands;
            parser.step(kFrame * speed, commands, false);
            feedReplayedCommands(area, commands, false, remoteSize);
            stepFrame(kFrame);
        }
        for (int i = 0; i < 80; ++i) stepFrame(kFrame);
        return area;
    }

    cctest::RgbaImage canvasOf(DrawingArea* area) {
        stepFrame(kFrame);
        return read(area->getSurfaceNode()->getCanvas());
    }

    static int differingPixels(const cctest::RgbaImage& a, const cctest::RgbaImage& b) {
        if (a.width != b.width || a.height != b.height) return -1;
        int count = 0;
        for (size_t i = 0; i < a.pixels.size(); i += 4) {
            if (std::memcmp(&a.pixels[i], &b.pixels[i], 4) != 0) ++count;
        }
        return count;
    }

    // The first pixel at which two pictures of one size differ, for a failure's message.
    static std::string firstDifference(const cctest::RgbaImage& a, const cctest::RgbaImage& b) {
        if (a.width != b.width || a.height != b.height) return "sizes differ";
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const unsigned char* p = a.at(x, y);
                const unsigned char* q = b.at(x, y);
                if (std::memcmp(p, q, 4) == 0) continue;
                char text[96];
                snprintf(text, sizeof text, "first at pixel (%d, %d): %d,%d,%d,%d against %d,%d,%d,%d", x, y, p[0],
                         p[1], p[2], p[3], q[0], q[1], q[2], q[3]);
                return text;
            }
        }
        return "none";
    }

    static bool isWhite(const cctest::RgbaImage& image, int x, int y) {
        const unsigned char* p = image.at(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    // A canvas picture holds the content scale's pixels for each point: the pixel under a canvas point
    // of an area kSide wide.
    static bool whiteAt(const cctest::RgbaImage& image, float x, float y) {
        const float perPoint = static_cast<float>(image.width) / kSide;
        return isWhite(image, static_cast<int>(x * perPoint), static_cast<int>(y * perPoint));
    }

    GameboardModel* m_gameboard = nullptr;
    DrawingHistoryModel* m_history = nullptr;
    RecordingBoard* board = nullptr;
    std::vector<Popup> popups;
    int metersMade = 0;
    float meterValue = 0;
    int forcedSends = 0;
};
