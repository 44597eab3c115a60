#pragma once

#include <memory>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// A badge's details over the badge collection: its name, its picture (the large one once complete),
// the sentence inviting the player to draw its words with each word's drawn flag, and an OK row that
// closes it. Every tap on a row tells the collection screen to take its back button again.
class BadgePopup : public cocos2d::Layer, public IMenuCallback {
public:
    static constexpr const char* kEnableBackNotification = "GameboardBadgeNotification_EnableBackButton";

    static BadgePopup* create(unsigned int badgeId);
    ~BadgePopup() override;

    using cocos2d::Layer::init;
    virtual bool init(unsigned int badgeId);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    Popup* getPopup() const { return m_popup.get(); }
    int getHeaderTag() const { return m_headerTag; }
    int getImageTag() const { return m_imageTag; }
    int getOkTag() const { return m_okTag; }
    const std::string& getImageUrl() const { return m_imageUrl; }

private:
    BadgePopup() = default;

    int m_headerTag = -1;
    int m_imageTag = -1;
    int m_okTag = -1;
    std::unique_ptr<Popup> m_popup;
    std::string m_imageUrl;
    bool m_closing = false;
};
