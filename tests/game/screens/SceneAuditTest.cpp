// The screen audit on small scenes made for it: a clean card with a builder row passes, and each kind
// of fault seeded into it is reported. The scene stands on the 960 x 640 window at the scale it picks,
// with the bundle's fonts and sheets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "Fonts.h"
#include "SceneAudit.h"
#include "game/ui/BundleUIFixture.h"
#include "ui/ScrollView.h"

using namespace cocos2d;

namespace {

class SeededScene : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        ShowAtWindowSize(960, 640);
        // A white card over the dark frame, and on it a row built as the popup builders build theirs:
        // a menu item of no size holding its picture and its text.
        card = solid(Color3B(255, 255, 255), Size(300, 200));
        card->setPosition(240, 160);
        scene()->addChild(card);
        cardText = text("Pick a word", 16);
        cardText->setPosition(150, 170);
        card->addChild(cardText);
        auto* menu = Menu::createWithArray({});
        menu->setPosition(Vec2::ZERO);
        scene()->addChild(menu, 1);
        row = MenuItem::create();
        row->setAnchorPoint(Vec2::ZERO);
        row->setEnabled(true);
        row->setPosition(100, 60);
        rowPicture = solid(Color3B(240, 240, 240), Size(280, 40));
        rowPicture->setAnchorPoint(Vec2::ZERO);
        row->addChild(rowPicture);
        rowText = text("Random opponent", 14);
        rowText->setAnchorPoint(Vec2(0, 0.5f));
        rowText->setPosition(20, 20);
        row->addChild(rowText);
        menu->addChild(row);
    }
    void TearDown() override {
        director()->setContentScaleFactor(1);
        BundleUIFixture::TearDown();
    }

    Sprite* solid(const Color3B& colour, const Size& size) {
        // Texture pixels at the content scale: the sprite is the size asked in points.
        const float scale = director()->getContentScaleFactor();
        const int w = static_cast<int>(size.width * scale), h = static_cast<int>(size.height * scale);
        std::vector<uint8_t> rgba;
        for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, 255});
        const std::string key = "solid" + std::to_string(colour.r) + "_" + std::to_string(w) + "x" + std::to_string(h);
        return Sprite::createWithTexture(texture(key, w, h, rgba));
    }
    static Label* text(const std::string& words, float size) {
        Label* label = Label::createWithTTF(words, Fonts::GOTHAMNARROW_BOLD, size);
        label->setTextColor(Color4B(30, 30, 30, 255));
        return label;
    }

    screenaudit::Window Window() const {
        screenaudit::Window w;
        w.visible = glView()->getVisibleRect();
        w.scaleX = glView()->getScaleX();
        w.scaleY = glView()->getScaleY();
        w.viewport = glView()->getViewPortRect().origin;
        w.frameWidth = 960;
        w.frameHeight = 640;
        return w;
    }
    // The faults of the scene as the screen audit sees it: the frame, and the same moment without texts.
    std::vector<std::string> Faults() {
        stepFrame();
        const cctest::RgbaImage frame = readFrame();
        const std::vector<Node*> hidden = screenaudit::hideLabels(scene());
        stepFrame(0);
        const cctest::RgbaImage bare = readFrame();
        for (Node* label : hidden) label->setVisible(true);
        return screenaudit::audit(scene(), Window(), frame, bare, {});
    }

    // A list on the card scrolled to its end, its first text near the top of its view and cut there by a
    // title bar drawn over the list: the player scrolls it out from under the bar.
    Label* textScrolledUnderABar(const Color4B& colour) {
        auto* list = ui::ScrollView::create();
        list->setDirection(ui::ScrollView::Direction::VERTICAL);
        list->setContentSize(Size(280, 80));
        list->setInnerContainerSize(Size(280, 160));
        list->setPosition(Vec2(100, 110));
        scene()->addChild(list, 1);
        Label* label = text("Win 2 bombs!", 14);
        label->setTextColor(colour);
        label->setPosition(140, 70);
        list->addChild(label);
        list->jumpToBottom();
        Sprite* bar = solid(Color3B(20, 60, 120), Size(480, 20));
        bar->setPosition(240, 110 + 70 + 12);
        scene()->addChild(bar, 2);
        return label;
    }

    Sprite* card = nullptr;
    Label* cardText = nullptr;
    MenuItem* row = nullptr;
    Sprite* rowPicture = nullptr;
    Label* rowText = nullptr;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

TEST_F(SeededScene, ACleanScenePasses) {
    const std::vector<std::string> faults = Faults();
    EXPECT_TRUE(faults.empty()) << joined(faults);
    // The row is a control, measured by its picture.
    const std::vector<screenaudit::Control> controls = screenaudit::controlsUnder(scene(), Window());
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_NEAR(controls[0].rect.size.width, 280, 1);
    EXPECT_NEAR(controls[0].rect.size.height, 40, 1);
}

// Scenes the audit must take as they are: what they add is drawn as the player should see it.
class CleanScenes;

struct CleanScene {
    const char* name;
    void (CleanScenes::*make)();
};

