#include <gtest/gtest.h>

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>

#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "2d/LabelProtocol.h"
#include "2d/Layer.h"
#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "AppController.h"
#include "AppDelegate.h"
#include "BoardProbe.h"
#include "CommandManager.h"
#include "CurrencyManager.h"
#include "DevicePushSource.h"
#include "EconomyOutbox.h"
#include "FirstRunSignUp.h"
#include "Game.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "InviteManager.h"
#include "LoginManager.h"
#include "MainScene.h"
#include "RecentlyJoinedFriendsData.h"
#include "RevisionedSaver.h"
#include "TitleBar.h"
#include "support/UnseenFrameTarget.h"
#include "ServerBlob.h"
#include "UserManager.h"
#include "WebRequest.h"
#include "base/Director.h"
#include "base/RandomHelper.h"
#include "base/Scheduler.h"
#include "network/HttpClient.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/WordOfferRandom.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/CustomButton.h"
#include "game/ui/IMenuCallback.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/panels/DrawControlPanel.h"
#include "game/view/screens/AbstractScreen.h"
#include "platform/LocalNotificationService.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/RemoteNotificationServiceLinux.h"
#include "support/InjectedInput.h"
#include "support/WaitBudget.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

namespace gametest {
namespace {

// One player of the two-player runs: the whole start-up of the game in this process, over the server
// the parent names, driven line by line on standard input (see PlayerProcess.h for the commands).
// Without CC_TWOPLAYER_CLIENT the test has nothing to do.
class PlayerClient : public BundleUIFixture {
protected:
    void SetUp() override {
        if (std::getenv("CC_TWOPLAYER_CLIENT") == nullptr) GTEST_SKIP() << "run by the two-player test only";
        BundleUIFixture::SetUp();
        unseen = std::make_unique<cctest::UnseenFrameTarget>();
        const std::string folder = std::string(std::getenv("CC_DATA_DIR")) + "/";
        cocos2d::FileUtils::getInstance()->createDirectory(folder);
        static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())->setWritablePath(folder);
        if (const char* seed = std::getenv("CC_RANDOM_SEED")) {
            // As the program's start-up does with the same setting.
            cocos2d::RandomHelper::getEngine().seed(
                static_cast<std::mt19937::result_type>(std::strtoul(seed, nullptr, 10)));
            WordOfferRandom::FixSeed(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)));
        }
        Game::Reset();
        GameSettings::Shutdown();
        app = std::make_unique<AppDelegate>();
        AppController controller;
        // The desktop's push service, as the program sets it up, for a run that follows pushes.
        if (std::getenv("CC_TWOPLAYER_PUSHES") != nullptr) ConnectPushService(folder);
        controller.didFinishLaunching({}, [this]() -> cocos2d::GLView* { return glView(); });
        // The tracking service's token, which a run that needs experiment variants hands over.
        if (const char* token = std::getenv("CC_TWOPLAYER_ANON_TOKEN")) {
            GameSettings::SetAnonToken(token);
            GameSettings::SetAnonTokenExpiry(std::numeric_limits<unsigned>::max());
        }
        // The referee starts the game as a player's does, so that its canvases are made alike, but never
        // logs in: it only replays tracks on canvases of its own.
        if (std::getenv("CC_TWOPLAYER_REFEREE") != nullptr) return;
        signUp = std::make_unique<FirstRunSignUp>(std::getenv("CC_PLAYER_NAME"),
                                                  FirstRunSignUp::WayFromEnvironment(true));
        // The letter pool of a guess is drawn from a generator seeded with the clock; the scripted runs
        // give it a fixed second, so that two runs store the same guess tracks.
        if (const char* seed = std::getenv("CC_RANDOM_SEED")) {
            const std::time_t second = static_cast<std::time_t>(std::strtoul(seed, nullptr, 10));
            if (auto* rack = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK)) {
                rack->setClock([second] { return second; });
            }
        }
    }

    void TearDown() override {
        // A skipped client set nothing up; a serving one ends its process itself.
    }

    // One frame of the game: the scripted clock moves 1/60 s. What other threads hand back gets a
    // moment before the frame, and a request out on the network thread gets up to the reply moment
    // (support/WaitBudget.h) to come back: so a round trip takes as many frames however busy the machine
    // is, while a call the server delays or holds on purpose still spans frames. Only a frame a check
    // reads off the screen is drawn there (see UnseenFrameTarget).
    void Frame(bool onScreen = false) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto* http = cocos2d::network::HttpClient::getInstance();
        cctest::waitUntil([http] { return !http->hasRequestsOut(); }, cctest::kReplyMoment);
        if (signUp) signUp->Tick();
        StepUnseen(onScreen);
    }

    void StepUnseen(bool onScreen = false) {
        if (onScreen || !unseen->ready()) {
            stepFrame();
            return;
        }
        unseen->bind();
        stepFrame();
        glBindFramebuffer(GL_FRAMEBUFFER, gl().getDefaultFramebuffer());
    }

    template <typename Done>
    std::string FramesUntil(Done done, int limit) {
        for (int frame = 0; frame < limit; ++frame) {
            if (done()) return "ok " + std::to_string(frame);
            Frame();
        }
        return done() ? "ok " + std::to_string(limit) : "fail " + Status();
    }

    static RecentlyJoinedFriendsData* InviteRecord() {
        return IncrementalFeatureManager::GetInstance()->FindLocalRecord<RecentlyJoinedFriendsData>();
    }

    static GameboardModel* Board() { return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD); }

    static std::string TopScreen() {
        cocos2d::Node* top = NavigationController::sharedController()->getCurrentNode();
        if (top == nullptr) return "none";
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(*top).name(), nullptr, nullptr, &status);
        std::string text = status == 0 && name ? name : typeid(*top).name();
        std::free(name);
        return text;
    }

    std::string Status() const {
        std::ostringstream out;
        GameboardModel* board = Board();
        out << "state=" << (board ? static_cast<int>(board->getState()) : -1) << " screen=" << TopScreen()
            << " signedup=" << (signUp && signUp->HasSignedUp() ? 1 : 0);
        return out.str();
    }

    std::string Run(const std::string& line);
    std::optional<std::string> RunWait(const std::string& command, std::istringstream& in,
                                       cctest::InjectedInput& input);
    std::optional<std::string> RunInput(const std::string& command, std::istringstream& in,
                                        cctest::InjectedInput& input);
    std::optional<std::string> RunRead(const std::string& command, std::istringstream& in,
                                       cctest::InjectedInput& input);

    // The labels a player can see, in drawing order of the running scene.
    static void VisibleLabels(cocos2d::Node* node, std::vector<cocos2d::Node*>& out) {
        if (node == nullptr || !node->isVisible()) return;
        if (dynamic_cast<cocos2d::LabelProtocol*>(node) != nullptr) out.push_back(node);
        for (cocos2d::Node* child : node->getChildren()) VisibleLabels(child, out);
    }
    // A visible label reads the text.
    static bool LabelShows(const std::string& text) {
        const std::vector<cocos2d::Node*> labels = VisibleLabels();
        return std::any_of(labels.begin(), labels.end(),
                           [&text](cocos2d::Node* label) { return TextOf(label) == text; });
    }

    static std::vector<cocos2d::Node*> VisibleLabels() {
        std::vector<cocos2d::Node*> labels;
        VisibleLabels(cocos2d::Director::getInstance()->getRunningScene(), labels);
        return labels;
    }
    template <typename T>
    static void FindAll(cocos2d::Node* node, std::vector<T*>& out) {
        if (node == nullptr || !node->isVisible()) return;
        if (auto* found = dynamic_cast<T*>(node)) out.push_back(found);
        for (cocos2d::Node* child : node->getChildren()) FindAll<T>(child, out);
    }
    static std::vector<cocos2d::ui::Button*> VisibleButtons() {
        std::vector<cocos2d::ui::Button*> buttons;
        FindAll(cocos2d::Director::getInstance()->getRunningScene(), buttons);
        return buttons;
    }
    // The first visible node of the class, depth first.
    template <typename T>
    static T* Find(cocos2d::Node* node) {
        if (node == nullptr || !node->isVisible()) return nullptr;
        if (auto* found = dynamic_cast<T*>(node)) return found;
        for (cocos2d::Node* child : node->getChildren()) {
            if (T* found = Find<T>(child)) return found;
        }
        return nullptr;
    }
    static const std::string& TextOf(cocos2d::Node* label) {
        return dynamic_cast<cocos2d::LabelProtocol*>(label)->getString();
    }
    // The middle of a node in window points of the frame, y up.
    cocos2d::Vec2 WindowPoint(cocos2d::Node* node) const {
        const cocos2d::Size size = node->getContentSize();
        const cocos2d::Vec2 world = node->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2));
        const cocos2d::Rect port = glView()->getViewPortRect();
        return {world.x * glView()->getScaleX() + port.origin.x,
                world.y * glView()->getScaleY() + port.origin.y};
    }

    std::string Under(const cocos2d::Vec2& at) const {
        const cocos2d::Rect port = glView()->getViewPortRect();
        const cocos2d::Vec2 world((at.x - port.origin.x) / glView()->getScaleX(),
                                  (at.y - port.origin.y) / glView()->getScaleY());
        std::string out;
        UnderNode(cocos2d::Director::getInstance()->getRunningScene(), world, out);
        if (auto* home = dynamic_cast<MainScene*>(NavigationController::sharedController()->getCurrentNode()))
            out += " trays news=" + std::to_string(home->isNewsTrayOpen()) +
                   " w2e=" + std::to_string(home->isW2ETrayOpen());
        return out;
    }
    static void UnderNode(cocos2d::Node* node, const cocos2d::Vec2& world, std::string& out) {
        if (node == nullptr || !node->isVisible()) return;
        const cocos2d::Vec2 local = node->convertToNodeSpace(world);
        const cocos2d::Size size = node->getContentSize();
        if (local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height &&
            size.width > 0 && size.height > 0) {
            int status = 0;
            char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
            out += (status == 0 && name ? name : typeid(*node).name());
            std::free(name);
            if (auto* widget = dynamic_cast<cocos2d::ui::Widget*>(node))
                out += widget->isTouchEnabled() ? "(touch)" : "(no touch)";
            out += "|";
        }
        for (cocos2d::Node* child : node->getChildren()) UnderNode(child, world, out);
    }

    // --- Where a tap reaches ---
    // A tap meets the node drawn on top at its point, as a player's finger does: the target is tapped
    // only when it is inside the window and that node is the target or part of it. Otherwise a popup
    // over it is closed by its own button, or the list holding it is dragged until it shows; failing
    // that, the answer names what covers it.
    using Finder = std::function<cocos2d::Node*()>;
    std::string TapReaching(const Finder& find, const std::string& what, cctest::InjectedInput& input);
    std::string ReachOf(cocos2d::Node* target, cocos2d::Node*& cover) const;
    bool ClosePopup(cocos2d::Node* popup, cctest::InjectedInput& input);
    bool WaitUntilStill(const Finder& find);
    void DragToward(cocos2d::ui::ScrollView* list, const cocos2d::Vec2& at, cctest::InjectedInput& input);

    // The world point of a window point of the frame, y up.
    cocos2d::Vec2 WorldPoint(const cocos2d::Vec2& at) const {
        const cocos2d::Rect port = glView()->getViewPortRect();
        return {(at.x - port.origin.x) / glView()->getScaleX(), (at.y - port.origin.y) / glView()->getScaleY()};
    }
    bool InsideWindow(const cocos2d::Vec2& at) const {
        const cocos2d::Size frame = glView()->getFrameSize();
        return at.x >= 0 && at.y >= 0 && at.x < frame.width && at.y < frame.height;
    }
    static bool Contains(cocos2d::Node* node, const cocos2d::Vec2& world) {
        const cocos2d::Vec2 local = node->convertToNodeSpace(world);
        const cocos2d::Size size = node->getContentSize();
        return size.width > 0 && size.height > 0 && local.x >= 0 && local.y >= 0 && local.x <= size.width &&
               local.y <= size.height;
    }
    // What shows something at a point or takes a tap there.
    static bool Draws(cocos2d::Node* node) {
        if (auto* widget = dynamic_cast<cocos2d::ui::Widget*>(node)) return widget->isTouchEnabled();
        return dynamic_cast<cocos2d::Sprite*>(node) != nullptr ||
               dynamic_cast<cocos2d::LabelProtocol*>(node) != nullptr ||
               dynamic_cast<cocos2d::LayerColor*>(node) != nullptr ||
               dynamic_cast<cocos2d::DrawNode*>(node) != nullptr;
    }
    // The nodes drawn at the world point, in the order a frame draws them (children below zero before
    // their parent), those a clipping layout cuts away left out.
    static void DrawnAt(cocos2d::Node* node, const cocos2d::Vec2& world, std::vector<cocos2d::Node*>& out) {
        if (node == nullptr || !node->isVisible()) return;
        auto* layout = dynamic_cast<cocos2d::ui::Layout*>(node);
        if (layout != nullptr && layout->isClippingEnabled() && !Contains(node, world)) return;
        std::vector<cocos2d::Node*> children(node->getChildren().begin(), node->getChildren().end());
        std::stable_sort(children.begin(), children.end(), [](cocos2d::Node* x, cocos2d::Node* y) {
            return x->getLocalZOrder() < y->getLocalZOrder();
        });
        auto child = children.begin();
        for (; child != children.end() && (*child)->getLocalZOrder() < 0; ++child) DrawnAt(*child, world, out);
        if (Draws(node) && Contains(node, world)) out.push_back(node);
        for (; child != children.end(); ++child) DrawnAt(*child, world, out);
    }
    cocos2d::Node* TopAt(const cocos2d::Vec2& at) const {
        std::vector<cocos2d::Node*> drawn;
        DrawnAt(cocos2d::Director::getInstance()->getRunningScene(), WorldPoint(at), drawn);
        return drawn.empty() ? nullptr : drawn.back();
    }
    // The node is the ancestor or the node itself.
    static bool Holds(cocos2d::Node* ancestor, cocos2d::Node* node) {
        for (; node != nullptr; node = node->getParent()) {
            if (node == ancestor) return true;
        }
        return false;
    }
    static std::string ClassOf(cocos2d::Node* node) {
        if (node == nullptr) return "nothing";
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
        std::string text = status == 0 && name ? name : typeid(*node).name();
        std::free(name);
        if (auto* label = dynamic_cast<cocos2d::LabelProtocol*>(node)) text += " \"" + label->getString() + "\"";
        return text;
    }
    // The popup a cover belongs to that does not hold the target: a layer answering its own menu.
    static cocos2d::Node* PopupOf(cocos2d::Node* cover, cocos2d::Node* target) {
        cocos2d::Node* popup = nullptr;
        for (cocos2d::Node* node = cover; node != nullptr; node = node->getParent()) {
            if (Holds(node, target)) break;
            if (dynamic_cast<cocos2d::Layer*>(node) != nullptr && dynamic_cast<IMenuCallback*>(node) != nullptr)
                popup = node;
        }
        return popup;
    }
    // The popup the node is part of: the nearest layer answering its own menu that is no screen.
    static cocos2d::Node* PopupHolding(cocos2d::Node* node) {
        for (; node != nullptr; node = node->getParent()) {
            if (dynamic_cast<AbstractScreen*>(node) != nullptr) return nullptr;
            if (dynamic_cast<cocos2d::Layer*>(node) != nullptr && dynamic_cast<IMenuCallback*>(node) != nullptr)
                return node;
        }
        return nullptr;
    }
    static cocos2d::ui::ScrollView* ListOf(cocos2d::Node* node) {
        for (; node != nullptr; node = node->getParent()) {
            if (auto* list = dynamic_cast<cocos2d::ui::ScrollView*>(node)) return list;
        }
        return nullptr;
    }
    static std::string LabelsOf(cocos2d::Node* node) {
        std::vector<cocos2d::Node*> labels;
        VisibleLabels(node, labels);
        std::string all;
        for (cocos2d::Node* label : labels) all += TextOf(label) + "|";
        return all;
    }
    // Times a tap may first close a popup or drag the list before it is given up.
    static constexpr int kMostMoves = 8;
    // Game time a popup takes to close, or a dragged list to stand still.
    static constexpr int kCloseFrames = 600;
    std::string name = std::getenv("CC_PLAYER_NAME") ? std::getenv("CC_PLAYER_NAME") : "player";

    BoardProbe::WindowPoint ToWindow() const {
        return [this](cocos2d::Node* node) { return WindowPoint(node); };
    }

    void ConnectPushService(const std::string& folder) {
        pushes = std::make_unique<cocos2d::RemoteNotificationServiceLinux>(
            cocos2d::RemoteNotificationServiceLinux::SettingsFromEnvironment(
                folder, [] { return GameSettings::GetInstallID(); }),
            DevicePushSource::Make());
        pushes->setDelegate(
            {[this](const std::string& token) { pushController.didRegisterForRemoteNotifications(token); },
             nullptr,
             [this](const cocos2d::RemoteNotificationService::Payload& payload, bool foreground) {
                 pushController.didReceiveRemoteNotification(payload, foreground);
             }});
        cocos2d::RemoteNotificationService::setInstance(pushes.get());
    }

    std::unique_ptr<cctest::UnseenFrameTarget> unseen;
    std::unique_ptr<AppDelegate> app;
    std::unique_ptr<FirstRunSignUp> signUp;
    AppController pushController;
    std::unique_ptr<cocos2d::RemoteNotificationServiceLinux> pushes;
};

