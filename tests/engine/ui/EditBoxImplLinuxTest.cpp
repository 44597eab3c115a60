/*
 * Checks the native-style text field behind an edit box: which kind of field a mode gives, what it
 * carries over, and which input it accepts, cuts or refuses. The fixture puts one box in the scene
 * with a ChangeLog as its delegate; startEditing() taps it, then type() and compose() send window
 * events and let a frame pass to deliver them. Tests pick the input mode before they start
 * editing, since a new mode can replace the field. Results are read from the field, from the box
 * and from the log.
 */
#include "platform/linux/EditBoxImplLinux.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "UIFixture.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/TextFieldView.h"
#include "support/InjectedInput.h"
#include "support/TestFonts.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
using cocos2d::ui::EditBox;
using cocos2d::ui::EditBoxImplLinux;

namespace {

// Keeps the text of each change report and counts the returns, so a test can tell input that was
// refused, which adds no entry, from input that was taken.
class ChangeLog : public ui::EditBoxDelegate {
public:
    void editBoxTextChanged(EditBox*, const std::string& text) override { changes.push_back(text); }
    void editBoxReturn(EditBox*) override { ++returns; }
    std::vector<std::string> changes;
    int returns = 0;
};

// One box in the middle of the frame, and its field; text comes through the window's events.
class EditBoxFieldTest : public UIFixture {
protected:
    // No input mode is set here, so the field is still multi-line and a test for one line has to
    // ask for it.
    void SetUp() override {
        UIFixture::SetUp();
        box = EditBox::create(Size(200, 40), ui::Scale9Sprite::create());
        box->setAnchorPoint(Vec2::ZERO);
        box->setPosition(Vec2(140, 200));
        box->setDelegate(&log);
        scene()->addChild(box);
        stepFrame();
    }
    EditBoxImplLinux* impl() const { return static_cast<EditBoxImplLinux*>(box->getImpl()); }
    // Fetched anew on each call, because setInputMode() may put another field in place; a pointer
    // kept across that call can be stale.
    TextFieldView* field() const { return impl()->getTextInput(); }
    cctest::InjectedInput input() { return cctest::InjectedInput(gl()); }
    // The box covers x 140 to 340 and y 200 to 240, so the tap lands inside it. A failed ASSERT
    // leaves only this helper: the failure is recorded, but the calling test runs on.
    void startEditing() {
        input().tap(150, 210);
        stepFrame();
        ASSERT_TRUE(field()->isFirstResponder());
    }
    // The whole string arrives as one event. It acts as a paste when nothing is being composed,
    // and as the input method's commit when a composition is open.
    void type(const std::string& text) {
        input().text(text);
        stepFrame();
    }
    // Sets the marked text, replacing the previous composition: "x" and then "xyz" after "abc"
    // gives "abcxyz".
    void compose(const std::string& text) {
        input().composition(text);
        stepFrame();
    }

