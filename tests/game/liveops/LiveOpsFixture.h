#pragma once

// Live-operations screens over the bundle's art in a running scene, for a player known by id whose
// feature blob came with his login document (no server): the bundle's English texts, a server clock
// standing at kNow, and window sizes as the application sets them up.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/SpriteFrameCache.h"
#include "AppDelegate.h"
#include "DisplaySettings.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "SpriteSheetResolution.h"
#include "ViewMetrics.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/JsonReader.h"
#include "game/ui/BundleUIFixture.h"
#include "platform/linux/GLViewImpl.h"
#include "support/SheetImageCache.h"

namespace liveopstest {

// A window the screens are tried at; a tablet one is a device that says it is a tablet.
struct LiveOpsWindow {
    const char* name;
    int width;
    int height;
    bool tablet = false;
};

// The windows the game supports, as `make run` and a tablet open them.
inline const LiveOpsWindow kLiveOpsWindows[] = {{"Phone480x320", 480, 320},
                                                {"Phone960x640", 960, 640},
                                                {"Wide1136x640", 1136, 640},
                                                {"Large2048x1536", 2048, 1536},
                                                {"Tablet1024x768", 1024, 768, true}};

inline std::string LiveOpsWindowName(const ::testing::TestParamInfo<LiveOpsWindow>& info) {
    return info.param.name;
}

class LiveOpsFixture : public BundleUIFixture {
public:
    static constexpr unsigned long long kUser = 4242;
    static constexpr long long kNow = 1700000000;

protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        cctest::SheetImageCache::addSpriteFramesWithFile("SpriteSheets/768x1024/Graphic.plist");
        AppDelegate::RegisterModelFactories();
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        YondelServer::SetClock([] { return kNow; });
        GameSettings::SetMobileUserID(kUser);
        XTracker::GetTracker()->ClearLoggedCounts();
    }
    void TearDown() override {
        if (resized) ShowAtWindowSize(480, 320);
        director()->setContentScaleFactor(1);
        YondelServer::SetClock(nullptr);
        BundleUIFixture::TearDown();
    }

    // The window as the program's start-up fits it: the 480 x 320 design without borders, the sprite
    // sheets and content scale the frame height picks.
    void ShowAtWindowSize(int width, int height, bool tablet = false) {
        resized = true;
        BundleUIFixture::ShowAtWindowSize(width, height, tablet);
    }
    void ShowAtWindow(const LiveOpsWindow& window) {
        ShowAtWindowSize(window.width, window.height, window.tablet);
    }

    // The player's feature blob as his login document carries it: feature id and record text.
    static void LoadFeatures(const std::vector<std::pair<std::string, std::string>>& records) {
        std::string value;
        for (const auto& [id, data] : records) {
            if (!value.empty()) value += ",";
            value += "{\"FeatureID\":\"" + id + "\",\"Data\":\"" + Escaped(data) + "\"}";
        }
        const std::string document =
            "{\"incfeature\":{\"" + std::to_string(kUser) + "\":{\"revision\":1,\"value\":[" + value + "]}}}";
        rapidjson::Document parsed;
        ASSERT_TRUE(cocos2d::JsonReader::parse(document, parsed)) << document;
        IncrementalFeatureManager::GetInstance()->LoadLocalFeature(parsed);
    }

