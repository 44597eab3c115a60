#pragma once

#include <string>

#include "2d/Node.h"
#include "ImageDownloader.h"
#include "NewsTrayContent.h"
#include "math/Vec2.h"

class LanguageChangeEvent;

// The home screen's news tray: chooses the news to show (a dated campaign, the turn-off-ads offer, the
// timed mode's challenge or the default), downloads its picture, counts how often each kind was shown
// and opens or closes itself through the home screen. One for the process.
class NewsTrayContainer : public cocos2d::Node, public ImageDownloader {
public:
    // Pictures larger than this on a side are not shown.
    static constexpr int kLargestSide = 4096;
    static constexpr int kAutoCloseTag = 0x7e5;

    // Made on first use and retained for the process; the home screen only adds it as a child.
    static NewsTrayContainer* GetInstance();
    // Drops the process's tray (tests start each from a fresh one).
    static void releaseInstance();

    void setOpenPosition(const cocos2d::Vec2& position) { openPosition = position; }
    void setInitialPosition(const cocos2d::Vec2& position) { initialPosition = position; }
    const cocos2d::Vec2& getOpenPosition() const { return openPosition; }
    const cocos2d::Vec2& getInitialPosition() const { return initialPosition; }

    // Chooses the news and loads its picture when the choice changed.
    void updateContentIfNecessary();
    // The home screen opened the tray: one more showing of the news shown.
    void incrementShownCount();
    // Logout and a new login: every kind may be shown again.
    void ResetShownCount();
    // Showings since the last reset, all kinds together.
    int getShownCount() const { return campaignShown + turnOffAdsShown + defaultShown + challengeShown; }
    int getContentType() const { return contentType; }
    NewsTrayContent* getContent() const { return content; }

    // The tray's own calls into the home screen (only once it exists and the tray hangs on it).
    void OpenMyself(bool autoClose);
    void CloseMyself();

    void onRequestImgCompleted(cocos2d::network::HttpClient* client,
                               cocos2d::network::HttpResponse* response) override;

private:
    ~NewsTrayContainer() override;
    bool init() override;
    void replaceWithImageURL(const std::string& url, NewsTrayContentType type, const std::string& command);
    bool showPicture(cocos2d::network::HttpResponse* response);
    void setContent(NewsTrayContent* shown);
    bool opensItself() const;
    void onLanguageChange(LanguageChangeEvent* event);
    void setTrayVisible(bool visible);

    cocos2d::Vec2 openPosition;
    cocos2d::Vec2 initialPosition;
    int campaignShown = 0;
    int turnOffAdsShown = 0;
    int defaultAutoOpens = 1;
    int defaultShown = 0;
    int challengeShown = 0;
    int contentType = NewsTrayContentNone;
    std::string clickCommand;
    bool open = false;
    // Each picture asked for has its number; a reply for an earlier one is not shown.
    int request = 0;
    // Each opening has its number; an automatic close only closes the opening it was planned for.
    int openings = 0;
    NewsTrayContent* content = nullptr;
};