    EditBox* box = nullptr;
    ChangeLog log;
};

struct ModeCase {
    const char* name;
    EditBox::InputMode mode;
    bool multiLine;
    int keyboardType;
};

class EditBoxModeTest : public EditBoxFieldTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(EditBoxModeTest, PicksTheFieldKindAndKeyboard) {
    box->setInputMode(GetParam().mode);
    EXPECT_EQ(field()->isMultiLine(), GetParam().multiLine);
    EXPECT_EQ(field()->getKeyboardType(), GetParam().keyboardType);
}

// Only ANY gives several lines, and NUMERIC and DECIMAL share one keyboard.
const ModeCase kModes[] = {
    {"Any", EditBox::InputMode::ANY, true, 0},
    {"Email", EditBox::InputMode::EMAIL_ADDRESS, false, 7},
    {"Numeric", EditBox::InputMode::NUMERIC, false, 8},
    {"Phone", EditBox::InputMode::PHONE_NUMBER, false, 5},
    {"Url", EditBox::InputMode::URL, false, 3},
    {"Decimal", EditBox::InputMode::DECIMAL, false, 8},
    {"SingleLine", EditBox::InputMode::SINGLE_LINE, false, 0},
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, EditBoxModeTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST_F(EditBoxFieldTest, ANewBoxEditsSeveralLinesUntilAModeIsSet) {
    // The box reports SINGLE_LINE before its field is one. The two agree once setInputMode() has
    // run, which is why other tests call it even for SINGLE_LINE.
    EXPECT_EQ(box->getInputMode(), EditBox::InputMode::SINGLE_LINE);
    EXPECT_TRUE(field()->isMultiLine());
}

TEST_F(EditBoxFieldTest, SwitchingToAnyKeepsTextPlaceholderColourFontFlagAndReturnKey) {
    box->setInputMode(EditBox::InputMode::EMAIL_ADDRESS);
    box->setText("a@b.c");
    box->setPlaceHolder("E-mail");
    box->setFontColor(Color3B(10, 20, 30));
    box->setFontSize(20);
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    box->setReturnType(EditBox::KeyboardReturnType::SEARCH);
    TextFieldView* single = field();
    ASSERT_FALSE(single->isMultiLine());
    // Copied by value before the switch; afterwards the old field may be gone, and its pointer is
    // only compared, never followed.
    const TextFieldView::Font font = single->getFont();
    EXPECT_EQ(font.size, 20);

    box->setInputMode(EditBox::InputMode::ANY);
    TextFieldView* multi = field();
    ASSERT_NE(multi, single);
    EXPECT_TRUE(multi->isMultiLine());
    EXPECT_EQ(multi->getText(), "a@b.c");
    EXPECT_EQ(multi->getPlaceholder(), "E-mail");
    // The box takes a colour without alpha, and the field gets it as fully opaque.
    EXPECT_EQ(multi->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(multi->getFont(), font);
    EXPECT_TRUE(multi->isSecureTextEntry());
    EXPECT_EQ(multi->getReturnKeyType(), TextFieldView::RETURN_SEARCH);
    EXPECT_EQ(multi->getKeyboardType(), TextFieldView::KEYBOARD_DEFAULT);
    EXPECT_EQ(multi->getParent(), box);
    // The old field must have left the box, or there would be two to draw and to take input.
    int fields = 0;
    for (Node* child : box->getChildren()) fields += dynamic_cast<TextFieldView*>(child) ? 1 : 0;
    EXPECT_EQ(fields, 1);
}

TEST_F(EditBoxFieldTest, AFlagChangesOnlyItsOwnTraitAndANewFieldGetsOnlyTheLast) {
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    box->setInputFlag(EditBox::InputFlag::SENSITIVE);
    box->setInputFlag(EditBox::InputFlag::CAPITALIZE_WORDS);
    // These three flags set three different traits, so they add up. ALL_CAPITALS below shares its
    // trait with CAPITALIZE_WORDS and replaces it.
    EXPECT_TRUE(field()->isSecureTextEntry());
    EXPECT_EQ(field()->getAutocorrectionType(), TextFieldView::AUTOCORRECTION_NO);
    EXPECT_EQ(field()->getAutocapitalizationType(), TextFieldView::AUTOCAPITALIZE_WORDS);
    box->setInputFlag(EditBox::InputFlag::ALL_CAPITALS);
    EXPECT_EQ(field()->getAutocapitalizationType(), TextFieldView::AUTOCAPITALIZE_ALL);

    // The new field is given the last flag alone, here ALL_CAPITALS; the other traits start from
    // their defaults. In the test above PASSWORD survives the switch because it was the last one
    // set.
    box->setInputMode(EditBox::InputMode::ANY);
    EXPECT_FALSE(field()->isSecureTextEntry());
    EXPECT_EQ(field()->getAutocorrectionType(), TextFieldView::AUTOCORRECTION_DEFAULT);
    EXPECT_EQ(field()->getAutocapitalizationType(), TextFieldView::AUTOCAPITALIZE_ALL);
}

TEST_F(EditBoxFieldTest, ReturnTypesBecomeTheToolkitsReturnKeys) {
    // DEFAULT comes last, so its 0 has to be set again after the 1 of GO and can't just be left
    // from the start.
    const std::pair<EditBox::KeyboardReturnType, int> table[] = {
        {EditBox::KeyboardReturnType::DONE, 9}, {EditBox::KeyboardReturnType::SEND, 7},
        {EditBox::KeyboardReturnType::SEARCH, 6}, {EditBox::KeyboardReturnType::GO, 1},
        {EditBox::KeyboardReturnType::DEFAULT, 0}};
    for (const auto& [type, key] : table) {
        box->setReturnType(type);
        EXPECT_EQ(field()->getReturnKeyType(), key) << static_cast<int>(type);
    }
}

TEST_F(EditBoxFieldTest, WithAMaximumOfFiveASixthCharacterAndALongPasteAreRefused) {
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    box->setMaxLength(5);
    startEditing();
    // Seven is over the limit of five, and the paste is refused whole, not cut to "abcde".
    type("abcdefg");  // a paste of seven into the empty field
    EXPECT_EQ(field()->getText(), "");
    type("abcde");
    type("f");
    type("\xF0\x9F\x98\x80");  // two code units
    EXPECT_EQ(field()->getText(), "abcde");
    input().key(GLKey::Backspace);
    stepFrame();
    // Four units are held and this character needs two: 4 + 2 = 6 is still over five, though one
    // place is free.
    type("\xF0\x9F\x98\x80");
    EXPECT_EQ(field()->getText(), "abcd");
    // Refused input is not reported; the second entry comes from the backspace.
    const std::vector<std::string> expected = {"abcde", "abcd"};
    EXPECT_EQ(log.changes, expected);
}

TEST_F(EditBoxFieldTest, ACompositionIsNeitherCutNorReportedUntilItIsCommitted) {
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    box->setMaxLength(5);
    startEditing();
    type("abc");
    compose("x");
    compose("xyz");
    EXPECT_EQ(field()->getText(), "abcxyz");
    // Replaces the marked "xyz" and now meets the limit: 3 + 3 = 6, cut to five. Committed text is
    // cut, while text typed outside a composition is refused.
    type("xyz");  // the input method commits
    EXPECT_EQ(field()->getText(), "abcxy");
    const std::vector<std::string> expected = {"abc", "abcxy"};
    EXPECT_EQ(log.changes, expected);
    EXPECT_STREQ(box->getText(), "abcxy");
}

TEST_F(EditBoxFieldTest, AnOverLongTextIsCutAtACharacterBoundary) {
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    box->setMaxLength(5);
    startEditing();
    type("abcd");
    // The fifth and sixth code units are one character: cutting at five would split it.
    compose("\xF0\x9F\x98\x80");
    // 4 + 2 = 6 is over five, and a cut at five would halve the pair, so the cut falls back to
    // four. The commit is reported all the same, hence the second "abcd" in the log.
    type("\xF0\x9F\x98\x80");
    EXPECT_EQ(field()->getText(), "abcd");
    // Lowering the limit adds no report of its own; the next commit leaves the first three
    // characters.
    box->setMaxLength(3);
    compose("\xC3\xA9");
    type("\xC3\xA9");
    EXPECT_EQ(field()->getText(), "abc");
    const std::vector<std::string> expected = {"abcd", "abcd", "abc"};
    EXPECT_EQ(log.changes, expected);
}

TEST_F(EditBoxFieldTest, WithoutALimitNothingIsRefusedOrCut) {
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    EXPECT_EQ(impl()->getMaxLength(), -1);
    startEditing();
    const std::string paste(300, 'x');
    // The paste takes the path that can refuse and the commit below the one that can cut; with -1
    // neither may act.
    type(paste);
    compose("y");
    type("y");
    EXPECT_EQ(field()->getText(), paste + "y");
}

TEST_F(EditBoxFieldTest, ReturnEndsAOneLineEditButInsertsALineBreakInSeveralLines) {
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    startEditing();
    type("a");
    input().key(GLKey::Return);
    stepFrame();
    EXPECT_FALSE(impl()->isEditing());
    EXPECT_STREQ(box->getText(), "a");
    EXPECT_EQ(log.returns, 1);

    // The first edit is over, and its "a" is carried into the new multi-line field, where return
    // adds "\n" and leaves the count of returns at 1.
    box->setInputMode(EditBox::InputMode::ANY);
    startEditing();
    input().key(GLKey::Return);
    stepFrame();
    type("b");
    EXPECT_TRUE(impl()->isEditing());
    EXPECT_STREQ(box->getText(), "a\nb");
    EXPECT_EQ(log.returns, 1);
}

TEST_F(EditBoxFieldTest, GetTextLeavesOutObjectReplacementCharacters) {
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xBC escape.
    box->setText("a\xEF\xBF\xBC" "b\xEF\xBF\xBC");
    EXPECT_STREQ(box->getText(), "ab");
}

TEST_F(EditBoxFieldTest, SettingTheTextTheFieldHoldsLeavesTheFieldAlone) {
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    startEditing();
    compose("ka");
    // Equal text must not be written again, since that would end the composition the user is in
    // the middle of. A different text replaces it and drops the marking.
    box->setText("ka");
    EXPECT_TRUE(field()->hasMarkedText());
    box->setText("other");
    EXPECT_FALSE(field()->hasMarkedText());
    EXPECT_EQ(field()->getText(), "other");
}

// A size of -1 is taken from the field's height: two thirds of 40 is 26.67, which ends up as 26.
TEST_F(EditBoxFieldTest, AnUnknownFontFallsBackToTheSystemFontOfTheSameSize) {
    const TextFieldView::Font unknown = impl()->constructFont("fonts/NoSuchFace.ttf", 14);
    EXPECT_EQ(unknown, TextFieldView::systemFontOfSize(14));
    // Looked up by the bare family name: the folder and extension are dropped.
    const TextFieldView::Font known = impl()->constructFont("fonts/DejaVu Sans.ttf", 14);
    EXPECT_EQ(known.name, "DejaVu Sans");
    EXPECT_EQ(known.size, 14);
    const TextFieldView::Font bundled = impl()->constructFont(cctest::kDejaVuSans, 14);
    EXPECT_EQ(bundled.name, cctest::kDejaVuSans);
    // -1 is two thirds of the field's height.
    EXPECT_EQ(impl()->constructFont("", -1).size, 26);
}

TEST_F(EditBoxFieldTest, AMultiLineFieldFadesItsPlaceholderOutWhileItHasText) {
    box->setPlaceHolder("Say something");
    box->setInputMode(EditBox::InputMode::ANY);
    startEditing();
    // Gives -1 when no visible label holds the placeholder. The 0 expected below therefore means a
    // label faded out fully but still visible, not one that was hidden or removed.
    const auto placeholderOpacity = [this]() -> int {
        for (Node* child : field()->getChildren()) {
            auto* label = dynamic_cast<Label*>(child);
            if (label && label->getString() == "Say something" && label->isVisible()) return label->getOpacity();
        }
        return -1;
    };
    EXPECT_EQ(placeholderOpacity(), 255);
    type("x");
    // Part of the way through the fade, so the opacity lies strictly between its ends; the next
    // 0.25 seconds finish it.
    stepFrame(0.125f);
    EXPECT_GT(placeholderOpacity(), 0);
    EXPECT_LT(placeholderOpacity(), 255);
    stepFrame(0.25f);
    EXPECT_EQ(placeholderOpacity(), 0);
    input().key(GLKey::Backspace);
    // The first frame delivers the backspace, and the longer one after it lets the placeholder
    // fade back in.
    stepFrame();
    stepFrame(0.3f);
    EXPECT_EQ(placeholderOpacity(), 255);
}

// --- What a key takes away and what a line keeps ----------------------------------------------------

struct BackspaceCase {
    std::string name;
    std::string typed;
    std::string left;  // after one backspace
};

class EditBoxBackspaceTest : public EditBoxFieldTest, public ::testing::WithParamInterface<BackspaceCase> {};

TEST_P(EditBoxBackspaceTest, OneKeyTakesOneWholeCharacter) {
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    startEditing();
    type(GetParam().typed);
    input().key(GLKey::Backspace);
    stepFrame();
    EXPECT_EQ(field()->getText(), GetParam().left);
    EXPECT_STREQ(box->getText(), GetParam().left.c_str());
}

// The flag is two code points, the accented letter two and the family five, three people held
// together by two joiners; each goes with one key. The leading "a" shows that no more than that is
// taken, and the empty field must stand a backspace with nothing to remove.
INSTANTIATE_TEST_SUITE_P(
    Characters, EditBoxBackspaceTest,
    ::testing::Values(BackspaceCase{"PlainLetter", "ab", "a"},
                      BackspaceCase{"FlagEmoji", "a\U0001F1EB\U0001F1F7", "a"},
                      BackspaceCase{"LetterWithCombiningAccent", "ae\u0301", "a"},
                      BackspaceCase{"FamilyEmojiSequence", "a\U0001F468\u200D\U0001F469\u200D\U0001F467", "a"},
                      BackspaceCase{"TwoByteLetter", "a\u00E9", "a"},
                      BackspaceCase{"EmptyField", "", ""}),
    [](const ::testing::TestParamInfo<BackspaceCase>& info) { return info.param.name; });

TEST_F(EditBoxFieldTest, DuringACompositionBackspaceEditsOnlyTheComposition) {
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    startEditing();
    type("ab");
    compose("xy");
    input().key(GLKey::Backspace);
    stepFrame();
    EXPECT_TRUE(field()->hasMarkedText());
    EXPECT_EQ(field()->getText(), "abx");
    // Takes the place of the marked "x" and is not added to it, so the text stays "abx" and does
    // not become "abxx".
    type("x");  // the input method commits what is left
    EXPECT_EQ(field()->getText(), "abx");
    EXPECT_STREQ(box->getText(), "abx");
}

struct ControlCase {
    std::string name;
    EditBox::InputMode mode;
    // A std::string and not a C string, so that a case can hold a NUL.
    std::string typed;
    std::string kept;
};

class EditBoxControlCharacterTest : public EditBoxFieldTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(EditBoxControlCharacterTest, OneLineFieldsKeepNoControlCharacters) {
    box->setInputMode(GetParam().mode);
    startEditing();
    type(GetParam().typed);
    // Compares the full length. The C string comparison below stops at a NUL, so this is the line
    // that would notice one that was kept.
    EXPECT_EQ(field()->getText(), GetParam().kept);
    EXPECT_STREQ(box->getText(), GetParam().kept.c_str());
    // A line break inside a paste is dropped or kept as text; it does not count as the return key.
    EXPECT_EQ(log.returns, 0);
}

// One-line modes lose tabs, line breaks, DEL and the U+2028 separator, while ANY keeps tabs and
// breaks and loses only the NUL. Strings with a NUL are given their length, 3 and 7, or they would
// end at it. "\x7F" stands apart from "d" because d is a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Modes, EditBoxControlCharacterTest,
    ::testing::Values(
        ControlCase{"SingleLinePaste", EditBox::InputMode::SINGLE_LINE, "a\tb\r\nc\x7F" "d\u2028e", "abcde"},
        ControlCase{"EmailPaste", EditBox::InputMode::EMAIL_ADDRESS, "me@\nexample.com\x01", "me@example.com"},
        ControlCase{"SingleLineNul", EditBox::InputMode::SINGLE_LINE, std::string("a\0b", 3), "ab"},
        ControlCase{"MultiLineKeepsBreaksAndTabs", EditBox::InputMode::ANY, std::string("a\tb\nc\0d", 7),
                    "a\tb\ncd"}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

}  // namespace
