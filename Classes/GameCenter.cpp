/*
 * Keeps achievement percentages in a JSON file and answers sign-in from a setting or a prompt.
 * Single reports go through reportAchievements(), which reads the file, merges the new values,
 * writes everything back and then shows a banner. No copy stays in memory, so the file is the only
 * state between calls. Sign-in results go to GCPlayManager, whose success handler may report the
 * player's badges straight back here.
 */
#include "GameCenter.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GCPlayManager.h"
#include "PlaceholderSheet.h"
#include "StandInSwitch.h"
#include "base/Director.h"
#include "base/JsonReader.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

using namespace cocos2d;

namespace {

std::string gameCenterMode() {
    return StandInSwitch::Read("CC_GAME_CENTER", {"signed-in", "fail", "ask"}, "signed-in");
}

std::string gameCenterPath() {
    return FileUtils::getInstance()->getWritablePath() + GameCenter::kFileName;
}

// Replaces the whole file, so callers must pass the complete map and not just the changes. One
// entry looks like {"achievements":{"id":66}}.
void writeAchievements(const std::map<std::string, int>& achievements) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("achievements");
    writer.StartObject();
    for (const auto& [id, percent] : achievements) {
        writer.Key(id.c_str());
        writer.Int(percent);
    }
    writer.EndObject();
    writer.EndObject();
    std::ofstream file(gameCenterPath(), std::ios::binary | std::ios::trunc);
    file.write(buffer.GetString(), static_cast<std::streamsize>(buffer.GetSize()));
}

// The sign-in result, on the main thread after the timers of the next frame.
void signInAnswer(bool signedIn) {
    // Queued, not called directly, so signIn() has returned before GCPlayManager handles the
    // result.
    Director::getInstance()->getScheduler()->performFunctionInCocosThread([signedIn] {
        if (signedIn) {
            GCPlayManager::GetInstance()->OnSignInSuccess();
        } else {
            GCPlayManager::GetInstance()->OnSignInFailed();
        }
    });
}

void completionBanner(const std::string& id) {
    Scene* scene = Director::getInstance()->getRunningScene();
    // Without a scene there is nowhere to show the banner; the achievement itself has already been
    // written by then.
    if (scene == nullptr) return;
    const Size visible = DisplaySettings::VisibleSize;
    auto* banner = LayerColor::create(Color4B(96, 96, 96, 255), visible.width, 30);
    banner->setName(GameCenter::kBannerName);
    banner->setPosition(0, visible.height - 30);
    // If the label can't be created, for example because the font fails to load, the banner
    // appears without text.
    if (Label* label = Label::createWithTTF("Achievement earned: " + id, Fonts::GOTHAM_BLACK, 8)) {
        label->setPosition(visible.width / 2, 15);
        banner->addChild(label);
    }
    // The action belongs to the banner, so the captured pointer is valid whenever it runs. It can
    // be started before addChild() because a node's actions stay paused until it enters a running
    // scene.
    banner->runAction(
        Sequence::create(DelayTime::create(GameCenter::kBannerSeconds),
                         CallFunc::create([banner] { banner->removeFromParentAndCleanup(true); }), nullptr));
    scene->addChild(banner, 1000);
}

}  // namespace

void GameCenter::Setup() {
    log("game center: placeholder service (%s)", gameCenterMode().c_str());
}

void GameCenter::signIn() {
    const std::string mode = gameCenterMode();
    if (mode != "ask") {
        // Only "fail" refuses here; the other modes that reach this line sign in.
        signInAnswer(mode != "fail");
        return;
    }
    // A null result means no prompt is up and no button will ever answer, so a failure is sent to
    // give GCPlayManager its result.
    if (PlaceholderSheet::Show(kSignInName, {"Game Center", "Sign in to keep your achievements."},
                               {{"Cancel", [] { GCPlayManager::GetInstance()->OnSignInFailed(); }},
                                {"Sign in", [] { GCPlayManager::GetInstance()->OnSignInSuccess(); }}}) ==
        nullptr)
        signInAnswer(false);
}

void GameCenter::showAchievements() {
    std::vector<std::string> lines = {"Achievements"};
    for (const auto& [id, percent] : StoredAchievements())
        lines.push_back(id + "  " + std::to_string(percent) + "%");
    PlaceholderSheet::Show(kViewName, lines, {{"Done", nullptr}});
}

void GameCenter::unlockAchievement(const std::string& id) {
    unlockAchievement(id, 100.0f);
}

void GameCenter::unlockAchievement(const std::string& id, float percent) {
    reportAchievements({{id, percent}});
}

void GameCenter::reportAchievements(const std::vector<std::pair<std::string, float>>& reports) {
    std::map<std::string, int> achievements = StoredAchievements();
    std::vector<std::string> completed;
    bool changed = false;
    size_t refused = 0;
    for (const auto& [id, percent] : reports) {
        const auto found = achievements.find(id);
        // 100 is final: a later, lower report can't undo it and no second banner appears. Below
        // 100 the new value simply replaces the old, even when it is smaller.
        if (found != achievements.end() && found->second >= 100) continue;
        // The limit stops new ids only; stored ones can still progress. It must hold because
        // StoredAchievements() treats a file with more than kMaxAchievements entries as empty, so
        // one entry too many would lose them all.
        if (found == achievements.end() && achievements.size() >= kMaxAchievements) {
            ++refused;
            continue;
        }
        // Limits to 0..100 and drops the fraction: 66.7 becomes 66, 120 becomes 100 and -5 becomes
        // 0.
        const int whole = percent >= 100 ? 100 : percent <= 0 ? 0 : static_cast<int>(percent);
        achievements[id] = whole;
        changed = true;
        if (whole >= 100) completed.push_back(id);
    }
    // One line for the whole report: ten thousand badges would otherwise flood the log.
    if (refused > 0) log("game center: no room for %zu achievements", refused);
    if (changed) writeAchievements(achievements);
    // One banner a report, for its last completion.
    if (!completed.empty()) completionBanner(completed.back());
}

void GameCenter::resetPlayerAchievements() {
    // Leaves a file with an empty list, which reads back as no achievements.
    writeAchievements({});
}

std::map<std::string, int> GameCenter::StoredAchievements() {
    std::ifstream file(gameCenterPath(), std::ios::binary);
    if (!file) return {};
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document document;
    if (!JsonReader::parse(text.str(), document) || !document.IsObject()) return {};
    const auto list = std::as_const(document).FindMember("achievements");
    // The end test has to come first, because the iterator of a missing key must not be
    // dereferenced.
    if (list == std::as_const(document).MemberEnd() || !list->value.IsObject() ||
        list->value.MemberCount() > kMaxAchievements)
        return {};
    std::map<std::string, int> achievements;
    for (const auto& member : list->value.GetObject()) {
        // A value that is not an integer loses only its own entry; the others are still read.
        if (!member.value.IsInt()) continue;
        const int percent = member.value.GetInt();
        // Applies the limits again, since the file may hold any integer: 250 reads as 100. If a
        // name occurs twice, the later value wins.
        achievements[member.name.GetString()] = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    }
    return achievements;
}