class CleanScenes : public SeededScene, public ::testing::WithParamInterface<CleanScene> {
public:
    // A grey subtitle tucked under a dark title: the title's box reaches over the subtitle's capitals,
    // the letters of both whole.
    void SubtitleUnderItsTitle() {
        Label* subtitle = text("Special event", 10);
        subtitle->setTextColor(Color4B(130, 130, 130, 255));
        subtitle->setPosition(150, cardText->getBoundingBox().getMinY() + 1);
        card->addChild(subtitle);
    }
    // A shadow too faint on the white card to count as ink: the letters alone are measured.
    void FaintShadow() { cardText->enableShadow(Color4B(0, 0, 0, 25), Size(0, -6), 0); }
    // A dark text cut by the title bar it scrolls out from under: read on the card where it shows, not on
    // the bar.
    void DarkTextScrolledUnderTheTitleBar() { textScrolledUnderABar(Color4B(30, 30, 30, 255)); }
};

TEST_P(CleanScenes, Pass) {
    (this->*GetParam().make)();
    const std::vector<std::string> faults = Faults();
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

const CleanScene kCleanScenes[] = {
    {"SubtitleUnderItsTitle", &CleanScenes::SubtitleUnderItsTitle},
    {"FaintShadow", &CleanScenes::FaintShadow},
    {"DarkTextScrolledUnderTheTitleBar", &CleanScenes::DarkTextScrolledUnderTheTitleBar},
};

INSTANTIATE_TEST_SUITE_P(Scenes, CleanScenes, ::testing::ValuesIn(kCleanScenes),
                         [](const ::testing::TestParamInfo<CleanScene>& info) { return std::string(info.param.name); });

class SeededFaults;

struct SeededFault {
    const char* name;
    void (SeededFaults::*seed)();
    const char* reported;
};

class SeededFaults : public SeededScene, public ::testing::WithParamInterface<SeededFault> {
public:
    // A picture over the builder row's middle: a tap there never reaches the row.
    void HideRow() {
        Sprite* over = solid(Color3B(200, 40, 40), Size(60, 30));
        over->setPosition(240, 80);
        scene()->addChild(over, 2);
    }
    // A star over half of the card's text.
    void CoverText() {
        Sprite* star = solid(Color3B(250, 200, 0), Size(50, 30));
        star->setPosition(cardText->getPositionX() - 30, cardText->getPositionY());
        card->addChild(star);
    }
    void TextOutOfRow() { rowText->setString("Random opponent with a very long name that runs on and on"); }
    // A text made while the director still had the scale of another window: its letters come out at
    // that scale's size.
    void HalfSizeText() {
        cardText->removeFromParent();
        director()->setContentScaleFactor(1);
        cardText = text("Pick a word", 16);
        director()->setContentScaleFactor(2);
        cardText->setPosition(150, 170);
        card->addChild(cardText);
    }
    void Placeholder() { cardText->setString("Coins earned: {{score3}}"); }
    void RowPastTheEdge() { row->setPositionX(300); }
    // A player's picture with the name line above it left blank.
    void EmptyName() {
        auto* player = Node::create();
        player->setPosition(40, 100);
        Label* name = text("", 12);
        name->setPosition(0, 30);
        player->addChild(name);
        player->addChild(solid(Color3B(90, 120, 160), Size(40, 40)));
        card->addChild(player);
    }
    // A light grey text on the white card, cut by the title bar: the part in view is still hard to read.
    void FaintTextScrolledUnderTheTitleBar() { textScrolledUnderABar(Color4B(200, 200, 200, 255)); }
};

TEST_P(SeededFaults, AreReported) {
    (this->*GetParam().seed)();
    const std::vector<std::string> faults = Faults();
    const bool told = std::any_of(faults.begin(), faults.end(), [](const std::string& fault) {
        return fault.find(GetParam().reported) != std::string::npos;
    });
    EXPECT_TRUE(told) << "no fault tells \"" << GetParam().reported << "\":" << joined(faults);
}

const SeededFault kSeededFaults[] = {
    {"HiddenRow", &SeededFaults::HideRow, "row \"Random opponent\" at (100, 60, 280 x 40) is hidden under"},
    {"LabelUnderASprite", &SeededFaults::CoverText, "label \"Pick a word\" is covered by the picture"},
    {"TextOutOfItsRow", &SeededFaults::TextOutOfRow, "runs out of its row"},
    {"HalfSizeText", &SeededFaults::HalfSizeText, "label \"Pick a word\" is drawn"},
    {"Placeholder", &SeededFaults::Placeholder, "label \"Coins earned: {{score3}}\" has a value missing"},
    {"ControlPastTheEdge", &SeededFaults::RowPastTheEdge, "row \"Random opponent\" at (300, 60, 280 x 40) lies outside"},
    {"EmptyName", &SeededFaults::EmptyName, "an empty text"},
    {"FaintTextScrolledUnderTheTitleBar", &SeededFaults::FaintTextScrolledUnderTheTitleBar,
     "label \"Win 2 bombs!\" has contrast"},
};

INSTANTIATE_TEST_SUITE_P(Scenes, SeededFaults, ::testing::ValuesIn(kSeededFaults),
                         [](const ::testing::TestParamInfo<SeededFault>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
