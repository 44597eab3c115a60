/*
 * Checks the queue of error dialogs: one shows at a time, the others wait, and closing or losing
 * the shown one brings up the next. Tests ask for errors by text key, step frames, tap the labels
 * they find in the scene and compare what is shown and which completions have run. The queue is
 * static, so each fixture resets it before and after a test. Several tests remove the dialog or
 * change the scene under it, where the next error has to wait for a following frame. The last test
 * checks that the English texts exist.
 */
#include "game/ui/ErrorPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "GameConstants.h"
#include "LocalizationManager.h"
#include "PopupFixture.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/ui/ErrorPopupAnimated.h"
#include "support/EngineGLTest.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "ui/Button.h"

using namespace cocos2d;

namespace {

// Walks the tree depth first, a node before its children, so the texts come out in child order.
// The fallback test relies on that when it compares the whole list.
void collectLabels(Node* node, std::vector<std::string>* out) {
    if (auto* label = dynamic_cast<Label*>(node)) out->push_back(label->getString());
    for (Node* child : node->getChildren()) collectLabels(child, out);
}

// Takes the first match of the same depth-first walk, or gives null when no label has exactly this
// text.
Label* findLabel(Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(node)) {
        if (label->getString() == text) return label;
    }
    for (Node* child : node->getChildren()) {
        if (Label* found = findLabel(child, text)) return found;
    }
    return nullptr;
}

class ErrorPopupTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        // Reset here as well as in TearDown, so that a dialog left waiting elsewhere cannot show
        // up in this test.
        ErrorPopup::ResetQueue();
        // The tracker is shared too; without this the test that expects a single logged count
        // would see earlier ones.
        XTracker::GetTracker()->ClearLoggedCounts();
        // One test lowers this global limit, so the old value is kept for TearDown to put back.
        _savedLimit = GameConstants::GetMaxNumGamesLimit();
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
    }
    void TearDown() override {
        // Emptied before the base fixture takes the scene down, so that losing a dialog there has
        // no waiting one to bring up.
        ErrorPopup::ResetQueue();
        GameConstants::SetMaxNumGamesLimit(_savedLimit);
        XTracker::GetTracker()->ClearLoggedCounts();
        PopupFixture::TearDown();
    }

    // Expected texts come from the same lookup the dialog uses, so rewording a string does not
    // break the tests.
    static std::string text(const std::string& key) {
        return LocalizationManager::GetInstance()->GetLanguageString(key);
    }

    // The dialogs on the running scene, bottom first.
    std::vector<ErrorPopup*> dialogs() const {
        std::vector<ErrorPopup*> found;
        // Only direct children of the running scene are looked at. A dialog on a scene that has
        // been pushed but is not yet running does not count until the next frame.
        for (Node* child : director()->getRunningScene()->getChildren()) {
            if (auto* dialog = dynamic_cast<ErrorPopup*>(child)) found.push_back(dialog);
        }
        return found;
    }
    // The topmost dialog, which is the last child found, or null when none is open. The pointer is
    // good only until that dialog closes.
    ErrorPopup* dialog() const {
        auto all = dialogs();
        return all.empty() ? nullptr : all.back();
    }
    // False when no dialog is open. Only the topmost one is searched, so a message hidden under
    // another dialog does not count.
    bool shows(const std::string& key) const {
        ErrorPopup* d = dialog();
        return d && findLabel(d, text(key + ".message")) != nullptr;
    }
    // A tap in the middle of the text, as a player would.
    void tapText(Node* root, const std::string& shown) {
        // The ASSERT leaves only this helper; the calling test is marked as failed but goes on.
        Label* label = findLabel(root, shown);
        ASSERT_NE(label, nullptr) << shown;
        // Converting the label's own centre to world space takes in the position and scale of
        // every parent, so the tap lands right for both looks.
        const Vec2 centre = label->convertToWorldSpace(
            Vec2(label->getContentSize().width / 2, label->getContentSize().height / 2));
        tap(centre.x, centre.y);
    }
    // Call it only while a dialog is open, as the search starts from that dialog. It relies on the
    // English button text being OK.
    void tapButton() { tapText(dialog(), "OK"); }

    std::vector<std::string> completed;
    // The name is copied into the callback because the callback may run long after this call. It
    // also holds the fixture, one more reason to empty the queue in TearDown.
    std::function<void(void*)> completes(const std::string& name) {
        return [this, name](void*) { completed.push_back(name); };
    }

    unsigned int _savedLimit = 0;
};

