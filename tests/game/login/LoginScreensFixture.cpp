/*
 * Drives the login screen for the tests the way a player would, and asks the server directly where
 * the screen cannot tell. ReachLoginScreen comes first: it cold-starts the game and supplies the
 * client list and variant that decide the layout. The lookups then search the visible nodes and
 * return null when nothing matches. Tap and Type turn a found node into window coordinates and
 * inject input there, which takes effect as frames are stepped. StoredPasswordLogsIn goes round
 * the interface and sends its own login request.
 */
#include "LoginScreensFixture.h"

#include <httplib.h>
#undef DELETE
#include <rapidjson/document.h>

#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "PreLoginExperimentVariantEvent.h"
#include "Secrets.h"
#include "base/Director.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/login/LoginScene.h"
#include "support/InjectedInput.h"
#include "ui/Text.h"

namespace gametest {

namespace {

// Searches depth first and returns the first match in child order, testing a node before its
// children. An invisible node hides its whole subtree, and a null root gives null.
template <class T, class Match>
T* FindShownNode(cocos2d::Node* node, const Match& match) {
    if (node == nullptr || !node->isVisible()) return nullptr;
    if (auto* found = dynamic_cast<T*>(node); found != nullptr && match(found)) return found;
    for (cocos2d::Node* child : node->getChildren()) {
        if (T* found = FindShownNode<T>(child, match)) return found;
    }
    return nullptr;
}

}  // namespace

// A failed ASSERT leaves this function but not the test that called it, so callers still have to
// check Login() for null.
void LoginScreensFixture::ReachLoginScreen(const std::string& clientIds, int variant) {
    // Variants an earlier test received would show the screen before this test's arrive.
    ExperimentManager::getInstance()->Reset();
    // Emptied before the start, so the wait below ends only when this start's configuration has
    // filled it.
    GameConstants::SetLoginOptionsClientIds("");
    ColdStart();
    // Without a token the experiments give up after a few seconds of frames and the screen comes with
    // the default variants as soon as the configuration is in; a configuration slower than that (a
    // loaded machine) would show the wrong layout. The test hands the variants over itself instead.
    ExperimentManager::getInstance()->Reset();
    // The configuration document sets the client list; the screen is made once the variants arrive.
    ASSERT_TRUE(PumpUntil([] { return !GameConstants::GetLoginOptionsClientIds().empty(); }));
    // Replaced after the configuration has arrived; done earlier, the configuration would
    // overwrite it.
    GameConstants::SetLoginOptionsClientIds(clientIds);
    ExperimentManager* experiments = ExperimentManager::getInstance();
    if (variant < 0) {
        // The event is fired with no variants held, so the screen is made as for a player who
        // received none.
        experiments->Reset();
        PreLoginExperimentVariantEvent event;
        EventManager::GetInstance()->FireEvent(&event);
    } else {
        SetupDefaultExperiments();
        rapidjson::Document reply;
        const std::string name = _experiments[ExperimentManager::KD_LOGIN_OPTIONS];
        // Variant 3 gives {"<name>":{"variant":3}}, which takes the same path as a reply from the
        // server.
        const std::string text = "{\"" + name + R"(":{"variant":)" + std::to_string(variant) + "}}";
        reply.Parse(text.c_str());
        experiments->parseRPOXCallResponse(reply);
    }
    ASSERT_TRUE(PumpUntil([this] { return Login() != nullptr && !SpinnerShown(); }));
    PumpFrames(30);
}

// Compares the whole string. Text links are tried first, so a link wins over a plain label showing
// the same text.
cocos2d::Node* LoginScreensFixture::ShownString(cocos2d::Node* root, const std::string& text) const {
    if (cocos2d::ui::Text* link = FindShownNode<cocos2d::ui::Text>(
            root, [&text](cocos2d::ui::Text* t) { return t->getString() == text; }))
        return link;
    return FindShownNode<cocos2d::Label>(
        root, [&text](cocos2d::Label* label) { return label->getString() == text; });
}

// Finds the field by its placeholder, not its content, so it is still found after text was typed.
cocos2d::ui::EditBox* LoginScreensFixture::Field(cocos2d::Node* root, const std::string& hintKey) const {
    const std::string hint = Text(hintKey);
    return FindShownNode<cocos2d::ui::EditBox>(
        root, [&hint](cocos2d::ui::EditBox* box) { return hint == box->getPlaceHolder(); });
}

// Takes the node's centre to world coordinates, then to the window by scale and viewport offset:
// world x 100 at scale 0.5 with the viewport starting at 20 gives 70.
cocos2d::Vec2 LoginScreensFixture::WindowPoint(cocos2d::Node* node) const {
    const cocos2d::Size size = node->getContentSize();
    const cocos2d::Vec2 world = node->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2));
    const cocos2d::Rect port = glView()->getViewPortRect();
    return {world.x * glView()->getScaleX() + port.origin.x, world.y * glView()->getScaleY() + port.origin.y};
}

void LoginScreensFixture::Tap(cocos2d::Node* node, int frames) {
    ASSERT_NE(node, nullptr);
    const cocos2d::Vec2 point = WindowPoint(node);
    cctest::InjectedInput input(gl());
    input.tap(point.x, point.y);
    // The window's input reaches the view at the next frame's poll.
    stepFrame();
    PumpFrames(frames);
}

void LoginScreensFixture::Type(cocos2d::Node* root, const std::string& hintKey, const std::string& text) {
    // The tap comes first because the text goes to the field that has the focus.
    Tap(Field(root, hintKey));
    cctest::InjectedInput input(gl());
    input.text(text);
    stepFrame();
}

void LoginScreensFixture::DismissError() {
    for (cocos2d::Node* child : scene()->getChildren()) {
        auto* dialog = dynamic_cast<ErrorPopup*>(child);
        if (dialog == nullptr) continue;
        // The dialog may carry either button text; the first one shown is tapped.
        for (const char* button : {"errors.default.button", "errors.web_error.button"}) {
            if (cocos2d::Node* label = ShownText(dialog, button)) return Tap(label, 30);
        }
    }
    FAIL() << "no error dialog";
}

// Logs in over HTTP with the stored address and password, and is true only if the reply names the
// user the game has stored.
bool LoginScreensFixture::StoredPasswordLogsIn() const {
    httplib::Client client("127.0.0.1", port);
    const std::string signature =
        gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret());
    httplib::Params params{{"app_name", "vellorymobile"},
                           {"device_id", "iPhone9,1"},
                           {"signature", signature},
                           {"sku", "paid"},
                           {"v", "1"},
                           {"email_address", GameSettings::GetEmailLogin()},
                           {"password", GameSettings::GetEmailLoginPassword()}};
    const auto reply = client.Get("/mobile_controller/login", params, httplib::Headers());
    rapidjson::Document document;
    // With no reply the text "null" is parsed, which is valid but no object, so the result is
    // false and not a crash.
    document.Parse(reply ? reply->body.c_str() : "null");
    return document.IsObject() && document.HasMember("user_id") && document["user_id"].IsUint64() &&
           document["user_id"].GetUint64() == GameSettings::GetMobileUserID();
}

}  // namespace gametest
