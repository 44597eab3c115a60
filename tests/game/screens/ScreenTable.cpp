// The screen tables' shared audit: the findings still waiting for their mends, the golden pictures and
// the pictures and contact sheet of `make screens`.
#include "ScreenTable.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "2d/Label.h"
#include "2d/TransitionScene.h"

namespace gametest {
namespace {

// The size of `make run`, whose pictures make the contact sheet.
const WindowSize kSheetSize = {960, 640};
// Golden pictures are kept small: the frame shrunk to this width or less.
constexpr int kGoldenWidth = 240;
// Shrunk pictures average away the renderer's rounding; what remains is a change a person would see.
constexpr int kGoldenTolerance = 12;


// The pictures `make screens` asks for. Those of the sheet's size are listed in the order taken, for
// the contact sheet made once every table has run.
class PictureWriter {
public:
    explicit PictureWriter(const WindowSize& size) : _size(size) {
        if (const char* dir = std::getenv("CC_SCREENS_DIR")) _dir = dir;
    }
    void add(const std::string& name, const cctest::RgbaImage& frame) {
        if (_dir.empty()) return;
        std::filesystem::create_directories(_dir);
        const std::string file = name + "_" + SizeName(_size) + ".png";
        cctest::writePng(_dir + "/" + file, frame);
        if (_size.width == kSheetSize.width && _size.height == kSheetSize.height && !_size.tablet) {
            std::ofstream(_dir + "/sheet_order.txt", std::ios::app) << file << "\n";
        }
    }

private:
    WindowSize _size;
    std::string _dir;
};


// The pictures of the sheet's size side by side, three to a row, on white, in the order taken.
TEST(ScreensContactSheet, GathersThePicturesOfTheSheetSize) {
    const char* dir = std::getenv("CC_SCREENS_DIR");
    if (!dir) GTEST_SKIP() << "only for make screens";
    std::ifstream order(std::string(dir) + "/sheet_order.txt");
    std::vector<cctest::RgbaImage> pictures;
    for (std::string file; std::getline(order, file);) {
        cctest::RgbaImage image;
        ASSERT_TRUE(cctest::readPng(std::string(dir) + "/" + file, image)) << file;
        pictures.push_back(screenaudit::shrink(image, 320));
    }
    ASSERT_FALSE(pictures.empty()) << "no pictures of the sheet's size were taken";
    constexpr int kColumns = 3;
    constexpr int kGap = 8;
    const int w = pictures.front().width, h = pictures.front().height;
    const int rows = static_cast<int>((pictures.size() + kColumns - 1) / kColumns);
    cctest::RgbaImage sheet;
    sheet.width = kColumns * w + (kColumns + 1) * kGap;
    sheet.height = rows * h + (rows + 1) * kGap;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 255);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int left = kGap + static_cast<int>(i % kColumns) * (w + kGap);
        const int top = kGap + static_cast<int>(i / kColumns) * (h + kGap);
        for (int y = 0; y < std::min(h, pictures[i].height); ++y) {
            std::copy_n(pictures[i].at(0, y), static_cast<size_t>(std::min(w, pictures[i].width)) * 4,
                        sheet.pixels.data() + (static_cast<size_t>(top + y) * sheet.width + left) * 4);
        }
    }
    ASSERT_TRUE(cctest::writePng(std::string(dir) + "/contact_sheet.png", sheet));
}

// Faults the audit finds on the launched game whose screens wait for their mend: the row, the window

// ("" for every window) and the start of the fault. An entry goes once its screen is mended.
struct KnownFinding {
    const char* row;
    const char* window;
    const char* fault;
};

const KnownFinding kKnownFindings[] = {
    // The coin and bomb shops: the shop menus fix the prices' white and the coin shop's subtitle
    // (244, 244, 244); what they stand on is the bundle's art ("button_green_large.png", green
    // 87, 209, 34; the orange card, 242, 107, 0), which every green button and orange card of the game
    // shares (1.99:1 and 2.78:1).
    {"coin_shop", "", "USD\" has contrast"},
    {"coin_shop", "", "label \"Use coins for bombs, colours and new words.\" has contrast"},
    {"coin_shop_long_names", "", "USD\" has contrast"},
    {"coin_shop_long_names", "", "label \"Use coins for bombs, colours and new words.\" has contrast"},
    {"bomb_shop", "", "label \"20\" has contrast"},
    {"bomb_shop", "", "label \"50\" has contrast"},
    // The turn-off-ads screen: the rewards not yet reached in the progress bar's `FadeGray` and the days
    // left in `ColorSolidGray` on the white panel "bg_rect_white.png", as the screen's and the bar's
    // layouts fix them (1.77:1 and 2.22:1).
    {"turn_off_ads", "", "label \"10\" has contrast"},
    {"turn_off_ads", "", "label \"Turn off ads\" has contrast"},
    {"turn_off_ads", "", "days left\" has contrast"},
    // The turn-off-ads screen's invite button: its layout fixes the white text; the blue is the art of
    // "bluebutton2.png", the game's common button (2.95:1 to 2.99:1).
    {"turn_off_ads", "", "label \"Invite\" has contrast"},
    // The badges screen: the tile fixes `ColorBlue` for the progress of a badge not begun; it stands on
    // the badge's own picture, downloaded art.
    {"badges", "", "has contrast 1.07 (text 0,141,207"},
    // The streak row's progress ("3/2") in `ColorDefaultGray` over the bar's `ColorBabyBlue` fill, as the
    // row's layout fixes them (2.56:1).
    {"streak_menu", "", "label \"3/2\" has contrast"},
    {"streak_menu_running", "", "label \"3/4\" has contrast"},
    // The account creation popup's field hints: the window's text field draws a placeholder in its own
    // grey (2.61:1 on the white field); the popup's layout fixes a lighter one still, (246, 246, 246).
    {"login_email_create", "", "label \"you@example.com\" has contrast"},
    {"login_email_create", "", "label \"Pick a name\" has contrast"},
};

