/*
 * Checks how typed text, deletions and keyboard notices travel from the shared IME dispatcher to
 * delegates. Field writes attach, detach and keyboard events into a log the test supplies and
 * keeps inserted bytes in its own text, so a test compares both with what it expects. The
 * dispatcher is one object for the whole process, so a test must end with nothing attached, by
 * detaching or by destroying the attached field. The last test takes the longer way: events
 * injected into an SDL window are polled through the view and must arrive at the same delegate.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/IMEDelegate.h"
#include "base/IMEDispatcher.h"
#include "platform/linux/GLContextProvider.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"

using namespace cocos2d;

namespace {

// A text field as the platform keyboard sees it: it records what reaches it.
class Field : public IMEDelegate {
public:
    // The log is held by reference and must outlive the field, so the tests declare it first. The
    // two flags fix the field's answers when the dispatcher asks whether it may take or give up
    // the keyboard.
    Field(std::string name, std::vector<std::string>& log, bool canAttach = true, bool canDetach = true)
        : _name(std::move(name)), _log(log), _canAttach(canAttach), _canDetach(canDetach) {}

    std::string text;

protected:
    bool canAttachWithIME() override { return _canAttach; }
    bool canDetachWithIME() override { return _canDetach; }
    void didAttachWithIME() override { _log.push_back(_name + " attached"); }
    void didDetachWithIME() override { _log.push_back(_name + " detached"); }
    void insertText(const char* t, size_t len) override { text.append(t, len); }
    // Removes one byte, not one character, and does nothing on empty text, where pop_back would be
    // undefined.
    void deleteBackward() override {
        if (!text.empty()) text.pop_back();
    }
    // The height is cut to an integer so that the log entry reads "216" and not a decimal
    // fraction.
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override {
        _log.push_back(_name + " will show " + std::to_string(static_cast<int>(info.end.size.height)));
    }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { _log.push_back(_name + " did hide"); }

private:
    std::string _name;
    std::vector<std::string>& _log;
    bool _canAttach;
    bool _canDetach;
};

using Strings = std::vector<std::string>;

IMEDispatcher* ime() {
    return IMEDispatcher::sharedDispatcher();
}

TEST(IMEDispatcherTest, TypedTextAndDeletionReachOnlyTheAttachedDelegate) {
    Strings log;
    Field a("a", log), b("b", log);
    // Nothing is attached yet, so these bytes are dropped; they must not turn up in a later.
    ime()->dispatchInsertText("lost", 4);
    ASSERT_TRUE(a.attachWithIME());
    // The é takes two bytes, so a length of 6 covers "héllo" and leaves out ", world". The
    // deletion below then takes the "o", which gives "héll".
    ime()->dispatchInsertText("h\xC3\xA9llo, world", 6);  // length in bytes, not terminated there
    ime()->dispatchInsertText("", 0);
    // A null pointer must be stopped before the delegate whatever the length says, since Field
    // would append from it.
    ime()->dispatchInsertText(nullptr, 3);
    ime()->dispatchDeleteBackward();
    EXPECT_EQ(a.text, "h\xC3\xA9ll");
    EXPECT_EQ(b.text, "");
    EXPECT_TRUE(a.detachWithIME());
    EXPECT_EQ(log, (Strings{"a attached", "a detached"}));
}

TEST(IMEDispatcherTest, AttachmentMovesOnlyWhenBothSidesAgree) {
    Strings log;
    Field a("a", log);
    Field refuses("refuses", log, false, true);
    Field clingy("clingy", log, true, false);

    EXPECT_FALSE(refuses.attachWithIME());
    ASSERT_TRUE(a.attachWithIME());
    EXPECT_TRUE(a.attachWithIME());  // already attached: nothing happens
    EXPECT_FALSE(refuses.attachWithIME());
    // The current holder is asked too: a agrees to let go, so "a detached" is logged before
    // "clingy attached".
    EXPECT_TRUE(clingy.attachWithIME());
    // a would accept the keyboard, but clingy refuses to give it up, so clingy stays attached and
    // receives the "x" below. Only its destruction at the end of the test frees the dispatcher.
    EXPECT_FALSE(a.attachWithIME());
    EXPECT_FALSE(a.detachWithIME());  // not the attached one
    EXPECT_FALSE(clingy.detachWithIME());
    ime()->dispatchInsertText("x", 1);
    EXPECT_EQ(clingy.text, "x");
    EXPECT_EQ(log, (Strings{"a attached", "a detached", "clingy attached"}));
}

TEST(IMEDispatcherTest, DestroyedAttachedDelegateLeavesNoneAttached) {
    Strings log;
    Field survivor("survivor", log);
    {
        // The inner scope destroys this field while it is still attached, so the insert that
        // follows would reach a dead object if the dispatcher kept its pointer.
        Field doomed("doomed", log);
        ASSERT_TRUE(doomed.attachWithIME());
    }
    ime()->dispatchInsertText("x", 1);
    EXPECT_EQ(survivor.text, "");
    // Not told it lost the keyboard, and the next delegate attaches without a hand-over.
    EXPECT_EQ(log, Strings{"doomed attached"});
    EXPECT_TRUE(survivor.attachWithIME());
    EXPECT_TRUE(survivor.detachWithIME());
}

// Notices, unlike text, do not depend on attachment: newer is never attached and still hears both,
// ahead of older because it was created later.
TEST(IMEDispatcherTest, KeyboardNoticesReachEveryDelegateNewestFirst) {
    Strings log;
    Field older("older", log), newer("newer", log);
    ASSERT_TRUE(older.attachWithIME());
    IMEKeyboardNotificationInfo info;
    info.end = Rect(0, 0, 320, 216);
    ime()->dispatchKeyboardWillShow(info);
    ime()->dispatchKeyboardDidHide(info);
    EXPECT_TRUE(older.detachWithIME());
    EXPECT_EQ(log, (Strings{"older attached", "newer will show 216", "older will show 216", "newer did hide",
                            "older did hide", "older detached"}));
}

}  // namespace

// --- From the SDL window ---

namespace {

// Under CTest SDL runs its offscreen driver; injected events go through SDL's own queue and come back
// through the window's poll, as typed keys would.
TEST(IMEFromSDLWindowTest, TypedTextAndBackspaceReachTheAttachedDelegate) {
    // Declared before the window and therefore destroyed after it. That is why the test clears the
    // pool by hand at the end: left to the destructor, the view and surface would outlive the
    // window.
    AutoreleasePool pool("ime sdl");
    GLContextAttributes attributes;
    attributes.width = 320;
    attributes.height = 240;
    std::unique_ptr<GLContextProvider> window = GLContextProvider::create(attributes, "sdl");
    ASSERT_NE(window, nullptr);
    ASSERT_STREQ(window->getBackendName(), "sdl");
    // The surface gets a plain pointer; the unique_ptr keeps ownership of the window.
    GLSurfaceView* surface = GLSurfaceView::createWithProvider(window.get());
    ASSERT_NE(surface, nullptr);
    GLViewImpl* view = GLViewImpl::createWithEAGLView(surface);
    ASSERT_NE(view, nullptr);

    Strings log;
    Field field("field", log);
    ASSERT_TRUE(field.attachWithIME());
    view->setIMEKeyboardState(true);

    // Queues one event in the window; nothing reaches the field until pollEvents runs. The default
    // key is only a filler for text events.
    auto type = [&](InputEvent::Type kind, const std::string& text, GLKey key = GLKey::Return) {
        InputEvent event;
        event.type = kind;
        event.text = text;
        event.key = key;
        window->injectEvent(event);
    };
    type(InputEvent::Type::TextInserted, "caf\xC3\xA9");
    type(InputEvent::Type::KeyPressed, "", GLKey::Backspace);
    // The release must not delete a second time: one deletion turns the bytes 63 61 66 C3 A9 into
    // 63 61 66 C3, and a second would take C3 as well.
    type(InputEvent::Type::KeyReleased, "", GLKey::Backspace);
    type(InputEvent::Type::TextInserted, "e!");
    view->pollEvents();
    // Backspace takes the last byte here: the delegate decides what a character is.
    EXPECT_EQ(field.text, std::string("caf\xC3") + "e!");

    // With the keyboard state off, text is no longer passed on, although the field is still
    // attached.
    view->setIMEKeyboardState(false);
    type(InputEvent::Type::TextInserted, "late");
    view->pollEvents();
    EXPECT_EQ(field.text, std::string("caf\xC3") + "e!");
    EXPECT_TRUE(field.detachWithIME());
    // The view and its surface go before the window they draw on.
    pool.clear();
}

}  // namespace