// One command line in, one answer line out.
std::string PlayerClient::Run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    cctest::InjectedInput input(gl());
    for (auto group : {&PlayerClient::RunWait, &PlayerClient::RunInput, &PlayerClient::RunRead}) {
        if (std::optional<std::string> answer = (this->*group)(command, in, input)) return *answer;
    }
    return "fail unknown command " + command;
}

// Whether a tap on the target's middle reaches it: "" when it does, else what stops it, with the node
// drawn on top there.
std::string PlayerClient::ReachOf(cocos2d::Node* target, cocos2d::Node*& cover) const {
    const cocos2d::Vec2 at = WindowPoint(target);
    cover = nullptr;
    if (!InsideWindow(at)) return "is outside the window";
    cover = TopAt(at);
    if (cover != nullptr && (Holds(target, cover) || Holds(cover, target))) return "";
    // Within one popup its own menu takes the tap, whatever of the popup is drawn over the row.
    cocos2d::Node* owner = PopupHolding(target);
    if (cover != nullptr && owner != nullptr && Holds(owner, cover)) return "";
    std::string chain;
    for (cocos2d::Node* node = cover != nullptr ? cover->getParent() : nullptr; node != nullptr && chain.size() < 200;
         node = node->getParent())
        chain += " in " + ClassOf(node);
    return "is under " + ClassOf(cover) + chain;
}