bool known(const std::string& row, const WindowSize& window, const std::string& fault) {
    return std::any_of(std::begin(kKnownFindings), std::end(kKnownFindings), [&](const KnownFinding& k) {
        return *k.fault != 0 && row == k.row && (*k.window == 0 || SizeName(window) == k.window) &&
               fault.find(k.fault) != std::string::npos;
    });
}

std::vector<std::string> unknownFaults(const std::string& row, const WindowSize& window,
                                       const std::vector<std::string>& faults) {
    std::vector<std::string> out;
    for (const std::string& fault : faults) {
        if (!known(row, window, fault)) out.push_back(fault);
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

}  // namespace

void ScreenAuditTest::AuditScreen(const std::string& name, cocos2d::Node* root) {
    cctest::RgbaImage frame;
    const std::vector<std::string> faults = unknownFaults(name, GetParam(), Audit(root, &frame));
    EXPECT_TRUE(faults.empty()) << name << " at " << SizeName(GetParam()) << ":" << joined(faults);
    EXPECT_TRUE(cctest::matchesGoldenImage(screenaudit::shrink(frame, kGoldenWidth),
                                           "screen_" + name + "_" + SizeName(GetParam()), kGoldenTolerance));
    PictureWriter(GetParam()).add(name, frame);
    AuditListEnds(name, root);
}

std::vector<cocos2d::ui::ScrollView*> ScreenAuditTest::ScrollingLists(cocos2d::Node* node) {
    std::vector<cocos2d::ui::ScrollView*> lists;
    if (!node->isVisible()) return lists;
    if (auto* list = dynamic_cast<cocos2d::ui::ScrollView*>(node)) {
        const cocos2d::Size view = list->getContentSize();
        const cocos2d::Size inner = list->getInnerContainerSize();
        const bool down = list->getDirection() != cocos2d::ui::ScrollView::Direction::HORIZONTAL;
        const bool across = list->getDirection() != cocos2d::ui::ScrollView::Direction::VERTICAL;
        if ((down && inner.height > view.height + 1) || (across && inner.width > view.width + 1))
            lists.push_back(list);
    }
    for (cocos2d::Node* child : node->getChildren()) {
        for (cocos2d::ui::ScrollView* inner : ScrollingLists(child)) lists.push_back(inner);
    }
    return lists;
}

// A list shows only its start when a screen opens: each list that scrolls is scrolled to its end and
// the screen audited there too, then put back where it stood for the row's own checks.
void ScreenAuditTest::AuditListEnds(const std::string& name, cocos2d::Node* root) {
    cocos2d::Node* scene = root ? root : director()->getRunningScene();
    if (auto* transition = dynamic_cast<cocos2d::TransitionScene*>(scene)) scene = ShownSceneOf(transition);
    const std::vector<cocos2d::ui::ScrollView*> lists = ScrollingLists(scene);
    for (cocos2d::ui::ScrollView* list : lists) {
        list->retain();
        const cocos2d::Vec2 start = list->getInnerContainerPosition();
        switch (list->getDirection()) {
            case cocos2d::ui::ScrollView::Direction::HORIZONTAL: list->jumpToRight(); break;
            case cocos2d::ui::ScrollView::Direction::BOTH: list->jumpToBottomRight(); break;
            default: list->jumpToBottom(); break;
        }
        // A jump moves nothing afterwards: two frames draw the rows that came into view.
        const std::vector<std::string> faults = unknownFaults(name, GetParam(), Audit(root, nullptr, 2));
        EXPECT_TRUE(faults.empty()) << name << " at " << SizeName(GetParam()) << ", "
                                    << screenaudit::describe(list) << " at its end:" << joined(faults);
        list->setInnerContainerPosition(start);
        list->release();
        stepFrame();
    }
}

std::string sizeTestName(const ::testing::TestParamInfo<WindowSize>& info) {
    return "Window" + SizeName(info.param);
}

cocos2d::Label* ScreenAuditTest::LabelWithText(cocos2d::Node* node, const std::string& text) {
    if (!node->isVisible()) return nullptr;
    if (auto* label = dynamic_cast<cocos2d::Label*>(node); label && label->getString() == text) return label;
    for (cocos2d::Node* child : node->getChildren()) {
        if (cocos2d::Label* found = LabelWithText(child, text)) return found;
    }
    return nullptr;
}

cocos2d::Rect ScreenAuditTest::DrawnBox(const cocos2d::Node* node) {
    cocos2d::Rect box;
    if (!node->isVisible()) return box;
    const cocos2d::Size s = node->getContentSize();
    if (node->getChildrenCount() == 0 && s.width > 0 && s.height > 0) {
        box = cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                node->getNodeToWorldAffineTransform());
    }
    for (const cocos2d::Node* child : node->getChildren()) {
        const cocos2d::Rect inner = DrawnBox(child);
        if (inner.size.width <= 0) continue;
        if (box.size.width <= 0) {
            box = inner;
            continue;
        }
        const float x0 = std::min(box.getMinX(), inner.getMinX());
        const float y0 = std::min(box.getMinY(), inner.getMinY());
        box = cocos2d::Rect(x0, y0, std::max(box.getMaxX(), inner.getMaxX()) - x0,
                            std::max(box.getMaxY(), inner.getMaxY()) - y0);
    }
    return box;
}

}  // namespace gametest
