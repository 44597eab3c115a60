#include "ui/EditBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "UIFixture.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/TextFieldView.h"
#include "support/InjectedInput.h"
#include "platform/linux/EditBoxImplLinux.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
using cocos2d::ui::EditBox;
using cocos2d::ui::EditBoxImplLinux;

namespace {

// Writes down every report of its boxes, with the text the box held at that moment.
class RecordingDelegate : public ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox* box) override { note("begin", box); }
    void editBoxEditingDidEnd(EditBox* box) override { note("end", box); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        log.push_back(name(box) + "changed:" + text);
    }
    void editBoxReturn(EditBox* box) override { note("return", box); }

    std::vector<std::string> log;
    EditBox* named = nullptr;  // this box's reports carry "B:"

private:
    std::string name(EditBox* box) const { return box == named ? "B:" : ""; }
    void note(const char* what, EditBox* box) { log.push_back(name(box) + what + ":" + box->getText()); }
};

// Edit boxes in a running scene of the 480 x 320 frame; touches and text come through the window's
// events, delivered by the next frame. The keyboard of this frame is 162 points high.
class EditBoxTest : public UIFixture {
protected:
    EditBox* placed(float x, float y, float width = 200, float height = 40) {
        EditBox* box = EditBox::create(Size(width, height), ui::Scale9Sprite::create());
        box->setAnchorPoint(Vec2::ZERO);
        box->setPosition(Vec2(x, y));
        box->setDelegate(&delegate);
        // A box's field starts multi-line, where return inserts a line break; these edit one line.
        box->setInputMode(EditBox::InputMode::SINGLE_LINE);
        scene()->addChild(box);
        stepFrame();
        return box;
    }
    static EditBoxImplLinux* impl(EditBox* box) { return static_cast<EditBoxImplLinux*>(box->getImpl()); }
    static TextFieldView* field(EditBox* box) { return impl(box)->getTextInput(); }
    static Label* textLabel(EditBox* box) { return impl(box)->getTextLabel(); }
    static Label* placeholderLabel(EditBox* box) { return impl(box)->getPlaceholderLabel(); }

    // A tap on the box, then a frame for the keyboard to come up.
    void startEditing(EditBox* box) {
        input().tap(box->getPositionX() + 10, box->getPositionY() + 10);
        stepFrame();
    }
    void type(const std::string& text) {
        input().text(text);
        stepFrame();
    }

    RecordingDelegate delegate;
    // Made on use: the shared context is there only once the test has been set up.
    cctest::InjectedInput input() { return cctest::InjectedInput(gl()); }
};

TEST_F(EditBoxTest, ANewBoxShowsTheGreyPlaceholderAndNoField) {
    EditBox* box = placed(100, 200);
    box->setPlaceHolder("Name");
    EXPECT_STREQ(box->getText(), "");
    EXPECT_TRUE(placeholderLabel(box)->isVisible());
    EXPECT_EQ(placeholderLabel(box)->getString(), "Name");
    EXPECT_EQ(placeholderLabel(box)->getColor(), Color3B::GRAY);
    EXPECT_FALSE(textLabel(box)->isVisible());
    EXPECT_TRUE(field(box)->isHidden());
    EXPECT_EQ(field(box)->getSuperview(), nullptr);
    EXPECT_FALSE(surface()->isKeyboardShown());

    box->setText("abc");
    EXPECT_STREQ(box->getText(), "abc");
    EXPECT_TRUE(textLabel(box)->isVisible());
    EXPECT_FALSE(placeholderLabel(box)->isVisible());
    box->setText("");
    EXPECT_FALSE(textLabel(box)->isVisible());
    EXPECT_TRUE(placeholderLabel(box)->isVisible());
    box->setText(nullptr);
    box->setPlaceHolder(nullptr);
    EXPECT_STREQ(box->getText(), "");
    EXPECT_EQ(placeholderLabel(box)->getString(), "Name");
}

TEST_F(EditBoxTest, APasswordIsShownAsOneDotPerByte) {
    EditBox* box = placed(100, 200);
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    box->setText("abc");
    EXPECT_EQ(textLabel(box)->getString(), "\u25CF\u25CF\u25CF");
    box->setText("\xC3\xA9");  // one letter of two bytes
    EXPECT_EQ(textLabel(box)->getString(), "\u25CF\u25CF");
    EXPECT_STREQ(box->getText(), "\xC3\xA9");
}

