/*
 * Turns one JSON object into plain fields that the tray reads later. Init first resets every
 * field, then looks up each section and hands it to its own reader, which goes through the typed
 * helpers. A helper writes to its output only when the member exists with the right type, so the
 * value left by the reset survives otherwise.
 */
#include "NewsTrayConfig.h"

#include "YondelServer.h"

namespace {

// Also null when the value searched is no object, since rapidjson asserts on a member lookup in
// any other type. A section sent as a string therefore reads as all defaults.
const rapidjson::Value* trayMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

void trayString(const rapidjson::Value& object, const char* name, std::string& out) {
    const rapidjson::Value* value = trayMember(object, name);
    if (value != nullptr && value->IsString()) out.assign(value->GetString(), value->GetStringLength());
}

void trayBool(const rapidjson::Value& object, const char* name, bool& out) {
    const rapidjson::Value* value = trayMember(object, name);
    if (value != nullptr && value->IsBool()) out = value->GetBool();
}

void trayInt(const rapidjson::Value& object, const char* name, int& out) {
    const rapidjson::Value* value = trayMember(object, name);
    // A value of 3.0 or 2147483648 is no int to rapidjson and leaves the output untouched;
    // trayTime would accept the second.
    if (value != nullptr && value->IsInt()) out = value->GetInt();
}

void trayTime(const rapidjson::Value& object, const char* name, long long& out) {
    const rapidjson::Value* value = trayMember(object, name);
    if (value != nullptr && value->IsInt64()) out = value->GetInt64();
}

}  // namespace

NewsTrayConfig* NewsTrayConfig::GetInstance() {
    static NewsTrayConfig* instance = new NewsTrayConfig();
    return instance;
}

// Assigns over the single instance, so pointers to it and references to its sections stay valid
// but show the new values.
void NewsTrayConfig::Init(const rapidjson::Value& notifications) {
    *this = NewsTrayConfig();
    const rapidjson::Value* open = trayMember(notifications, "newstab_default_open");
    // The flag may come as a boolean or as an integer: true and 1 both open the tab, 0 does not,
    // and a string leaves it closed.
    if (open != nullptr && open->IsBool()) m_defaultOpen = open->GetBool();
    if (open != nullptr && open->IsInt()) m_defaultOpen = open->GetInt() != 0;
    if (const rapidjson::Value* data = trayMember(notifications, "newstab_default_data")) readDefault(*data);
    if (const rapidjson::Value* data = trayMember(notifications, "newstab_campaign_data"))
        readCampaign(*data);
    if (const rapidjson::Value* data = trayMember(notifications, "newstab_turn_off_ads_data"))
        readTurnOffAds(*data);
}

void NewsTrayConfig::readDefault(const rapidjson::Value& data) {
    trayString(data, "newstab_default_image", m_default.image);
    trayString(data, "newstab_default_click", m_default.click);
    trayBool(data, "newstab_default_autopop_enabled", m_default.autoPop);
    trayInt(data, "newstab_default_autoclose_time", m_default.autoCloseMs);
}

// A campaign is on only inside its dates as they stand when the document is read: one starting later
// stays off until the document is read again.
void NewsTrayConfig::readCampaign(const rapidjson::Value& data) {
    trayString(data, "newstab_campaign_image", m_campaign.image);
    trayString(data, "newstab_campaign_click", m_campaign.click);
    trayString(data, "newstab_campaign_frequency", m_campaign.frequency);
    trayInt(data, "newstab_campaign_frequency_count", m_campaign.frequencyCount);
    trayBool(data, "newstab_campaign_enabled", m_campaign.enabled);
    trayString(data, "newstab_campaign_url_text", m_campaign.linkText);
    trayString(data, "newstab_campaign_url_link", m_campaign.linkAddress);
    trayString(data, "newstab_campaign_url_pre_text", m_campaign.linkPreText);
    trayTime(data, "newstab_campaign_start_time", m_campaign.startTime);
    trayTime(data, "newstab_campaign_end_time", m_campaign.endTime);
    // Zero means no bound on that side, and the end is exclusive: with a start of 100 and an end
    // of 200 the campaign is on at 100 and 199 but off at 200. The outcome overwrites the enabled
    // flag, so readers need not look at the dates.
    const long long now = static_cast<long long>(YondelServer::GetNow());
    const bool started = m_campaign.startTime == 0 || now >= m_campaign.startTime;
    const bool running = m_campaign.endTime == 0 || now < m_campaign.endTime;
    m_campaign.enabled = m_campaign.enabled && started && running;
}

// There are no dates here. A missing count stays 0, and the tray's check of showings against that
// count then passes the offer over.
void NewsTrayConfig::readTurnOffAds(const rapidjson::Value& data) {
    trayString(data, "newstab_turn_off_ads_image", m_turnOffAds.image);
    trayString(data, "newstab_turn_off_ads_click", m_turnOffAds.click);
    trayInt(data, "newstab_turn_off_ads_frequency_count", m_turnOffAds.frequencyCount);
    trayBool(data, "newstab_turn_off_ads_enabled", m_turnOffAds.enabled);
}
