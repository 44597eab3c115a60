#include "platform/linux/TextFieldView.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/PoolManager.h"
#include "platform/linux/GLSurfaceView.h"
#include "support/EngineGLTest.h"
#include "support/InjectedInput.h"
#include "support/TestFonts.h"

using namespace cocos2d;

namespace {

// The box of every field here, in the 480 x 320 frame (one point a pixel, y up).
const Rect kBox(100, 100, 200, 100);

// 20,000 characters: "#row 00000\nrow 00001\n...\nrow 01999", numbered rows each on its own line.
std::string numberedRows() {
    constexpr int count = 2000;
    std::string text = "#";
    for (int row = 0; row < count; ++row) {
        char line[16];
        snprintf(line, sizeof line, "row %05d", row);
        if (row > 0) text += '\n';
        text += line;
    }
    return text;
}

// Multi-line fields over a running scene, typed into through the window's text events.
class TextFieldViewTest : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        director()->setProjection(Director::Projection::_2D);
        _scene = Scene::create();
        director()->runWithScene(_scene);
        stepFrame();
    }
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        cctest::EngineGLTest::TearDown();
    }

    // A shown field over the box, holding the text.
    TextFieldView* placed(const std::string& text,
                          TextFieldView::Kind kind = TextFieldView::Kind::MULTI_LINE) {
        TextFieldView* field = TextFieldView::create(kind, Rect(0, 0, kBox.size.width, kBox.size.height));
        field->setFont(TextFieldView::Font{cctest::kDejaVuSans, 16});
        field->setText(text);
        field->setPosition(kBox.origin);
        field->setHidden(false);
        _scene->addChild(field);
        return field;
    }

    // The frame with only a field holding this text, set at once.
    cctest::RgbaImage frameOf(const std::string& text,
                              TextFieldView::Kind kind = TextFieldView::Kind::MULTI_LINE) {
        TextFieldView* field = placed(text, kind);
        stepFrame();
        cctest::RgbaImage frame = readFrame();
        field->removeFromParent();
        return frame;
    }

    // The field being edited shows what a field holding these lines shows.
    void expectShows(TextFieldView* field, const std::string& lines, const char* what) {
        const cctest::RgbaImage actual = readFrame();
        field->setVisible(false);
        const cctest::RgbaImage expected = frameOf(lines);
        field->setVisible(true);
        EXPECT_TRUE(cctest::imagesMatch(expected, actual, 0)) << what;
    }

    // A field holding the text that takes the keyboard.
    TextFieldView* editing(const std::string& text) {
        TextFieldView* field = placed(text);
        surface()->addSubview(field);
        EXPECT_TRUE(field->becomeFirstResponder());
        return field;
    }
    void type(const std::string& text) {
        cctest::InjectedInput(gl()).text(text);
        stepFrame();
    }
    void backspace() {
        cctest::InjectedInput(gl()).key(GLKey::Backspace);
        stepFrame();
    }

    // Lit pixels of the frame inside the box and outside it.
    static int litInside(const cctest::RgbaImage& frame, bool inside) {
        int lit = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const bool in = kBox.containsPoint(Vec2(x + 0.5f, frame.height - 1 - y + 0.5f));
                if (in == inside && frame.at(x, y)[0] > 0) ++lit;
            }
        }
        return lit;
    }

private:
    Scene* _scene = nullptr;
};

// The box (90 points inside its insets) holds four lines of 16-point text: a long text shows its last
// four, as the view scrolls to keep the caret at its end in sight, and nothing spills out of the box.
// As on the phone, the back key first puts away the keyboard of the field being edited, and only the
// next one reaches the screen.
TEST_F(TextFieldViewTest, TheBackKeyEndsTheEditingBeforeAnyScreenHearsIt) {
    int backKeys = 0;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&backKeys](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) ++backKeys;
    };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    TextFieldView* field = editing("note");
    ASSERT_TRUE(surface()->isKeyboardShown());

    cctest::InjectedInput(gl()).key(GLKey::Escape);
    stepFrame();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(surface()->isKeyboardShown());
    EXPECT_EQ(backKeys, 0);

    cctest::InjectedInput(gl()).key(GLKey::Escape);
    stepFrame();
    EXPECT_EQ(backKeys, 1);
    director()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(TextFieldViewTest, ALongTextShowsItsLastLinesInsideTheBox) {
    const std::string text = numberedRows();
    ASSERT_EQ(text.size(), 20000u);
    const cctest::RgbaImage frame = frameOf(text);
    EXPECT_GT(litInside(frame, true), 400);
    EXPECT_EQ(litInside(frame, false), 0);
    EXPECT_TRUE(cctest::imagesMatch(frameOf(text.substr(text.size() - 39)), frame, 0));
}

// Keys at the end of a 20,000-character text: the lines shown are those of the edited text.
TEST_F(TextFieldViewTest, KeysAtTheEndOfALongTextChangeItsLastLines) {
    std::string text = numberedRows();
    const auto lastLines = [&text](int count) {
        size_t start = text.size();
        for (int found = 0; found < count && start > 0;) {
            if (text[--start] == '\n') ++found;
        }
        return text.substr(start + 1);
    };
    const cctest::RgbaImage before = frameOf(lastLines(4));
    TextFieldView* field = editing(text);
    type("x");
    text += "x";
    expectShows(field, lastLines(4), "typed x");
    backspace();
    text.pop_back();
    EXPECT_TRUE(cctest::imagesMatch(before, readFrame(), 0)) << "x taken back";
    type("\n");
    text += "\n";
    expectShows(field, lastLines(4), "a new line");
    backspace();
    text.pop_back();
    EXPECT_TRUE(cctest::imagesMatch(before, readFrame(), 0)) << "line break taken back";
    // A word too long for the box is cut into five lines that fit; the last four show, as they do
    // when the word is the whole text.
    const std::string word(60, 'w');
    type(" " + word);
    EXPECT_EQ(litInside(readFrame(), false), 0);
    expectShows(field, word, "a long word");
    for (size_t i = 0; i <= word.size(); ++i) backspace();
    EXPECT_TRUE(cctest::imagesMatch(before, readFrame(), 0)) << "long word taken back";
}

// A one-line field shows as much of the end of its line as fits between its insets: the last letter
// at the right inset, the first shown just inside the left one, nothing outside the box.
TEST_F(TextFieldViewTest, ALongLineFillsItsOneLineFieldWithItsEnd) {
    std::string text(20000, 'a');
    text.back() = 'W';
    const cctest::RgbaImage frame = frameOf(text, TextFieldView::Kind::SINGLE_LINE);
    EXPECT_EQ(litInside(frame, false), 0);
    // Spaces at the end are not drawn and take no room.
    EXPECT_TRUE(cctest::imagesMatch(
        frame, frameOf(text + std::string(400, ' '), TextFieldView::Kind::SINGLE_LINE), 0));
    int left = frame.width;
    int right = -1;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (frame.at(x, y)[0] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // An "a" is 10 pixels wide at 16 points, a "W" 16.
    EXPECT_GE(left, 105);
    EXPECT_LE(left, 105 + 10);
    EXPECT_LE(right, 295);
    EXPECT_GE(right, 295 - 10);
}

}  // namespace