std::string PlayerClient::TapReaching(const Finder& find, const std::string& what, cctest::InjectedInput& input) {
    std::string why;
    for (int move = 0; move <= kMostMoves; ++move) {
        cocos2d::Node* target = find();
        if (target == nullptr) return "fail no " + what + " " + Status();
        cocos2d::Node* cover = nullptr;
        why = ReachOf(target, cover);
        const cocos2d::Vec2 at = WindowPoint(target);
        if (why.empty()) {
            input.tap(at.x, at.y);
            Frame();
            return "ok " + std::to_string(at.x) + " " + std::to_string(at.y);
        }
        why = what + " at " + std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y)) +
              " " + why;
        // A screen still sliding in, or a node on its way into place, is waited for, as a player waits.
        if (move < kMostMoves && WaitUntilStill(find)) continue;
        if (cocos2d::Node* popup = PopupOf(cover, target)) {
            if (!ClosePopup(popup, input)) return "fail " + why + ", a popup without a button that closes it";
            continue;
        }
        cocos2d::ui::ScrollView* list = ListOf(target);
        if (list == nullptr || move == kMostMoves) break;
        DragToward(list, at, input);
    }
    return "fail " + why + " " + Status();
}

// Frames until no screen change is under way and the target stands still; whether anything moved.
bool PlayerClient::WaitUntilStill(const Finder& find) {
    cocos2d::Node* target = find();
    if (target == nullptr) return false;
    cocos2d::Vec2 last = WindowPoint(target);
    bool moved = false;
    int stillFrames = 0;
    FramesUntil(
        [&] {
            cocos2d::Node* now = find();
            if (now == nullptr) return true;
            const cocos2d::Vec2 at = WindowPoint(now);
            const bool busy = NavigationController::sharedController()->isBusy();
            const bool still = at == last && !busy;
            moved = moved || !still;
            stillFrames = still ? stillFrames + 1 : 0;
            last = at;
            return stillFrames >= 3;
        },
        kCloseFrames);
    return moved;
}

