/*
 * Builds small white images and a sprite sheet in a temporary folder and starts each test with
 * icon sizes of zero. A test adds rows to a popup, calls show() to build and attach the menu, then
 * taps row centres found through Probe. Taps come back into RecordingCallback when it is the
 * popup's callback, and sounds reach a list through a hook. Icon sizes, sound hook and frame cache
 * are shared by the whole process, so TearDown restores or clears them.
 */
#pragma once

// Popups in a running 480 x 320 scene: their images as files and frames of known sizes in a folder of
// the test, every played sound and every reported tap written down. Touches go through the GL view.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "SoundManager.h"
#include "engine/ui/UIFixture.h"
#include "game/FreshGameState.h"
#include "game/ui/IMenuCallback.h"
#include "game/ui/Popup.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "support/TestFonts.h"

namespace popuptest {

struct Report {
    int tag;
    int action;
    bool operator==(const Report& other) const { return tag == other.tag && action == other.action; }
};

// GoogleTest prints a failed comparison through this operator, so a report reads as (3, 1002)
// rather than as raw bytes.
inline std::ostream& operator<<(std::ostream& out, const Report& r) {
    return out << "(" << r.tag << ", " << r.action << ")";
}

class RecordingCallback : public IMenuCallback {
public:
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch*, cocos2d::Event*) override {
        reports.push_back({tag, static_cast<int>(action)});
        // Runs after the report is stored, so a hook that looks at the list already finds the new
        // entry.
        if (onReport) onReport();
    }
    std::vector<Report> reports;
    std::function<void()> onReport;
};

// The rows of a builder, for looking at what it made.
template <class Base>
class Probe : public Base {
public:
    using Base::Base;
    cocos2d::Sprite* rowSprite(ssize_t i) const { return this->m_rowSprites.at(i); }
    cocos2d::MenuItem* rowItem(ssize_t i) const { return this->m_rowItems.at(i); }
    ssize_t rowCount() const { return this->m_rowItems.size(); }
    // The centre of a row in window points.
    cocos2d::Vec2 rowCentre(ssize_t i) const {
        // The item's position is in menu space and is taken as the row's lower left corner, so
        // half the sprite's scaled size is added. A corner at (12, 234) and a 456 x 32 sprite give
        // (240, 250). This holds as long as the menu itself is not scaled.
        const cocos2d::Vec2 origin = this->m_menu->convertToWorldSpace(rowItem(i)->getPosition());
        const cocos2d::Size size = rowSprite(i)->getBoundingBox().size;
        return origin + cocos2d::Vec2(size.width / 2, size.height / 2);
    }
};

using ProbePopup = Probe<Popup>;

class PopupFixture : public UIFixture {
public:
    static _textProperties style(int size = 12) {
        return _textProperties(cctest::kDejaVuSans, size, cocos2d::Color3B(10, 20, 30));
    }

protected:
    void SetUp() override {
        UIFixture::SetUp();
        DisplaySettings::init();
        // Saved after init() has run, so TearDown restores what the settings held at that point.
        _savedIconWidth = DisplaySettings::GlobalIconWidth;
        _savedIconHeight = DisplaySettings::GlobalIconHeight;
        DisplaySettings::GlobalIconWidth = 0;
        DisplaySettings::GlobalIconHeight = 0;
        // The hook captures this fixture, so it must be cleared before the fixture is destroyed.
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
        writeFile("row.png", 64, 32);
        writeFile("MenuItem.png", 64, 32);
        writeFile("left_stretcher.png", 8, 8);
        writeFile("36x96_blue.png", 17, 45);
        writeFile("36x96_blue_left.png", 17, 45);
        writeFile("36x96_blue_right.png", 17, 45);
        writeFile("edge_narrow.png", 4, 45);
        writeFile("bot_left_corner.png", 8, 8);
        writeFile("bot_rectangle.png", 8, 8);
        writeFile("left_rounded_edge.png", 8, 30);
        const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(
            {frame("main_shadow_stretcher.png", 8, 8), frame("main_shadow_corner.png", 6, 6),
             frame("bg_round_white.png", 24, 24), frame("edit_box_sprite.png", 40, 24),
             frame("option.png", 20, 20), frame("check.png", 16, 16), frame("toggle_on.png", 12, 12),
             frame("toggle_off.png", 12, 12), frame("no_but_bg.png", 100, 30),
             frame("yes_but_bg.png", 100, 30), frame("tall_icon.png", 20, 200),
             frame("small_icon.png", 10, 10), frame("button_icon_addgame.png", 30, 30)},
            512);
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            cctest::writeSpriteSheet(_folder, "popup_sheet", sheet, 1));
        _paths = std::make_unique<cctest::SearchPathScope>(_folder.path());
    }
    void TearDown() override {
        SoundManager::SetPlayHook(nullptr);
        DisplaySettings::GlobalIconWidth = _savedIconWidth;
        DisplaySettings::GlobalIconHeight = _savedIconHeight;
        cocos2d::SpriteFrameCache::destroyInstance();
        UIFixture::TearDown();
        // The search path is given up only after the base teardown. The folder object is a member
        // and lives on until the fixture is destroyed, so it outlasts the path.
        _paths.reset();
    }

    // Adds the builder's menu to the scene as an owner does.
    void show(Popup& popup) {
        // CreatePopup has to come before GetPopup, which hands over the menu, and the test adds
        // its rows before calling show().
        popup.CreatePopup();
        scene()->addChild(popup.GetPopup(), 1);
        stepFrame();
    }
    void tapAt(const cocos2d::Vec2& p) { tap(p.x, p.y); }

    static bool tinted(const cocos2d::Node* node) {
        return node->getColor() == cocos2d::Color3B(211, 211, 211);
    }

    RecordingCallback callback;
    std::vector<SoundTrack> sounds;
    cctest::TempFolder _folder;

private:
    void writeFile(const std::string& name, int width, int height) {
        _folder.write(name, cctest::encodePngBytes(cctest::solidImage(width, height, 255, 255, 255)));
    }
    static cctest::SheetFrame frame(const std::string& name, int width, int height) {
        cctest::SheetFrame f;
        f.name = name;
        // Source size equals frame size, so the frame counts as untrimmed and a sprite made from
        // it has the size given here.
        f.width = f.sourceWidth = width;
        f.height = f.sourceHeight = height;
        return f;
    }

    std::unique_ptr<cctest::SearchPathScope> _paths;
    float _savedIconWidth = 0;
    float _savedIconHeight = 0;
};

}  // namespace popuptest
