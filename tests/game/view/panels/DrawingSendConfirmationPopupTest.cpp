/*
 * Checks the popup that asks before a drawing is sent, and the text dialog behind its comment row,
 * by sending touches and dialog answers into a running scene and watching what comes out. The
 * popup reaches the game through a shared Links table, which the fixture fills with lambdas over
 * its own fields: a test steers the popup by setting a field and reads back what it stored. Other
 * results arrive as notifications, tracker counts and message events, so a listener has to exist
 * before the tap it is to record. The last tests drive the dialog by itself through
 * InputDialogManager.
 */
#include "PanelFixture.h"

#include <optional>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "InputDialog.h"
#include "InputDialogManager.h"
#include "MessageSendEvent.h"
#include "XTracker.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Popup.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "support/InjectedInput.h"
#include "ui/EditBox.h"

using panelstest::PanelFixture;

namespace {

class DrawingSendConfirmationPopupTest : public PanelFixture {
protected:
    // The base set-up runs first because it creates the scene used below. The tracker is shared
    // between tests, so its counts are cleared here to let a test index them from 0.
    void SetUp() override {
        PanelFixture::SetUp();
        XTracker::GetTracker()->ClearLoggedCounts();
        DrawingSendConfirmationPopup::Links& links = DrawingSendConfirmationPopup::GetLinks();
        // The lambdas read the fields when called, so a test may change gameActive even after the
        // links are set.
        links.hasActiveGame = [this] { return gameActive; };
        links.setLastDrawComment = [this](const std::string& c) { storedComments.push_back(c); };
        links.opponentUserId = [this] { return opponent; };
        links.setActiveGameId = [this](const std::string& id) { activeIds.push_back(id); };
        // A white layer behind everything gives the popup's dimming a known colour to blend over;
        // the pixel values in the first test depend on it.
        scene()->addChild(cocos2d::LayerColor::create(cocos2d::Color4B::WHITE), -1);
    }
    // The links outlive the test and their lambdas capture this fixture, so they are replaced
    // before it is destroyed.
    void TearDown() override {
        DrawingSendConfirmationPopup::GetLinks() = DrawingSendConfirmationPopup::Links();
        XTracker::GetTracker()->ClearLoggedCounts();
        PanelFixture::TearDown();
    }
    // A failed ASSERT here returns from open() alone, not from the calling test. Tag 10 is what
    // shown() looks for, and z-order 5 puts the popup above the buttons some tests add at 1.
    void open() {
        popup = DrawingSendConfirmationPopup::create();
        ASSERT_NE(popup, nullptr);
        scene()->addChild(popup, 5, 10);
        frames(4, 0.05f);  // past the zoom-in
    }
    // Looks the popup up by tag instead of through the popup pointer, which may dangle once the
    // scene has let go of it.
    bool shown() const { return scene()->getChildByTag(10) != nullptr; }
    InputDialog* dialog() const {
        for (cocos2d::Node* child : scene()->getChildren())
            if (auto* d = dynamic_cast<InputDialog*>(child)) return d;
        return nullptr;
    }