// A popup the player did not expect is closed by its own button, never tapped through; the run's log
// says so.
bool PlayerClient::ClosePopup(cocos2d::Node* popup, cctest::InjectedInput& input) {
    static const char* const kClosing[] = {"OK", "Close", "Cancel", "No", "No thanks", "Not now", "Later", "Maybe later"};
    std::vector<cocos2d::Node*> labels;
    VisibleLabels(popup, labels);
    for (const char* closing : kClosing) {
        for (cocos2d::Node* label : labels) {
            if (TextOf(label) != closing) continue;
            cocos2d::Node* cover = nullptr;
            if (!ReachOf(label, cover).empty()) continue;
            std::cerr << name << ": closed a popup not in the schedule, " << ClassOf(popup) << " showing "
                      << LabelsOf(popup) << " by its \"" << closing << "\"" << std::endl;
            popup->retain();
            const cocos2d::Vec2 at = WindowPoint(label);
            input.tap(at.x, at.y);
            Frame();
            const std::string gone =
                FramesUntil([popup] { return popup->getParent() == nullptr || !popup->isVisible(); }, kCloseFrames);
            popup->release();
            return gone.rfind("ok", 0) == 0;
        }
    }
    std::cerr << name << ": a popup not in the schedule, " << ClassOf(popup) << " showing " << LabelsOf(popup)
              << ", has no button that closes it" << std::endl;
    return false;
}

