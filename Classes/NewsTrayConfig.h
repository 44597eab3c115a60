#pragma once

#include <rapidjson/document.h>

#include <string>

// The news tray's settings from the pre-login configuration's "notifications" object: the default
// content, a dated campaign and the turn-off-ads offer. A value of the wrong type keeps its default;
// numbers must be whole numbers that fit. Made on first use and kept for the process.
class NewsTrayConfig {
public:
    struct DefaultContent {
        std::string image;
        std::string click;
        bool autoPop = false;
        int autoCloseMs = 0;
    };
    struct Campaign {
        std::string image;
        std::string click;
        std::string frequency;
        int frequencyCount = 0;
        bool enabled = false;
        std::string linkText;
        std::string linkAddress;
        std::string linkPreText;
        long long startTime = 0;
        long long endTime = 0;
    };
    struct TurnOffAds {
        std::string image;
        std::string click;
        int frequencyCount = 0;
        bool enabled = false;
    };

    static NewsTrayConfig* GetInstance();

    // Reads the object afresh: what it lacks returns to its default. The campaign is settled against
    // the server time of this moment.
    void Init(const rapidjson::Value& notifications);

    bool isNewsTabDefaultOpen() const { return m_defaultOpen; }
    const std::string& GetNewsTabDefaultClick() const { return m_default.click; }
    const std::string& GetNewsTabCampaignClick() const { return m_campaign.click; }
    bool CanAutoPopDefaultNewsTray() const { return m_default.autoPop; }

    const DefaultContent& GetDefault() const { return m_default; }
    const Campaign& GetCampaign() const { return m_campaign; }
    const TurnOffAds& GetTurnOffAds() const { return m_turnOffAds; }

private:
    NewsTrayConfig() = default;
    void readDefault(const rapidjson::Value& data);
    void readCampaign(const rapidjson::Value& data);
    void readTurnOffAds(const rapidjson::Value& data);

    bool m_defaultOpen = false;
    DefaultContent m_default;
    Campaign m_campaign;
    TurnOffAds m_turnOffAds;
};