// Every label string under the node, its own and its descendants'.
void collectLabelStrings(Node* node, std::vector<std::string>* strings) {
    if (auto* label = dynamic_cast<Label*>(node)) strings->push_back(label->getString());
    for (Node* child : node->getChildren()) collectLabelStrings(child, strings);
}

bool anyLabelShows(Node* root, const std::string& text) {
    std::vector<std::string> strings;
    collectLabelStrings(root, &strings);
    for (const std::string& string : strings) {
        if (string.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST_F(EditBoxTest, AHiddenTextIsNeverDrawnInClearWhateverTheOrderOfTheSettings) {
    EditBox* box = placed(100, 200);
    // The text can be there before the box is told it is a password.
    box->setText("hunter");
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    EXPECT_FALSE(anyLabelShows(scene(), "hunter"));
    EXPECT_EQ(textLabel(box)->getString(), "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");

    startEditing(box);
    type("2");
    EXPECT_FALSE(anyLabelShows(scene(), "hunter"));
    EXPECT_FALSE(anyLabelShows(scene(), "2"));
    input().composition("x");
    stepFrame();
    EXPECT_FALSE(anyLabelShows(scene(), "x"));
    type("x");
    input().key(GLKey::Return);
    stepFrame();
    EXPECT_STREQ(box->getText(), "hunter2x");
    EXPECT_FALSE(anyLabelShows(scene(), "hunter"));
}

TEST_F(EditBoxTest, ALongTextWrapsInsideTheBoxAndAShortOneKeepsItsSize) {
    EditBox* box = placed(100, 200, 60, 30);
    box->setText("ab");
    EXPECT_LT(textLabel(box)->getContentSize().width, 60);
    box->setText("a text far too long for sixty points");
    EXPECT_EQ(textLabel(box)->getDimensions(), Size(60, 30));
}

TEST_F(EditBoxTest, HidingTheBoxHidesBothLabelsAndShowingBringsBackOne) {
    EditBox* box = placed(100, 200);
    box->setText("abc");
    box->setVisible(false);
    EXPECT_FALSE(textLabel(box)->isVisible());
    EXPECT_FALSE(placeholderLabel(box)->isVisible());
    box->setVisible(true);
    EXPECT_TRUE(textLabel(box)->isVisible());
    EXPECT_FALSE(placeholderLabel(box)->isVisible());
}

TEST_F(EditBoxTest, ATapOpensTheFieldOverTheBoxAndTypingIsReported) {
    EditBox* box = placed(100, 200);
    box->setText("x");
    startEditing(box);
    EXPECT_TRUE(box->getImpl()->isEditing());
    EXPECT_FALSE(field(box)->isHidden());
    EXPECT_TRUE(field(box)->isFirstResponder());
    EXPECT_FALSE(textLabel(box)->isVisible());
    EXPECT_FALSE(placeholderLabel(box)->isVisible());
    EXPECT_TRUE(surface()->isKeyboardShown());
    // The field lies over the box: view points, origin top left.
    EXPECT_TRUE(field(box)->getFrame().equals(Rect(100, 80, 200, 40)));

    type("y");
    input().key(GLKey::Backspace);
    input().key(GLKey::Backspace);
    stepFrame();
    type("ok");
    const std::vector<std::string> expected = {"begin:x", "changed:xy", "changed:x", "changed:", "changed:ok"};
    EXPECT_EQ(delegate.log, expected);
    EXPECT_STREQ(box->getText(), "ok");
}

// Every way an edit ends reports the end and then the return, with the final text stored.
struct EndingCase {
    const char* name;
    void (*end)(EditBox* box, cctest::InjectedInput& input);
};

class EditBoxEndingTest : public EditBoxTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EditBoxEndingTest, ReportsBeginChangesEndAndReturnInOrder) {
    EditBox* box = placed(100, 200);
    box->retain();  // still inspected after it left the scene
    startEditing(box);
    type("h");
    type("i");
    cctest::InjectedInput window = input();
    GetParam().end(box, window);
    stepFrame();
    const std::vector<std::string> expected = {"begin:", "changed:h", "changed:hi", "end:hi", "return:hi"};
    EXPECT_EQ(delegate.log, expected);
    EXPECT_FALSE(box->getImpl()->isEditing());
    EXPECT_TRUE(field(box)->isHidden());
    EXPECT_TRUE(textLabel(box)->isVisible());
    EXPECT_EQ(textLabel(box)->getString(), "hi");
    EXPECT_FALSE(surface()->isKeyboardShown());
    EXPECT_FALSE(gl().isTextInputActive());
    box->release();
}

const EndingCase kEndings[] = {
    {"ReturnKey",
     [](EditBox*, cctest::InjectedInput& input) { input.key(GLKey::Return); }},
    {"TapOutside", [](EditBox*, cctest::InjectedInput& input) { input.tap(20, 20); }},
    {"SceneLeft", [](EditBox* box, cctest::InjectedInput&) { box->removeFromParent(); }},
};

INSTANTIATE_TEST_SUITE_P(Endings, EditBoxEndingTest, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// A delegate that takes the box away when the edit ends, as a popup that closes on return does.
class ClosingDelegate : public RecordingDelegate {
public:
    void editBoxReturn(EditBox* box) override {
        RecordingDelegate::editBoxReturn(box);
        box->removeFromParent();
    }
};

TEST_F(EditBoxTest, ABoxTakenAwayByItsDelegateWhenTheEditEndsReportsTheEndOnce) {
    ClosingDelegate closing;
    EditBox* box = placed(100, 200);
    box->retain();  // still inspected after it left the scene
    box->setDelegate(&closing);
    startEditing(box);
    type("hi");
    input().key(GLKey::Return);
    stepFrame();
    const std::vector<std::string> expected = {"begin:", "changed:hi", "end:hi", "return:hi"};
    EXPECT_EQ(closing.log, expected);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_FALSE(box->getImpl()->isEditing());
    EXPECT_FALSE(surface()->isKeyboardShown());
    EXPECT_FALSE(gl().isTextInputActive());
    box->release();
}

// The scene is the box's only owner: a delegate that takes the box away while the edit ends frees it
// unless the end report keeps it until its work is done.
struct RemovalCase {
    std::string name;
    bool onEnd;       // remove from the end report, else from the return report
    bool byReturn;    // the edit ends by the return key, else by a tap outside
};

class RemovingDelegate : public RecordingDelegate {
public:
    bool onEnd = false;
    void editBoxEditingDidEnd(EditBox* box) override {
        RecordingDelegate::editBoxEditingDidEnd(box);
        if (onEnd) box->removeFromParent();
    }
    void editBoxReturn(EditBox* box) override {
        RecordingDelegate::editBoxReturn(box);
        if (!onEnd) box->removeFromParent();
    }
};

class EditBoxRemovalTest : public EditBoxTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(EditBoxRemovalTest, TheEditEndsOnceAndTheBoxIsGone) {
    RemovingDelegate removing;
    removing.onEnd = GetParam().onEnd;
    EditBox* box = placed(100, 200);
    box->setDelegate(&removing);
    startEditing(box);
    type("hi");
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(box->getReferenceCount(), 1u);
    const ssize_t sceneChildren = scene()->getChildrenCount();
    if (GetParam().byReturn) {
        input().key(GLKey::Return);
    } else {
        input().tap(20, 20);
    }
    stepFrame();
    std::vector<std::string> expected = {"begin:", "changed:hi", "end:hi"};
    // A box taken away by its end report answers the return report with what it held.
    expected.emplace_back("return:hi");
    EXPECT_EQ(removing.log, expected);
    EXPECT_EQ(scene()->getChildrenCount(), sceneChildren - 1);
    EXPECT_FALSE(surface()->isKeyboardShown());
    EXPECT_FALSE(gl().isTextInputActive());
}

INSTANTIATE_TEST_SUITE_P(SceneAsOnlyOwner, EditBoxRemovalTest,
                         ::testing::Values(RemovalCase{"OnReturnByReturnKey", false, true},
                                           RemovalCase{"OnEndByReturnKey", true, true},
                                           RemovalCase{"OnReturnByTapOutside", false, false},
                                           RemovalCase{"OnEndByTapOutside", true, false}),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });

TEST_F(EditBoxTest, ATapInsideTheFieldKeepsEditing) {
    EditBox* box = placed(100, 200);
    startEditing(box);
    input().tap(150, 210);
    stepFrame();
    EXPECT_TRUE(box->getImpl()->isEditing());
    const std::vector<std::string> expected = {"begin:"};
    EXPECT_EQ(delegate.log, expected);
}

TEST_F(EditBoxTest, TheEditedBoxMovesTheViewByItsOverlapAndBackWhenTheKeyboardHides) {
    // The keyboard covers y 0..162. Lowered by 4, the box at 136 overlaps it by 30, the one at 116 by 50.
    EditBox* edited = placed(20, 136);
    EditBox* other = placed(250, 116);
    EditBox* clear = placed(250, 250);
    startEditing(edited);
    EXPECT_FLOAT_EQ(edited->getAdjustHeight(), 30);
    EXPECT_FLOAT_EQ(other->getAdjustHeight(), 50);
    EXPECT_FLOAT_EQ(clear->getAdjustHeight(), 0);
    EXPECT_FLOAT_EQ(surface()->getFrame().origin.y, -30);

    input().key(GLKey::Return);
    stepFrame();
    EXPECT_FLOAT_EQ(surface()->getFrame().origin.y, 0);
}

TEST_F(EditBoxTest, StartingASecondBoxWhileTheKeyboardIsUpMovesTheViewForIt) {
    EditBox* first = placed(20, 250);
    EditBox* second = placed(250, 116);
    delegate.named = second;
    startEditing(first);
    EXPECT_FLOAT_EQ(surface()->getFrame().origin.y, 0);
    second->getImpl()->openKeyboard();
    stepFrame();
    EXPECT_TRUE(surface()->isKeyboardShown());
    EXPECT_TRUE(second->getImpl()->isEditing());
    EXPECT_FALSE(first->getImpl()->isEditing());
    EXPECT_FLOAT_EQ(surface()->getFrame().origin.y, -50);
    const std::vector<std::string> expected = {"begin:", "end:", "return:", "B:begin:"};
    EXPECT_EQ(delegate.log, expected);
}

TEST_F(EditBoxTest, TheFieldDrawsItsTextAndCaretOverTheBoxAndKeepsALongLineInside) {
    EditBox* box = placed(100, 200, 200, 40);
    box->setFontColor(Color3B::WHITE);
    // Lit pixels of the frame in columns [x0, x1), rows 190..250.
    const auto litPixels = [this](int x0, int x1) {
        const cctest::RgbaImage frame = readFrame();
        int lit = 0;
        for (int y = 190; y < 250; ++y) {
            for (int x = x0; x < x1; ++x) lit += pixel(frame, x, y)[0] > 128 ? 1 : 0;
        }
        return lit;
    };
    startEditing(box);
    const int caretOnly = litPixels(100, 300);
    EXPECT_GT(caretOnly, 0);
    EXPECT_LE(caretOnly, 40);
    type("WWW");
    EXPECT_GT(litPixels(100, 300), caretOnly + 100);

    type(" and a line far too long for the two hundred points of this box");
    EXPECT_EQ(litPixels(300, 480), 0);
    EXPECT_EQ(litPixels(0, 100), 0);
    for (Node* child : field(box)->getChildren()) {
        auto* label = dynamic_cast<Label*>(child);
        if (!label || !label->isVisible()) continue;
        EXPECT_LE(label->getContentSize().width, 190);
        EXPECT_EQ(label->getString().back(), 'x');
    }
}

TEST_F(EditBoxTest, ABoxDestroyedWhileEditingGivesTheKeyboardBack) {
    EditBox* box = EditBox::create(Size(200, 40), ui::Scale9Sprite::create());
    box->setDelegate(&delegate);
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    box->getImpl()->openKeyboard();  // never placed in a scene, so never left
    EXPECT_TRUE(surface()->isKeyboardShown());
    PoolManager::getInstance()->getCurrentPool()->clear();  // its last reference
    EXPECT_FALSE(surface()->isKeyboardShown());
    EXPECT_EQ(surface()->getTextFieldResponder(), nullptr);
    type("lost");  // nobody takes it
    EXPECT_FALSE(gl().isTextInputActive());
}

}  // namespace