TEST_F(ErrorPopupTest, ThreeRequestsShowOneAtATimeInTheOrderAsked) {
    ErrorPopup::ShowErrorMessage("errors.no_game", completes("first"));
    ErrorPopup::ShowErrorMessage("errors.web_error", completes("second"));
    // Server errors go through the same queue, so this one takes its turn as the third.
    ErrorPopup::ShowServerErrorMessage("errors.blank_email", completes("third"));
    stepFrame();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialog()->getLocalZOrder(), 10);
    // The tag is how other tests remove the dialog from the scene, by calling
    // removeChildByTag(10).
    EXPECT_EQ(dialog()->getTag(), 10);
    EXPECT_TRUE(shows("errors.no_game"));
    EXPECT_NE(findLabel(dialog(), text("errors.no_game.title")), nullptr);
    for (const char* next : {"errors.web_error", "errors.blank_email"}) {
        // Each tap closes one dialog and lets exactly one more in, so the count stays at one until
        // the queue is empty.
        tapButton();
        stepFrame();
        ASSERT_EQ(dialogs().size(), 1u);
        EXPECT_TRUE(shows(next)) << next;
    }
    tapButton();
    stepFrame();
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(ErrorPopup::IsShowing());
    EXPECT_EQ(completed, (std::vector<std::string>{"first", "second", "third"}));
}

// Around the dialog the screen below shows through the shade (1, 21, 37) at opacity 125.
TEST_F(ErrorPopupTest, TheShadeDimsTheScreenBelow) {
    // White at order -1 lies below everything else in the scene and gives the blend a known
    // background.
    scene()->addChild(LayerColor::create(Color4B(255, 255, 255, 255)), -1);
    ErrorPopup::ShowErrorMessage("errors.no_game");
    stepFrame();
    // Integer blend at opacity 125, where adding 127 rounds to the nearest. For the red value 1:
    // (125 + 33150 + 127) / 255 = 130; green 21 gives 140 and blue 37 gives 148.
    const auto blend = [](int top) { return (top * 125 + 255 * (255 - 125) + 127) / 255; };
    const cctest::RgbaImage frame = readFrame();
    // Two opposite corners of the 480 x 320 screen, where only the shade covers the white layer.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {474, 314}}) {
        const uint8_t* p = pixel(frame, x, y);
        EXPECT_NEAR(p[0], blend(1), 2) << x << "," << y;
        EXPECT_NEAR(p[1], blend(21), 2) << x << "," << y;
        EXPECT_NEAR(p[2], blend(37), 2) << x << "," << y;
    }
}

TEST_F(ErrorPopupTest, ARequestFromACompletionWaitsBehindTheOnesAlreadyWaiting) {
    // The completion runs while its dialog still counts as showing, so the request made inside it
    // joins the end of the queue, behind the blank email error.
    ErrorPopup::ShowErrorMessage("errors.no_game", [this](void* argument) {
        EXPECT_EQ(argument, nullptr);
        ErrorPopup::ShowErrorMessage("errors.web_error");
        EXPECT_TRUE(shows("errors.no_game"));
    });
    ErrorPopup::ShowErrorMessage("errors.blank_email");
    stepFrame();
    tapButton();
    // No frame is stepped here: when a tap closes a dialog, the next one shows within the same
    // tap.
    EXPECT_TRUE(shows("errors.blank_email"));
    tapButton();
    EXPECT_TRUE(shows("errors.web_error"));
}