    // Not owned: the scene keeps the popup alive while it is a child.
    DrawingSendConfirmationPopup* popup = nullptr;
    bool gameActive = true;
    std::optional<int64_t> opponent = 4242;
    std::vector<std::string> storedComments;
    std::vector<std::string> activeIds;
};

TEST_F(DrawingSendConfirmationPopupTest, DimsTheBoardWithTheTurnsColour) {
    drawFramesSeen();
    open();
    // Three points in from the visible corner is clear of the popup's own picture. The tolerance
    // of 1 allows for rounding in the blend.
    const cocos2d::Color3B p = pixelAt(origin().x + 3, origin().y + 3);
    EXPECT_NEAR(p.r, 130, 1);
    EXPECT_NEAR(p.g, 140, 1);
    EXPECT_NEAR(p.b, 148, 1);
}

TEST_F(DrawingSendConfirmationPopupTest, ZoomsInOverATenthOfASecond) {
    popup = DrawingSendConfirmationPopup::create();
    scene()->addChild(popup, 5, 10);
    cocos2d::Node* menu = popup->getChildByName("popup");
    ASSERT_NE(menu, nullptr);
    // Read before any frame has run, so this is the scale the zoom starts from.
    EXPECT_FLOAT_EQ(menu->getScale(), 0);
    frames(3, 0.05f);
    EXPECT_FLOAT_EQ(menu->getScale(), 1);
}

TEST_F(DrawingSendConfirmationPopupTest,
       CommentRowOpensTheDialogAndATypedCommentShowsCapitalisedButIsSentRaw) {
    open();
    tapAt(centre(popup->getCommentLabel()));
    InputDialog* asked = dialog();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->getPopupBuilder()->GetEditText(asked->getEditTag()), "") << "not in edit mode";
    asked->getPopupBuilder()->SetEditText(asked->getEditTag(), "hello there");
    // The confirm cell of the button row, as the builder reports it.
    asked->OnClickHandler(asked->getButtonsTag(), static_cast<_typeofSubMenuItemAction>(1), nullptr, nullptr);
    EXPECT_EQ(dialog(), nullptr);
    // The dialog goes at once, but the label is read only after two frames have passed.
    stepFrame();
    stepFrame();
    EXPECT_EQ(popup->getCommentLabel()->getString(), "Hello there");
    panelstest::NotificationLog submits({GameboardNotificationNames::SubmitDrawingTest});
    tapAt(centre(popup->getSendButton()));
    EXPECT_EQ(submits.count, 1);
    // The capital belongs to the label alone: "hello there" is shown as "Hello there" and stored
    // as typed.
    EXPECT_EQ(storedComments, std::vector<std::string>{"hello there"});
    EXPECT_FALSE(shown());
}

TEST_F(DrawingSendConfirmationPopupTest, ReopeningWithACommentEditsItAndCancellingTheDialogClearsIt) {
    open();
    // Answers through the manager with no dialog open, which is a short way to give the popup a
    // comment.
    InputDialogManager::GetInstance()->onOKButtonCallback("hi");
    frames(2);
    tapAt(centre(popup->getCommentLabel()));
    InputDialog* asked = dialog();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->getPopupBuilder()->GetEditText(asked->getEditTag()), "hi");
    InputDialogManager::GetInstance()->onCancelButtonCallback();
    frames(2);
    EXPECT_EQ(popup->getComment(), "");
    EXPECT_EQ(popup->getCommentLabel()->getString(), "Send your drawing now?");
}

TEST_F(DrawingSendConfirmationPopupTest, TracksTheChatStartAndItsCompletion) {
    open();
    tapAt(centre(popup->getCommentLabel()));
    InputDialogManager::GetInstance()->onOKButtonCallback("nice");
    const auto& counts = XTracker::GetTracker()->GetLoggedCounts();
    // An ASSERT, since the lines below index both entries. The opponent 4242 appears as a number
    // in the start entry and as text in the completion.
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].counter, "chat");
    EXPECT_EQ(counts[0].kingdom, "chat_draw_me");
    EXPECT_EQ(counts[0].className, "start");
    EXPECT_EQ(counts[0].value, 4242);
    EXPECT_EQ(counts[1].phylum, "nice");
    EXPECT_EQ(counts[1].className, "complete");
    EXPECT_EQ(counts[1].family, "4242");
}

TEST_F(DrawingSendConfirmationPopupTest, WithoutAGameSendGoesToTheMainScreenAndPostsNothing) {
    gameActive = false;
    open();
    panelstest::NotificationLog submits({GameboardNotificationNames::SubmitDrawingTest});
    tapAt(centre(popup->getSendButton()));
    EXPECT_EQ(submits.count, 0);
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(activeIds, std::vector<std::string>{""});
}

