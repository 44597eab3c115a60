/*
 * Collects problems met at start-up and shows them as one text strip on a scene. Report stores
 * each distinct item, and Refresh formats and logs the items that have no message yet, then
 * rebuilds the strip. Refresh does nothing until AttachTo has supplied a scene, so earlier reports
 * wait in the item list. Items and messages run in the same order, and messages is the shorter
 * list while reports are waiting.
 */
#include "StartupNotice.h"

#include <utility>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "base/Director.h"
#include "base/Log.h"
#include "LocalizationManager.h"

namespace {

struct Item {
    std::string key;
    std::string name;
    std::string value;
    bool operator==(const Item&) const = default;
};

std::vector<Item>& items() {
    static std::vector<Item> list;
    return list;
}

// The texts of the items logged so far, in report order.
std::vector<std::string>& messages() {
    static std::vector<std::string> list;
    return list;
}

// The texts of the problems, for when the strings file is itself what is missing.
const char* startupNoticeBuiltInText(const std::string& key) {
    static const std::pair<const char*, const char*> kTexts[] = {
        {"startup.bundle_file_missing", "A game file is missing: {{file}}. Some pictures will not show."},
        {"startup.strings_file_missing",
         "The text file {{file}} is missing or damaged: the game shows names of texts instead."},
    };
    for (const auto& [known, text] : kTexts) {
        if (key == known) return text;
    }
    return nullptr;
}

// Tries the loaded strings first, then the built-in texts, and at last returns the key itself, so
// a notice is never without a text for want of a translation.
std::string startupNoticeText(const std::string& key) {
    LocalizationManager* strings = LocalizationManager::GetInstance();
    if (strings->IsValidKey(key)) return strings->GetLanguageString(key);
    const char* builtIn = startupNoticeBuiltInText(key);
    return builtIn != nullptr ? builtIn : key;
}

// Returns the pointer by reference so that AttachTo can replace it in place.
cocos2d::Node*& attachedScene() {
    static cocos2d::Node* scene = nullptr;
    return scene;
}

}  // namespace

// Texts are made once the scene is attached, which is after the language has been loaded.
void StartupNotice::Report(const std::string& key, const std::string& name, const std::string& value) {
    const Item item{key, name, value};
    // All three parts must match to count as a repeat: the same key with another value is a notice
    // of its own.
    for (const Item& known : items()) {
        if (known == item) return;
    }
    items().push_back(item);
    Refresh();
}

void StartupNotice::AttachTo(cocos2d::Node* scene) {
    cocos2d::Node*& attached = attachedScene();
    if (attached != nullptr) attached->release();
    attached = scene;
    // The retain keeps the scene alive for later Refresh calls until another AttachTo or Clear
    // gives it up.
    if (attached != nullptr) attached->retain();
    Refresh();
}

const std::vector<std::string>& StartupNotice::Messages() {
    return messages();
}

void StartupNotice::Clear() {
    items().clear();
    messages().clear();
    AttachTo(nullptr);
}

void StartupNotice::Refresh() {
    cocos2d::Node* scene = attachedScene();
    if (scene == nullptr) return;
    LocalizationManager* strings = LocalizationManager::GetInstance();
    // Starts after the messages already made, so each item is formatted and logged once: with 2
    // messages and 3 items only index 2 is handled.
    for (size_t i = messages().size(); i < items().size(); ++i) {
        const Item& item = items()[i];
        messages().push_back(strings->FormatString(startupNoticeText(item.key), item.name, item.value));
        cocos2d::log("%s", messages().back().c_str());
    }
    // The new strip carries the whole text again under the same name, so the old one has to go
    // first.
    scene->removeChildByName(kNodeName, true);
    if (messages().empty()) return;
    std::string text;
    for (const std::string& message : messages()) text += (text.empty() ? "" : "\n") + message;
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    const cocos2d::Vec2 origin = cocos2d::Director::getInstance()->getVisibleOrigin();
    // Height 0 lets the label grow with its wrapped lines; the 8 taken off the width leave 4 on
    // each side.
    cocos2d::Label* label = cocos2d::Label::createWithSystemFont(text, "Helvetica", 9,
                                                                 cocos2d::Size(visible.width - 8, 0));
    if (label == nullptr) return;
    // The 6 extra are 3 below the text, matching the label's y position, and 3 above it.
    const float height = label->getContentSize().height + 6;
    auto* strip = cocos2d::LayerColor::create(cocos2d::Color4B(0, 0, 0, 190), visible.width, height);
    strip->setPosition(origin);
    label->setAnchorPoint(cocos2d::Vec2(0, 0));
    label->setPosition(cocos2d::Vec2(4, 3));
    strip->addChild(label);
    scene->addChild(strip, kZOrder, kNodeName);
}