TEST_F(ErrorPopupTest, TheLowLookAskedWhileADialogShowsComesLaterInTheStandardLook) {
    ErrorPopup::ShowErrorMessage("low_ink_menu", nullptr, EP_NonModalLow);
    stepFrame();
    // The low look: one header holding title and message, rows a fifth of the height lower, not modal.
    EXPECT_FALSE(dialog()->GetBuilder()->GetModalEnabled());
    // A fifth of the height of 320 is 64, so the rows begin at 202.
    EXPECT_EQ(dialog()->GetBuilder()->GetBeginTopPos(), 266 - 64);
    EXPECT_EQ(dialog()->GetBuilder()->GetPopup()->getPositionY(), 0);
    tapText(dialog(), "OK");
    ErrorPopup::ShowErrorMessage("errors.no_game");
    // This request has to wait, and waiting costs it the low look: when its turn comes it is modal
    // and starts at 266 again.
    ErrorPopup::ShowErrorMessage("low_ink_menu", nullptr, EP_NonModalLow);
    stepFrame();
    tapButton();
    stepFrame();
    ASSERT_TRUE(shows("low_ink_menu"));
    EXPECT_TRUE(dialog()->GetBuilder()->GetModalEnabled());
    EXPECT_EQ(dialog()->GetBuilder()->GetBeginTopPos(), 266);
    // The standard look is moved down to the middle of the screen.
    EXPECT_EQ(dialog()->GetBuilder()->GetPopup()->getPositionY(), -54);
}

TEST_F(ErrorPopupTest, TheTooManyGamesMessageShowsTheLimitInPlaceOfFifty) {
    GameConstants::SetMaxNumGamesLimit(7);
    // Guards the replace below: were "50" not in the text, find would return npos and replace
    // would throw.
    ASSERT_NE(text("errors.too_many_local_games.message").find("50"), std::string::npos);
    ErrorPopup::ShowErrorMessage("errors.too_many_local_games");
    stepFrame();
    std::vector<std::string> shown;
    collectLabels(dialog(), &shown);
    std::string expected = text("errors.too_many_local_games.message");
    // Two characters give way to one, so the expected message reads 7 where it had 50.
    expected.replace(expected.find("50"), 2, "7");
    EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end());
}

TEST_F(ErrorPopupTest, AMissingTitleOrButtonFallsBackToTheDefaultTexts) {
    // A key without texts. Title and button come from errors.default, while the message shows the
    // missing key itself.
    ErrorPopup::ShowErrorMessage("errors.unheard_of");
    stepFrame();
    std::vector<std::string> shown;
    collectLabels(dialog(), &shown);
    // Comparing the complete list also proves that the dialog has no further label.
    EXPECT_EQ(shown, (std::vector<std::string>{text("errors.default.title"), "errors.unheard_of.message",
                                               text("errors.default.button")}));
}

TEST_F(ErrorPopupTest, EveryDialogIsReportedToTheTracker) {
    ErrorPopup::ShowErrorMessage("errors.no_game");
    // Read without stepping a frame, so the report is made when the error is asked for and not
    // when it is first drawn.
    const auto& counts = XTracker::GetTracker()->GetLoggedCounts();
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].counter, "pop_up");
    EXPECT_EQ(counts[0].kingdom, "client");
    EXPECT_EQ(counts[0].phylum, "error");
    EXPECT_EQ(counts[0].className, "errors.no_game");
    EXPECT_EQ(counts[0].value, 0);
}

// Runs the same touches against both looks; the low one is not modal, yet it must not let a touch
// through either.
class ErrorPopupTouchTest : public ErrorPopupTest, public ::testing::WithParamInterface<EP_PopupType> {};