TEST_F(DrawingSendConfirmationPopupTest, CancelPostsSendDrawingCancelAndCloses) {
    open();
    panelstest::NotificationLog cancels({GameboardNotificationNames::SendDrawingCancel});
    tapAt(centre(popup->getCancelButton()));
    EXPECT_EQ(cancels.count, 1);
    EXPECT_FALSE(shown());
}

// Both touches begin on the button and end in a single report, so the second end is handled in the
// same call as the one that sends. Separate up() calls would not exercise that.
TEST_F(DrawingSendConfirmationPopupTest, TwoFingersLiftedOnSendInOneFramePostOnce) {
    open();
    panelstest::NotificationLog submits({GameboardNotificationNames::SubmitDrawingTest});
    const cocos2d::Vec2 send = centre(popup->getSendButton());
    down(send.x, send.y, 1);
    down(send.x + 2, send.y, 2);
    upTogether({send, send + cocos2d::Vec2(2, 0)}, {1, 2});
    EXPECT_EQ(submits.count, 1);
}

TEST_F(DrawingSendConfirmationPopupTest, ForcedSendStoresAnEmptyCommentWithoutAPopup) {
    panelstest::NotificationLog submits({GameboardNotificationNames::SubmitDrawingTest});
    DrawingSendConfirmationPopup::SendDrawingForcefully(nullptr);
    EXPECT_EQ(submits.count, 1);
    EXPECT_EQ(storedComments, std::vector<std::string>{""});
    // The same call without a game adds no second submit, so the count stays at 1, and the board
    // goes to the main screen.
    gameActive = false;
    DrawingSendConfirmationPopup::SendDrawingForcefully(nullptr);
    EXPECT_EQ(submits.count, 1);
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_MAIN);
}

}  // namespace

