#pragma once

// Art of known sizes and plain colours under the drawing panels' frame names, and fonts by file. The
// panel and overlay tests draw with the bundle's own sheets and fonts; the board fixture still lays
// this art over the bundle's for the tests that read its plain colours back.

#include <memory>
#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "Fonts.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "support/TestFonts.h"

namespace panelstest {

// Art of known sizes and plain colours for the panels and their popups, found through the folder.
inline std::unique_ptr<cctest::SearchPathScope> writeArt(cctest::TempFolder& folder) {
    static const std::vector<cctest::PlainFrame> kFrames = {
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
    // Plain colours in place of the patterns, so that a tint reads back exactly.
    const cctest::SpriteSheet sheet = cctest::makePlainSpriteSheet(kFrames, 512, false);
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

}  // namespace panelstest