TEST_P(ErrorPopupTouchTest, OnlyTheButtonClosesAndNothingBelowIsTouched) {
    int clicks = 0;
    ui::Button* below = ui::Button::create();
    // Without this the widget takes its size from its image and would not keep the full screen
    // size set next.
    below->ignoreContentAdaptWithSize(false);
    // Covers the whole screen around its middle, so a touch that leaks through anywhere adds to
    // clicks.
    below->setContentSize(Size(480, 320));
    below->setPosition(Vec2(240, 160));
    below->addClickEventListener([&clicks](Ref*) { ++clicks; });
    scene()->addChild(below);
    // Each look gets a key with texts of its own, and the taps below find title and message by
    // that key.
    const char* key = GetParam() == EP_Standard ? "errors.no_game" : "low_ink_menu";
    ErrorPopup::ShowErrorMessage(key, completes("closed"), GetParam());
    stepFrame();
    tapText(dialog(), text(std::string(key) + ".title"));
    tapText(dialog(), text(std::string(key) + ".message"));
    // Next to the texts, two opposite corners of the screen are tapped, where only the shade lies.
    tap(5, 5);
    tap(470, 310);
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(completed.empty());
    tapButton();
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(completed, std::vector<std::string>{"closed"});
    EXPECT_EQ(clicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Looks, ErrorPopupTouchTest, ::testing::Values(EP_Standard, EP_NonModalLow),
                         [](const ::testing::TestParamInfo<EP_PopupType>& info) {
                             return info.param == EP_Standard ? "Standard" : "NonModalLow";
                         });

TEST_F(ErrorPopupTest, ACompletionMayRemoveTheDialogItself) {
    // The completion takes the dialog off the scene in the middle of its own closing. The close
    // must cope with that and still bring up the next error once, not twice.
    ErrorPopup::ShowErrorMessage("errors.no_game",
                                 [this](void*) { director()->getRunningScene()->removeChildByTag(10); });
    ErrorPopup::ShowErrorMessage("errors.web_error");
    stepFrame();
    tapButton();
    stepFrame();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(shows("errors.web_error"));
}

TEST_F(ErrorPopupTest, ADialogRemovedByAnotherScreenLetsTheNextShowWithoutItsCompletion) {
    ErrorPopup::ShowErrorMessage("errors.no_game", completes("removed"));
    ErrorPopup::ShowErrorMessage("errors.web_error");
    stepFrame();
    // Removal from outside is not a close by the player: the completion is dropped, but the queue
    // moves on with the next frame.
    scene()->removeChildByTag(10);
    stepFrame();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(shows("errors.web_error"));
    EXPECT_TRUE(completed.empty());
}

TEST_F(ErrorPopupTest, ADialogGoneWithItsSceneLetsTheNextShowOnTheNewScene) {
    ErrorPopup::ShowErrorMessage("errors.no_game", completes("gone"));
    ErrorPopup::ShowErrorMessage("errors.web_error");
    stepFrame();
    Scene* next = Scene::create();
    director()->replaceScene(next);
    // Two frames are needed. The new scene replaces the old one and its dialog in the first, and
    // the waiting error follows on a later frame than the loss of the dialog.
    stepFrame();
    stepFrame();
    ASSERT_EQ(director()->getRunningScene(), next);
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(shows("errors.web_error"));
    EXPECT_TRUE(completed.empty());
    // The dialog on the new scene has to close like any other and leave nothing marked as showing.
    tapButton();
    EXPECT_FALSE(ErrorPopup::IsShowing());
}

// Until the next frame a scene just pushed or replaced is not the running one: an error asked for
// then shows on it, and the ones after it follow in order.
enum class SceneChange { Push, Replace };

class ErrorPopupSceneChangeTest : public ErrorPopupTest, public ::testing::WithParamInterface<SceneChange> {};

TEST_P(ErrorPopupSceneChangeTest, AnErrorAskedForInTheFrameOfTheChangeShowsOnTheNewScene) {
    Scene* next = Scene::create();
    switch (GetParam()) {
        case SceneChange::Push:
            director()->pushScene(next);
            break;
        case SceneChange::Replace:
            director()->replaceScene(next);
            break;
    }
    // Both requests come before the change takes effect, so neither may end up on the scene that
    // is about to leave the screen.
    ErrorPopup::ShowErrorMessage("errors.no_game", completes("first"));
    ErrorPopup::ShowErrorMessage("errors.web_error", completes("second"));
    // A single frame has to be enough for the change of scene and for the first dialog on it.
    stepFrame();
    ASSERT_EQ(director()->getRunningScene(), next);
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(shows("errors.no_game"));
    tapButton();
    stepFrame();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(shows("errors.web_error"));
    tapButton();
    EXPECT_EQ(completed, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(ErrorPopup::IsShowing());
}

INSTANTIATE_TEST_SUITE_P(Changes, ErrorPopupSceneChangeTest,
                         ::testing::Values(SceneChange::Push, SceneChange::Replace),
                         [](const ::testing::TestParamInfo<SceneChange>& info) {
                             switch (info.param) {
                                 case SceneChange::Push:
                                     return "Push";
                                 case SceneChange::Replace:
                                     return "Replace";
                             }
                             // Both values return above; this one only gives the lambda a return
                             // on every path.
                             return "";
                         });

// The program's start: the first scene is run, and errors are asked for before its first frame.
class ErrorPopupStartTest : public cctest::EngineGLTest {
protected:
    // Starts from the plain engine fixture so that the test itself runs the first scene.
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        director()->setProjection(Director::Projection::_2D);
        // Plain white 32 x 32 images stand in for the art, written into a folder on the search
        // path so that loading by name finds them.
        for (const char* image :
             {"MenuItem.png", "left_stretcher.png", "36x96_blue.png", "36x96_blue_left.png",
              "main_shadow_stretcher.png", "main_shadow_corner.png"})
            _folder.write(image, cctest::encodePngBytes(cctest::solidImage(32, 32, 255, 255, 255)));
        ErrorPopup::ResetQueue();
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
    }
    void TearDown() override {
        ErrorPopup::ResetQueue();
        cctest::EngineGLTest::TearDown();
    }
    // Counts on a given scene instead of the running one, so that the test can ask about the very
    // scene it created.
    size_t dialogsOn(Scene* scene) const {
        size_t count = 0;
        for (Node* child : scene->getChildren()) count += dynamic_cast<ErrorPopup*>(child) ? 1 : 0;
        return count;
    }

    cctest::TempFolder _folder;
    // Built from _folder's path, so it has to stay declared after it.
    cctest::SearchPathScope _paths{_folder.path()};
};

TEST_F(ErrorPopupStartTest, ErrorsAskedForBeforeTheFirstFrameShowOnTheFirstScene) {
    Scene* first = Scene::create();
    // The scene is only handed over here and becomes the running one with the first frame, so both
    // errors are asked for while none is running.
    director()->runWithScene(first);
    ErrorPopup::ShowErrorMessage("errors.no_game");
    ErrorPopup::ShowErrorMessage("errors.web_error");
    // Only the second one waits; the first has already taken its place as the dialog to show,
    // although no frame has run.
    EXPECT_EQ(ErrorPopup::PendingCount(), 1u);
    stepFrame();
    ASSERT_EQ(director()->getRunningScene(), first);
    EXPECT_EQ(dialogsOn(first), 1u);
    EXPECT_TRUE(ErrorPopup::IsShowing());
    first->removeChildByTag(10);  // the next one follows on the next frame
    stepFrame();
    EXPECT_EQ(dialogsOn(first), 1u);
    EXPECT_EQ(ErrorPopup::PendingCount(), 0u);
}

TEST_F(ErrorPopupTest, TheNextErrorAfterACompletionThatChangesTheScreenShowsOnTheNewScreen) {
    Scene* next = nullptr;
    // next is captured by reference because it is set only when the tap runs the completion; the
    // checks below read it afterwards.
    ErrorPopup::ShowErrorMessage("errors.no_game", [&next](void*) {
        next = Scene::create();
        Director::getInstance()->replaceScene(next);
    });
    ErrorPopup::ShowErrorMessage("errors.web_error");
    stepFrame();
    tapButton();
    // The first frame brings in the scene set by the completion; the second leaves room for the
    // waiting error to show there.
    stepFrame();
    stepFrame();
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(director()->getRunningScene(), next);
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(shows("errors.web_error"));
}

TEST_F(ErrorPopupTest, ADialogBuiltButNeverAddedLetsTheNextShow) {
    // Creating a dialog without adding it to a scene must not mark the queue as busy, or later
    // errors would wait behind a dialog nobody can close.
    ASSERT_NE(ErrorPopup::create("errors.no_game", nullptr, EP_Standard), nullptr);
    EXPECT_FALSE(ErrorPopup::IsShowing());
    stepFrame();  // the unused dialog goes with the frame's autorelease pool
    ErrorPopup::ShowErrorMessage("errors.web_error");
    stepFrame();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(shows("errors.web_error"));
}

TEST_F(ErrorPopupTest, ARequestWhileADiscardedDialogsFollowersWaitComesAfterThem) {
    ErrorPopup::ShowErrorMessage("errors.no_game");
    ErrorPopup::ShowErrorMessage("errors.web_error");
    stepFrame();
    scene()->removeChildByTag(10);  // the next waiting one shows on the next frame
    // No dialog is on the scene at this moment, but web_error is still waiting. The new request
    // may not take the free place and has to go behind it.
    ErrorPopup::ShowErrorMessage("errors.login_failed");
    stepFrame();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(shows("errors.web_error"));
    tapButton();
    stepFrame();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(shows("errors.login_failed"));
}

TEST_F(ErrorPopupTest, AWaitingRequestWithoutAKeyIsSkippedAndTheOnesBehindItShow) {
    ErrorPopup::ShowErrorMessage("errors.no_game");
    // Skipping this request also drops its completion, which is why completed stays empty at the
    // end.
    ErrorPopup::ShowErrorMessage("", completes("empty"));
    ErrorPopup::ShowErrorMessage("errors.web_error");
    stepFrame();
    tapButton();
    stepFrame();
    EXPECT_TRUE(shows("errors.web_error"));
    // Zero shows that one close has removed both the skipped request and the one now shown.
    EXPECT_EQ(ErrorPopup::PendingCount(), 0u);
    EXPECT_TRUE(completed.empty());
}

// A burst of failures queues every request; a close walks past keyless ones without piling up calls,
// and the rest keep their order.
TEST_F(ErrorPopupTest, TenThousandWaitingRequestsStayQueuedInOrder) {
    ErrorPopup::ShowErrorMessage("errors.no_game");
    for (int i = 0; i < 9998; ++i) ErrorPopup::ShowErrorMessage("", completes("keyless"));
    ErrorPopup::ShowErrorMessage("errors.web_error", completes("second"));
    ErrorPopup::ShowErrorMessage("errors.no_game", completes("third"));
    // The first error shows and is not counted: 9998 without a key and two real ones make 10000.
    EXPECT_EQ(ErrorPopup::PendingCount(), 10000u);
    stepFrame();
    tapButton();
    stepFrame();
    EXPECT_TRUE(shows("errors.web_error"));
    // A single tap has dropped all 9998 and taken web_error out to show it, leaving only the last
    // request.
    EXPECT_EQ(ErrorPopup::PendingCount(), 1u);
    tapButton();
    stepFrame();
    EXPECT_TRUE(shows("errors.no_game"));
    tapButton();
    EXPECT_FALSE(ErrorPopup::IsShowing());
    // None of the 9998 skipped completions ran, and the two real ones ran in the order asked.
    EXPECT_EQ(completed, (std::vector<std::string>{"second", "third"}));
}

TEST_F(ErrorPopupTest, TheZoomingDialogShowsAtOnceOverAnotherAndTheNextWaitingOneFollowsIt) {
    ErrorPopup::ShowErrorMessage("errors.no_game");
    ErrorPopup::ShowErrorMessage("errors.web_error");
    // Does not queue: it opens at once, so two dialogs are on the scene before any frame has run,
    // with web_error still waiting.
    ErrorPopupAnimated::ShowErrorMessage("errors.save_to_gallery", completes("zoomed"));
    ASSERT_EQ(dialogs().size(), 2u);
    ErrorPopup* zooming = dialog();
    Node* menu = zooming->GetBuilder()->GetPopup();
    // The menu starts at scale 0 and grows over the frames below: partly open after two steps of
    // 0.05, at full size after four.
    EXPECT_EQ(menu->getScale(), 0);
    stepFrame(0.05f);
    stepFrame(0.05f);
    EXPECT_GT(menu->getScale(), 0);
    EXPECT_LT(menu->getScale(), 1);
    for (int i = 0; i < 2; ++i) stepFrame(0.05f);
    EXPECT_EQ(menu->getScale(), 1);
    EXPECT_TRUE(shows("errors.save_to_gallery"));

    tapText(zooming, "OK");
    // Right after the tap there are still two dialogs and the completion has not run; it waits for
    // the frames that follow.
    EXPECT_EQ(dialogs().size(), 3u - 1u);
    EXPECT_TRUE(completed.empty());
    for (int i = 0; i < 4; ++i) stepFrame(0.05f);
    EXPECT_EQ(completed, std::vector<std::string>{"zoomed"});
    auto all = dialogs();
    ASSERT_EQ(all.size(), 2u);
    // The dialog underneath was never closed, yet the end of the zooming one let web_error in
    // above it. The queue can therefore have two of its dialogs on the scene after a zooming one.
    EXPECT_NE(findLabel(all[0], text("errors.no_game.message")), nullptr);
    EXPECT_NE(findLabel(all[1], text("errors.web_error.message")), nullptr);
}

// Every key the game passes to the dialog has its three English texts in the bundle.
TEST(ErrorPopupTextsTest, EveryKeyTheGameShowsHasTitleMessageAndButtonInEnglish) {
    LocalizationManager* strings = LocalizationManager::GetInstance();
    strings->LoadLanguage("en_us");
    const char* keys[] = {"errors.auto_login_failed",
                          "errors.blank_email",
                          "errors.blank_email_username",
                          "errors.create_email_account.validation",
                          "errors.create_fb_account",
                          "errors.create_game_list",
                          "errors.create_login_failed",
                          "errors.create_user_name",
                          "errors.default",
                          "errors.update_account.login",
                          "errors.facebook_login_failed",
                          "errors.fb_permission_refused",
                          "errors.forgot_password.invalid_email",
                          "errors.forgot_password.missing_email",
                          "errors.load_game_list",
                          "errors.load_user_data",
                          "errors.login_failed",
                          "errors.login_failed.invalid_password",
                          "errors.multiple_logins",
                          "errors.no_game",
                          "errors.password_mismatch",
                          "errors.save_drawing",
                          "errors.save_game_list",
                          "errors.save_guess_track",
                          "errors.save_to_gallery",
                          "errors.save_user_data",
                          "errors.too_many_local_games",
                          "errors.too_many_random_games",
                          "errors.web_error",
                          "forgot_password_menu.password_sent",
                          "weekly_challenge.fb_share.error",
                          "out_of_ink_menu",
                          "low_ink_menu"};
    // Keeps the list from changing unnoticed: a key added or taken out means changing this number
    // too.
    EXPECT_EQ(std::size(keys), 33u);
    // Each key is copied into a std::string so that the part can be added to it with +.
    for (const std::string key : keys) {
        for (const char* part : {".title", ".message", ".button"}) {
            // Validity is checked apart from the text, because looking up a missing key can give
            // back the key itself, as the fallback test shows, and that is not empty either.
            EXPECT_TRUE(strings->IsValidKey(key + part)) << key + part;
            EXPECT_FALSE(strings->GetLanguageString(key + part).empty()) << key + part;
        }
    }
}

}  // namespace
