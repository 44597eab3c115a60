/*
 * Puts grey placeholder ads on the screen and decides how they end, from environment variables
 * that are read again at each use. AnswerFor turns the setting into the answer for a kind, and
 * ShowFullScreen hangs a layer with a caption, a button and a timer on the scene that ShownScene
 * picks. Button, timer and scene exit share one callback, which the first of them empties, so the
 * caller hears of one end. Fail and NoFill do not stop ShowFullScreen: a caller that honours them
 * asks AnswerFor first.
 */
#include "StandInAds.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/MenuItemLabel.h"
#include "2d/Scene.h"
#include "2d/TransitionScene.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "StandInSwitch.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Scheduler.h"

using namespace cocos2d;

namespace {

constexpr float kDefaultAdLoadSeconds = 1.0f;
constexpr float kDefaultAdShowSeconds = 3.0f;
// Bounds both times. A larger value is not cut down to it but counts as unknown, and the default
// runs.
constexpr float kMaxAdSeconds = 3600.0f;

std::string adsSetting() {
    const char* text = std::getenv("CC_ADS");
    // A std::string must not be built from a null pointer, so an unset variable reads as empty.
    return text != nullptr ? text : "";
}

StandInAds::Answer answerNamed(const std::string& word) {
    if (word == "skip") return StandInAds::Answer::Skip;
    if (word == "fail") return StandInAds::Answer::Fail;
    if (word == "nofill") return StandInAds::Answer::NoFill;
    // "complete", an empty setting and unknown words all end up here.
    return StandInAds::Answer::Complete;
}

// Whether every answer of the setting is one the stand-in knows.
// The "KIND=ANSWER" entries of a per-kind setting, split at commas; an entry without "=" has an
// empty kind.
std::vector<std::pair<std::string, std::string>> adsEntries(const std::string& setting) {
    std::vector<std::pair<std::string, std::string>> entries;
    size_t start = 0;
    // With <= a trailing comma still yields a last, empty entry: "video=skip," has 11 characters,
    // so start reaches 11 and {"", ""} is added, which knownAdsSetting turns down.
    while (start <= setting.size()) {
        size_t end = setting.find(',', start);
        if (end == std::string::npos) end = setting.size();
        const std::string entry = setting.substr(start, end - start);
        const size_t equals = entry.find('=');
        if (equals == std::string::npos)
            entries.emplace_back("", entry);
        else
            entries.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
        // Without a further comma end is the size, so start passes it and the loop stops.
        start = end + 1;
    }
    return entries;
}

bool knownAdsSetting(const std::string& setting) {
    static const std::vector<std::string> kAnswers = {"complete", "skip", "fail", "nofill"};
    static const std::vector<std::string> kKinds = {"video", "interstitial", "launch", "banner"};
    auto among = [](const std::vector<std::string>& words, const std::string& word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    if (setting.empty()) return true;
    // Without "=" the whole text is one word for all kinds, so "skip,fail" is unknown.
    if (setting.find('=') == std::string::npos) return among(kAnswers, setting);
    // The two forms do not mix: in "skip,video=fail" the first entry has an empty kind, which is
    // not among kKinds.
    for (const auto& [kind, answer] : adsEntries(setting)) {
        if (!among(kKinds, kind) || !among(kAnswers, answer)) return false;
    }
    return true;
}

}  // namespace

StandInAds::Answer StandInAds::AnswerFor(const std::string& kind) {
    const std::string setting = adsSetting();
    StandInSwitch::Known(
        "CC_ADS", setting, knownAdsSetting(setting),
        "complete, skip, fail, nofill, or KIND=ANSWER,... for the kinds video, interstitial, "
        "launch and banner",
        "complete");
    if (setting.find('=') == std::string::npos) return answerNamed(setting);
    // The first entry for a kind wins: "video=skip,video=fail" answers Skip for "video".
    for (const auto& [entryKind, answer] : adsEntries(setting)) {
        if (!entryKind.empty() && entryKind == kind) return answerNamed(answer);
    }
    return Answer::Complete;
}

// The results are dropped; the calls are made for the message a bad value logs.
void StandInAds::ReadSwitches() {
    AnswerFor("");
    LoadSeconds();
    ShowSeconds();
}

float StandInAds::LoadSeconds() {
    return StandInSwitch::Seconds("CC_ADS_LOAD_SECONDS", kDefaultAdLoadSeconds, kMaxAdSeconds);
}

float StandInAds::ShowSeconds() {
    return StandInSwitch::Seconds("CC_ADS_SECONDS", kDefaultAdShowSeconds, kMaxAdSeconds);
}

// During a replace the running scene is the one on its way out, which takes an ad along with it: the
// ad goes on the scene that comes in (the one a transition brings in).
Scene* StandInAds::ShownScene() {
    Director* director = Director::getInstance();
    Scene* scene =
        director->getNextScene() != nullptr ? director->getNextScene() : director->getRunningScene();
    // The director names the transition, itself a scene, and a child added to that would go with
    // it once it is over. A null scene passes through the cast and is returned as null.
    if (auto* transition = dynamic_cast<TransitionScene*>(scene); transition && transition->getInScene())
        return transition->getInScene();
    return scene;
}

// The kind picks the button's text and the answer looked up for the timer. The callback must hold
// a function, since an empty one reads as already answered.
Node* StandInAds::ShowFullScreen(const std::string& kind, std::function<void(EndState)> done) {
    Scene* scene = ShownScene();
    if (scene == nullptr) return nullptr;
    auto* layer = LayerColor::create(Color4B(128, 128, 128, 255));
    layer->setName(kAdName);
    // Claiming the touch and swallowing it keeps it from whatever lies below. Priority follows the
    // scene graph, so the button's menu, a child drawn above the layer, still gets its touches
    // first.
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, layer);
    const Size visible = DisplaySettings::VisibleSize;
    if (Label* caption = Label::createWithTTF("Ad", Fonts::GOTHAM_BLACK, 24)) {
        caption->setPosition(visible.width / 2, visible.height / 2);
        layer->addChild(caption);
    }
    // One answer, whichever of the timer and the button comes first.
    auto finish = std::make_shared<std::function<void(EndState)>>(std::move(done));
    auto end = [layer, finish](EndState state) {
        if (!*finish) return;
        // Emptied before the layer is removed: removal runs the exit callback below, which would
        // otherwise answer a second time with Skipped.
        std::function<void(EndState)> answer = std::move(*finish);
        *finish = nullptr;
        // The button or action calling this belongs to the layer, which removal could destroy in
        // mid-call. The extra reference is given back by autorelease, after the call stack has
        // unwound.
        layer->retain();
        layer->stopAllActions();
        layer->removeFromParentAndCleanup(true);
        answer(state);
        layer->autorelease();
    };
    // Taken off the screen with its scene: it ends as closed, so nobody waits for it.
    layer->setOnExitCallback([layer, finish] {
        if (!*finish) return;
        std::function<void(EndState)> answer = std::move(*finish);
        *finish = nullptr;
        // Its parent is walking its children: the layer goes at the next frame.
        layer->retain();
        // The reference just taken keeps the layer alive until this runs, even if its scene is
        // destroyed first.
        Director::getInstance()->getScheduler()->performFunctionInCocosThread([layer] {
            layer->removeFromParentAndCleanup(true);
            layer->release();
        });
        // The caller is answered while the scene is still leaving, before the layer is detached.
        answer(Skipped);
    });
    const bool video = kind == "video";
    Label* label = Label::createWithTTF(video ? "Skip" : "Close", Fonts::GOTHAM_BLACK, 12);
    // If the font cannot be loaded there is no button, and the timer still ends the ad.
    if (label != nullptr) {
        auto* button = MenuItemLabel::create(label, [end](Ref*) { end(Skipped); });
        button->setName(kButtonName);
        Vector<MenuItem*> items;
        items.pushBack(button);
        auto* menu = Menu::createWithArray(items);
        // Centres the button one label width from the right edge: with 480 visible and a label 30
        // wide, x is 450 and the text spans 435 to 465.
        menu->setPosition(visible.width - label->getContentSize().width, visible.height - 16);
        layer->addChild(menu);
    }
    const EndState timedOut = AnswerFor(kind) == Answer::Skip ? Skipped : Completed;
    // The layer is not on a scene yet, so the action stays paused until the layer enters; on an
    // incoming scene the countdown starts only when that scene does.
    layer->runAction(Sequence::create(DelayTime::create(ShowSeconds()),
                                      CallFunc::create([end, timedOut] { end(timedOut); }), nullptr));
    scene->addChild(layer, kZOrder);
    return layer;
}