// A finger dragged over the list from its middle, by what brings the point there (at most half the
// list's height a drag), held still before it is lifted so that the list does not fling on; then the
// frames until the list stands still.
void PlayerClient::DragToward(cocos2d::ui::ScrollView* list, const cocos2d::Vec2& at, cctest::InjectedInput& input) {
    const cocos2d::Vec2 middle = WindowPoint(list);
    const float reach = list->getContentSize().height * glView()->getScaleY() / 2;
    const float by = std::clamp(middle.y - at.y, -reach, reach);
    constexpr int kSteps = 10;
    input.touch(cocos2d::InputEvent::Type::TouchBegan, middle.x, middle.y);
    Frame();
    for (int step = 1; step <= kSteps; ++step) {
        input.touch(cocos2d::InputEvent::Type::TouchMoved, middle.x, middle.y + by * static_cast<float>(step) / kSteps);
        Frame();
    }
    for (int still = 0; still < 10; ++still) Frame();
    input.touch(cocos2d::InputEvent::Type::TouchEnded, middle.x, middle.y + by);
    Frame();
    cocos2d::Vec2 last = list->getInnerContainerPosition();
    int stillFrames = 0;
    FramesUntil(
        [&] {
            const cocos2d::Vec2 now = list->getInnerContainerPosition();
            stillFrames = now == last ? stillFrames + 1 : 0;
            last = now;
            return stillFrames >= 3;
        },
        kCloseFrames);
}