namespace {

// Collects the texts of message events for as long as it lives. The bus is given its address, so
// it must stay in place between registering and unregistering.
class Heard {
public:
    Heard() { EventManager::GetInstance()->RegisterForEvent<Heard, MessageSendEvent>(this, &Heard::on); }
    ~Heard() { EventManager::GetInstance()->UnRegisterForEvent<Heard, MessageSendEvent>(this, &Heard::on); }
    void on(MessageSendEvent* e) { texts.push_back(e->text); }
    std::vector<std::string> texts;
};

TEST_F(DrawingSendConfirmationPopupTest, TouchesOutsideTheButtonsReachNothingBehind) {
    int clicks = 0;
    auto* behind =
        CustomButton::create("button_done.png", "", "", cocos2d::ui::Widget::TextureResType::PLIST);
    behind->addClickEventListener([&clicks](cocos2d::Ref*) { ++clicks; });
    behind->setPosition(origin() + cocos2d::Vec2(30, 30));
    scene()->addChild(behind, 1);
    open();
    tapAt(origin() + cocos2d::Vec2(30, 30));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(shown());
}

// One row per dialog answer; name becomes part of the test's name, so it must be unique and hold
// only letters, digits or underscores.
struct DialogCase {
    const char* name;
    bool editMode;
    bool confirm;
    const char* expected;
};

// All rows open the dialog with "prefilled". In edit mode that is real text, so confirming returns
// it; otherwise it is a mere placeholder and confirming returns "". Cancelling returns "" even in
// edit mode.
const DialogCase kDialogCases[] = {
    {"EditModeConfirmKeepsThePrefill", true, true, "prefilled"},
    {"PlaceholderOnlyConfirmsEmpty", false, true, ""},
    {"CancelAnswersEmpty", true, false, ""},
};

class InputDialogTest : public PanelFixture, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(InputDialogTest, AnswersThroughMessageSendEventAndCloses) {
    const DialogCase& c = GetParam();
    Heard heard;
    InputDialogManager::GetInstance()->ShowInputDialog("", "Chat", "prefilled", "OK", "Cancel", c.editMode);
    InputDialog* shownDialog = nullptr;
    for (cocos2d::Node* child : scene()->getChildren())
        if (auto* d = dynamic_cast<InputDialog*>(child)) shownDialog = d;
    ASSERT_NE(shownDialog, nullptr);
    shownDialog->OnClickHandler(shownDialog->getButtonsTag(),
                                static_cast<_typeofSubMenuItemAction>(c.confirm ? 1 : 0), nullptr, nullptr);
    EXPECT_EQ(heard.texts, std::vector<std::string>{c.expected});
    // No frame is stepped first, so the dialog must have left the scene by the time the handler
    // returns.
    for (cocos2d::Node* child : scene()->getChildren()) EXPECT_EQ(dynamic_cast<InputDialog*>(child), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, InputDialogTest, ::testing::ValuesIn(kDialogCases),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

// Searches depth first and returns the first edit box, or null if there is none. The node passed
// in must not be null.
cocos2d::ui::EditBox* FindEditBox(cocos2d::Node* node) {
    if (auto* box = dynamic_cast<cocos2d::ui::EditBox*>(node)) return box;
    for (cocos2d::Node* child : node->getChildren())
        if (cocos2d::ui::EditBox* found = FindEditBox(child)) return found;
    return nullptr;
}

// The dialog is modal: a button under it hears no tap. Its field takes 100 characters: a chunk that would
// pass them is refused whole, and at 100 a deletion still works.
TEST_F(DrawingSendConfirmationPopupTest, TheDialogIsModalAndItsFieldStopsAtAHundredCharacters) {
    int clicks = 0;
    auto* behind = CustomButton::create("button_done.png", "", "", cocos2d::ui::Widget::TextureResType::PLIST);
    behind->addClickEventListener([&clicks](cocos2d::Ref*) { ++clicks; });
    behind->setPosition(origin() + cocos2d::Vec2(30, 30));
    scene()->addChild(behind, 1);
    Heard heard;
    InputDialogManager::GetInstance()->ShowInputDialog("", "Chat", "", "OK", "Cancel", false);
    frames(2);
    InputDialog* asked = dialog();
    ASSERT_NE(asked, nullptr);
    tapAt(origin() + cocos2d::Vec2(30, 30));
    frames(2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(dialog(), asked);
    cocos2d::ui::EditBox* box = FindEditBox(asked);
    ASSERT_NE(box, nullptr);
    // Tapping the middle of the field gives it focus, so the injected text goes there.
    tapAt(box->convertToWorldSpace(cocos2d::Vec2(box->getContentSize().width / 2, box->getContentSize().height / 2)));
    frames(2);
    cctest::InjectedInput input(gl());
    std::string ninetyNine;
    // This is one character of two UTF-8 bytes, so 99 of them take 198 bytes. A limit counted in
    // bytes would already fail here.
    for (int i = 0; i < 99; ++i) ninetyNine += "\xC3\xA9";
    input.text(ninetyNine);
    frames(1);
    // 99 + 2 would make 101, so neither letter is taken, not even the one that would fit.
    input.text("ab");
    frames(1);
    EXPECT_EQ(asked->getPopupBuilder()->GetEditText(asked->getEditTag()), ninetyNine) << "the chunk refused whole";
    // Sent singly, "a" brings the field to 100 and stays, while "b" would be the 101st and is
    // refused.
    input.text("a");
    input.text("b");
    frames(1);
    EXPECT_EQ(asked->getPopupBuilder()->GetEditText(asked->getEditTag()), ninetyNine + "a");
    input.key(cocos2d::GLKey::Backspace);
    frames(1);
    EXPECT_EQ(asked->getPopupBuilder()->GetEditText(asked->getEditTag()), ninetyNine);
    asked->OnClickHandler(asked->getButtonsTag(), static_cast<_typeofSubMenuItemAction>(1), nullptr, nullptr);
    EXPECT_EQ(heard.texts, std::vector<std::string>{ninetyNine});
}

}  // namespace