    static std::string Escaped(const std::string& text) {
        std::string out;
        for (const char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out;
    }

    // The events document with n challenges of three drawings each, running until two days on.
    static void ServeEvent(int challenges, const std::string& icon = "spring.png") {
        std::string list;
        for (int id = 1; id <= challenges; ++id) {
            if (id > 1) list += ",";
            list += "{\"ID\":" + std::to_string(id) + ",\"name\":\"Part " + std::to_string(id) +
                    "\",\"drawings\":[{\"k\":\"k" + std::to_string(id) + "a\",\"c\":1},{\"k\":\"k" +
                    std::to_string(id) + "b\",\"c\":1},{\"k\":\"k" + std::to_string(id) + "c\",\"c\":1}]}";
        }
        const std::string document = "{\"ID\":7,\"challenges\":[" + list +
                                     "],\"words_completion\":5,\"rewards\":{\"draw\":2,\"challenges\":5},"
                                     "\"event\":{\"name\":\"Spring\",\"filename\":\"" +
                                     icon + "\"}}";
        rapidjson::Document parsed;
        ASSERT_TRUE(cocos2d::JsonReader::parse(document, parsed));
        KDEventsManager::ParseKDEventsJson(parsed);
        GameConstants::SetQuestEndTime(kNow + 2 * 86400);
    }

    // Every label text under the node, in drawing order.
    static std::vector<std::string> Texts(cocos2d::Node* node) {
        std::vector<std::string> texts;
        std::function<void(cocos2d::Node*)> walk = [&](cocos2d::Node* at) {
            if (auto* label = dynamic_cast<cocos2d::Label*>(at)) texts.push_back(label->getString());
            for (cocos2d::Node* child : at->getChildren()) walk(child);
        };
        walk(node);
        return texts;
    }
    static cocos2d::Label* LabelWithText(cocos2d::Node* node, const std::string& text) {
        cocos2d::Label* found = nullptr;
        std::function<void(cocos2d::Node*)> walk = [&](cocos2d::Node* at) {
            auto* label = dynamic_cast<cocos2d::Label*>(at);
            if (found == nullptr && label != nullptr && label->getString() == text) found = label;
            for (cocos2d::Node* child : at->getChildren()) walk(child);
        };
        walk(node);
        return found;
    }
    // The row of a list menu holding the text.
    static cocos2d::MenuItem* RowWithText(cocos2d::Menu* menu, const std::string& text) {
        for (cocos2d::Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<cocos2d::MenuItem*>(child);
            if (item != nullptr && LabelWithText(item, text) != nullptr) return item;
        }
        return nullptr;
    }
    // The row picture holding the text, for taps: the largest picture of the row the text lies in.
    static cocos2d::Node* RowPicture(cocos2d::Node* node, const std::string& text) {
        cocos2d::Label* label = LabelWithText(node, text);
        return label != nullptr ? RowPictureOf(label) : nullptr;
    }
    static cocos2d::Node* RowPictureOf(cocos2d::Node* inRow) {
        cocos2d::Node* item = inRow;
        while (item != nullptr && dynamic_cast<cocos2d::MenuItem*>(item) == nullptr) item = item->getParent();
        if (item == nullptr) return inRow->getParent();
        cocos2d::Node* largest = nullptr;
        float area = 0;
        for (cocos2d::Node* child : item->getChildren()) {
            const cocos2d::Size size = child->getBoundingBox().size;
            if (dynamic_cast<cocos2d::Sprite*>(child) == nullptr || size.width * size.height <= area)
                continue;
            area = size.width * size.height;
            largest = child;
        }
        return largest;
    }
    // A tap in the middle of a node, through the window's input.
    void TapNode(cocos2d::Node* node) {
        const cocos2d::Size size = node->getContentSize();
        const cocos2d::Vec2 world = node->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2));
        TapWorld(world);
    }
    void TapWorld(const cocos2d::Vec2& world) {
        const cocos2d::Rect viewport = glView()->getViewPortRect();
        intptr_t id = 1;
        float x = world.x * glView()->getScaleX() + viewport.origin.x;
        float y = (glView()->getDesignResolutionSize().height - world.y) * glView()->getScaleY() +
                  viewport.origin.y;
        glView()->handleTouchesBegin(1, &id, &x, &y);
        glView()->handleTouchesEnd(1, &id, &x, &y);
        stepFrame();
    }
    // The colour of the window pixel under a point of the node given as fractions of its size.
    const uint8_t* ColourUnder(const cctest::RgbaImage& frame, cocos2d::Node* node, float fx, float fy) {
        const cocos2d::Size size = node->getContentSize();
        const cocos2d::Vec2 at = node->convertToWorldSpace(cocos2d::Vec2(size.width * fx, size.height * fy));
        const cocos2d::Rect viewport = glView()->getViewPortRect();
        return pixel(frame, static_cast<int>(at.x * glView()->getScaleX() + viewport.origin.x),
                     static_cast<int>(at.y * glView()->getScaleY() + viewport.origin.y));
    }
    static bool Bluish(const uint8_t* p) { return p[2] > p[0] + 80 && p[2] > p[1]; }
    // The counts logged with the counter and phylum.
    static std::vector<XTracker::CountCall> Counts(const std::string& counter, const std::string& phylum) {
        std::vector<XTracker::CountCall> found;
        for (const XTracker::CountCall& call : XTracker::GetTracker()->GetLoggedCounts())
            if (call.counter == counter && call.phylum == phylum) found.push_back(call);
        return found;
    }

    bool resized = false;
};

}  // namespace liveopstest