// Scripted frames, at most a given number, until something holds.
std::optional<std::string> PlayerClient::RunWait(const std::string& command, std::istringstream& in,
                                                 cctest::InjectedInput& /*input*/) {
    if (command == "frames") {
        int count = 0;
        in >> count;
        for (int i = 0; i < count; ++i) Frame();
        return "ok";
    }
    if (command == "until-state") {
        int state = 0;
        int limit = 0;
        in >> state >> limit;
        return FramesUntil([state] { return Board() && static_cast<int>(Board()->getState()) == state; },
                           limit);
    }
    if (command == "until-idle") {
        // No request of the game is on its way to the server or back, and no store, command to another
        // player or economy call waits to be sent again.
        int limit = 0;
        in >> limit;
        return FramesUntil(
            [] {
                return !WebRequest::anyPendingRequests() && !RevisionedSaver::AnyRetryWaiting() &&
                       CommandManager::GetInstance()->GetUndeliveredCommands() == 0 &&
                       !EconomyOutbox::GetInstance()->IsBusy();
            },
            limit);
    }
    if (command == "until-user") {
        int limit = 0;
        in >> limit;
        return FramesUntil([] { return LoginManager::GetInstance()->IsLoginComplete(); }, limit);
    }
    if (command == "until-screen") {
        std::string name;
        int limit = 0;
        in >> name >> limit;
        return FramesUntil([&name] { return TopScreen() == name; }, limit);
    }
    if (command == "until-label") {
        int limit = 0;
        std::string text;
        in >> limit;
        std::getline(in >> std::ws, text);
        return FramesUntil([&text] { return LabelShows(text); }, limit);
    }
    if (command == "until-gone") {
        int limit = 0;
        std::string text;
        in >> limit;
        std::getline(in >> std::ws, text);
        return FramesUntil([&text] { return !LabelShows(text); }, limit);
    }
    if (command == "until-text") {
        // A label or a wrapped text (a popup's message) showing the text.
        int limit = 0;
        std::string text;
        in >> limit;
        std::getline(in >> std::ws, text);
        return FramesUntil(
            [&text] {
                if (LabelShows(text)) return true;
                std::vector<cocos2d::ui::Text*> texts;
                FindAll(cocos2d::Director::getInstance()->getRunningScene(), texts);
                return std::any_of(texts.begin(), texts.end(),
                                   [&text](cocos2d::ui::Text* shown) { return shown->getString() == text; });
            },
            limit);
    }
    if (command == "until-replay-done") {
        int limit = 0;
        in >> limit;
        // Done once the replay has been seen running and then stopping.
        bool seenRunning = false;
        return FramesUntil(
            [&seenRunning] {
                if (!BoardProbe::ReplayDone()) seenRunning = BoardProbe::ReplayRunning() || seenRunning;
                return seenRunning && BoardProbe::ReplayDone();
            },
            limit);
    }
    if (command == "until-button") {
        int limit = 0;
        std::string text;
        in >> limit;
        std::getline(in >> std::ws, text);
        return FramesUntil(
            [&text] {
                for (cocos2d::ui::Button* button : VisibleButtons()) {
                    if (button->getTitleText() == text) return true;
                }
                return false;
            },
            limit);
    }
    if (command == "until-mapped") {
        // The social id is mapped to a game account, as a friend list's lookup maps it.
        int limit = 0;
        uint64_t socialId = 0;
        in >> limit >> socialId;
        return FramesUntil(
            [socialId] { return UserManager::GetInstance()->GetIDByFacebookID(socialId) != 0; }, limit);
    }
    if (command == "until-record") {
        int limit = 0;
        in >> limit;
        return FramesUntil([] { return InviteRecord() != nullptr; }, limit);
    }
    if (command == "until-queue") {
        int limit = 0;
        in >> limit;
        return FramesUntil([] { return CommandManager::GetInstance()->IsLoadedOnce(); }, limit);
    }
    return std::nullopt;
}

