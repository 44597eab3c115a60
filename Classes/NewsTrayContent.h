#pragma once

#include <string>

#include "2d/Node.h"

namespace cocos2d {
class EventListenerTouchOneByOne;
class Label;
class Sprite;
class Touch;
class Event;
}  // namespace cocos2d

// What the news tray shows, by the kind of news chosen.
enum NewsTrayContentType : int {
    NewsTrayContentNone = 0,
    NewsTrayContentDefault = 1,
    NewsTrayContentChallenge = 2,
    NewsTrayContentCampaign = 3,
    NewsTrayContentTurnOffAds = 4,
};

// One item of news in the tray: its picture, an optional campaign link over it, and what a tap on it
// does while the tray is open. While the tray is open it also keeps every other touch of the home
// screen from reaching what lies under the dimming, but the tray button's.
class NewsTrayContent : public cocos2d::Node {
public:
    static NewsTrayContent* create(cocos2d::Sprite* image, NewsTrayContentType type,
                                   const std::string& clickCommand);

    // Shows the link only when both the text and the address are given.
    void SetCampaignData(const std::string& linkText, const std::string& linkAddress);

    NewsTrayContentType getType() const { return m_type; }
    const std::string& getClickCommand() const { return m_clickCommand; }
    cocos2d::Sprite* getImage() const { return m_image; }
    cocos2d::Label* getLinkLabel() const { return m_linkLabel; }

    // Runs a click command as a tap on the content does; unknown commands do nothing.
    static void RunClickCommand(const std::string& command);

private:
    using cocos2d::Node::init;
    bool init(cocos2d::Sprite* image, NewsTrayContentType type, const std::string& clickCommand);
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void actOnTap(const cocos2d::Vec2& location);

    cocos2d::Sprite* m_image = nullptr;
    NewsTrayContentType m_type = NewsTrayContentNone;
    std::string m_clickCommand;
    cocos2d::Label* m_linkLabel = nullptr;
    std::string m_linkAddress;
    cocos2d::EventListenerTouchOneByOne* m_listener = nullptr;
};