// Touches and text as a player gives them.
std::optional<std::string> PlayerClient::RunInput(const std::string& command, std::istringstream& in,
                                                  cctest::InjectedInput& input) {
    if (command == "tap") {
        float x = 0;
        float y = 0;
        in >> x >> y;
        input.tap(x, y);
        Frame();
        return "ok";
    }
    if (command == "stroke") {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int steps = 1;
        in >> x0 >> y0 >> x1 >> y1 >> steps;
        input.touch(cocos2d::InputEvent::Type::TouchBegan, x0, y0);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            input.touch(cocos2d::InputEvent::Type::TouchMoved, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
            Frame();
        }
        input.touch(cocos2d::InputEvent::Type::TouchEnded, x1, y1);
        Frame();
        return "ok";
    }
    if (command == "text") {
        std::string rest;
        std::getline(in >> std::ws, rest);
        input.text(rest);
        Frame();
        return "ok";
    }
    if (command == "tap-label") {
        std::string text;
        std::getline(in >> std::ws, text);
        const std::string tapped = TapReaching(
            [&text]() -> cocos2d::Node* {
                for (cocos2d::Node* label : VisibleLabels()) {
                    if (TextOf(label) == text) return label;
                }
                return nullptr;
            },
            "label " + text, input);
        return tapped.rfind("ok", 0) == 0 ? "ok" : tapped;
    }
    if (command == "spell") {
        std::string word;
        in >> word;
        const bool spelt = BoardProbe::Spell(
            word, ToWindow(), [&input](const cocos2d::Vec2& at) { input.tap(at.x, at.y); },
            [this] { Frame(); });
        return spelt ? "ok" : "fail no tiles for " + word + " " + Status();
    }
    if (command == "tap-button") {
        std::string text;
        std::getline(in >> std::ws, text);
        const std::string tapped = TapReaching(
            [&text]() -> cocos2d::Node* {
                for (cocos2d::ui::Button* button : VisibleButtons()) {
                    if (button->getTitleText() == text) return button;
                }
                return nullptr;
            },
            "button " + text, input);
        return tapped.rfind("ok", 0) == 0 ? "ok" : tapped;
    }
    if (command == "touch") {
        std::string phase;
        float x = 0;
        float y = 0;
        in >> phase >> x >> y;
        const auto type = phase == "down"   ? cocos2d::InputEvent::Type::TouchBegan
                          : phase == "move" ? cocos2d::InputEvent::Type::TouchMoved
                                            : cocos2d::InputEvent::Type::TouchEnded;
        input.touch(type, x, y);
        return "ok";
    }
    if (command == "tap-back") {
        // The back button of the title bar on top.
        const std::string tapped = TapReaching(
            []() -> cocos2d::Node* {
                cocos2d::Node* button = nullptr;
                std::vector<TitleBar*> bars;
                FindAll<TitleBar>(cocos2d::Director::getInstance()->getRunningScene(), bars);
                for (TitleBar* candidate : bars) {
                    if (candidate->getBackButton() != nullptr && candidate->getBackButton()->isVisible())
                        button = candidate->getBackButton();
                }
                return button;
            },
            "back button", input);
        return tapped.rfind("ok", 0) == 0 ? "ok" : tapped;
    }
    if (command == "tap-title") {
        // A button of the title bar on top: "settings" (its right button) or "coins" (the coin plus).
        std::string which;
        in >> which;
        return TapReaching(
            [&which]() -> cocos2d::Node* {
                std::vector<TitleBar*> bars;
                FindAll<TitleBar>(cocos2d::Director::getInstance()->getRunningScene(), bars);
                cocos2d::Node* button = nullptr;
                for (TitleBar* bar : bars) {
                    cocos2d::Node* candidate = which == "coins" ? bar->getCoinPlusButton() : bar->getRightButton();
                    if (candidate != nullptr && candidate->isVisible()) button = candidate;
                }
                return button;
            },
            "title button " + which, input);
    }
    if (command == "sign-up") {
        // Another account made on this device through the login screen, as the first run makes one.
        std::string name;
        in >> name;
        signUp = std::make_unique<FirstRunSignUp>(name, FirstRunSignUp::Way::Email);
        return "ok";
    }
    if (command == "tap-done") {
        const std::string tapped = TapReaching(
            []() -> cocos2d::Node* {
                auto* panel = Find<DrawControlPanel>(cocos2d::Director::getInstance()->getRunningScene());
                return panel != nullptr ? panel->getDoneButton() : nullptr;
            },
            "draw panel's done button", input);
        return tapped.rfind("ok", 0) == 0 ? "ok" : tapped;
    }
    return std::nullopt;
}

// What the player sees and what the game holds.
std::optional<std::string> PlayerClient::RunRead(const std::string& command, std::istringstream& in,
                                                 cctest::InjectedInput& /*input*/) {
    if (command == "labels") {
        std::string all;
        for (cocos2d::Node* label : VisibleLabels()) all += TextOf(label) + "|";
        return "ok " + all;
    }
    if (command == "size") {
        const cocos2d::Size frame = glView()->getFrameSize();
        return "ok " + std::to_string(static_cast<int>(frame.width)) + " " +
               std::to_string(static_cast<int>(frame.height));
    }
    if (command == "word") return "ok " + BoardProbe::Word();
    if (command == "track") return "ok " + BoardProbe::Hex(BoardProbe::RecordedTrack());
    if (command == "canvas") return "ok " + BoardProbe::Canvas();
    if (command == "replay") {
        // Referee only: W H VW VH HEX, the sizes of a player's canvas and the track to replay.
        float w = 0, h = 0, vw = 0, vh = 0;
        std::string hex;
        in >> w >> h >> vw >> vh >> hex;
        return "ok " + BoardProbe::Replayed(BoardProbe::Unhex(hex), cocos2d::Size(w, h),
                                            cocos2d::Size(vw, vh), [this] { StepUnseen(); });
    }
    if (command == "games") return "ok " + BoardProbe::Games();
    if (command == "random-games") return "ok " + BoardProbe::RandomGames();
    if (command == "coins") return "ok " + std::to_string(BoardProbe::Coins());
    if (command == "bombs") return "ok " + std::to_string(CurrencyManager::GetInstance()->getBombCount());
    if (command == "error") return std::string("ok ") + (BoardProbe::ErrorShown() ? "1" : "0");
    if (command == "buttons") {
        std::string all;
        for (cocos2d::ui::Button* button : VisibleButtons()) all += button->getTitleText() + "|";
        return "ok " + all;
    }
    if (command == "queue") {
        CommandManager* queue = CommandManager::GetInstance();
        return "ok loaded=" + std::to_string(queue->IsLoadedOnce() ? 1 : 0) +
               " revision=" + std::to_string(queue->GetQueueRevision()) +
               " offset=" + std::to_string(queue->GetProcessedOffset());
    }
    if (command == "shot") {
        // The next frame, drawn on screen.
        std::string path;
        in >> path;
        Frame(true);
        return cctest::writePng(path, readFrame()) ? "ok" : "fail no picture";
    }
    if (command == "under") {
        // What a tap at the window point X Y meets: the visible nodes there, the top one last, each
        // with its class and, for a widget, whether it takes touches; and the main screen's trays.
        float x = 0;
        float y = 0;
        in >> x >> y;
        return "ok " + Under(cocos2d::Vec2(x, y));
    }
    if (command == "status") return "ok " + Status();
    // What the player would have noted to log in again on another day.
    if (command == "login") return "ok " + GameSettings::GetEmailLogin() + " " + GameSettings::GetEmailLoginPassword();
    if (command == "user") {
        return "ok " + UserManager::GetInstance()->GetLocalUserId();
    }
    if (command == "user-record") {
        // The local record as the device would store it now, and whether a change of it is not stored.
        UserManager* users = UserManager::GetInstance();
        UserData* local = users->GetLocalUserData();
        if (local == nullptr) return "fail no local record";
        ServerBlob blob(std::stoull("0" + users->GetLocalUserId()), "%s", "user");
        local->WriteToBlob(&blob);
        const std::vector<unsigned char>& data = blob.GetData();
        return std::string("ok ") + (users->HoldsUnstoredChange() ? "1 " : "0 ") +
               std::string(data.begin(), data.end());
    }
    if (command == "reminders") {
        // The reminders pending on the device, each as "name: text" and a "|".
        std::string shown;
        for (const auto& notification : cocos2d::LocalNotificationService::getInstance()->pending())
            shown += notification.name + ": " + notification.body + "|";
        return "ok " + shown;
    }
    if (command == "mapped") {
        uint64_t socialId = 0;
        in >> socialId;
        return "ok " + std::to_string(UserManager::GetInstance()->GetIDByFacebookID(socialId));
    }
    if (command == "invite") {
        const RecentlyJoinedFriendsData* record = InviteRecord();
        if (record == nullptr) return "fail no invite record " + Status();
        std::string friends;
        for (const auto& [id, type] : record->GetFriends())
            friends += std::to_string(id) + ":" + std::to_string(type) + ",";
        return "ok friends=" + friends +
               " progress=" + std::to_string(record->GetNumOfInvitedFriendsJoinedProgress()) +
               " days=" + std::to_string(InviteManager::GetTurnOffAdsDaysRemaining());
    }
    if (command == "invite-progress") {
        int progress = 0;
        in >> progress;
        RecentlyJoinedFriendsData* record = InviteRecord();
        if (record == nullptr) return "fail no invite record " + Status();
        record->SetNumOfInvitedFriendsJoinedProgress(progress);
        return "ok";
    }
    if (command == "spinner") return std::string("ok ") + (BoardProbe::SpinnerShown() ? "1" : "0");
    if (command == "cache") {
        std::string key;
        in >> key;
        return "ok " + BoardProbe::Cached(key);
    }
    return std::nullopt;
}

TEST_F(PlayerClient, Serve) {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") break;
        std::cout << Run(line) << std::endl;
    }
    if (app) director()->getScheduler()->unscheduleAllForTarget(app.get());
    // The process ends here: what start-up made lives until exit, as in the program.
    std::cout.flush();
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace
}  // namespace gametest
