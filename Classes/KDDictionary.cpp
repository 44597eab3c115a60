/*
 * Hands the settings of one configuration object to the managers and constants that hold them.
 * ParseConfigJson looks up known names through with, which passes a value on only if its kind
 * fits, and gives nested objects to the apply functions above it. A missing or ill-typed member
 * mostly leaves the current setting alone, but the two virus flags and the performance tracking
 * flag fall back to false. The win phrases stay here, shared between the parser that adds them and
 * GetRandomWinPhrase, which reorders them.
 */
#include "KDDictionary.h"

#include <algorithm>
#include <limits>
#include <random>

#include "AdManager.h"
#include "CurrencyManager.h"
#include "GameDataManager.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "InviteManager.h"
#include "StreakChallengeConfig.h"
#include "VirusGameManager.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"

// Filled from "drawtexts" by ParseConfigJson; its order carries no meaning, since
// GetRandomWinPhrase shuffles it in place.
std::vector<std::string> KDDictionary::_WinPhrases;
// Keyed by variant number and written by applyStreakChallenge. The static member of
// StreakChallengeConfig is defined here, so no other source file may define it.
std::map<int, SCConfigData> StreakChallengeConfig::_Config;

namespace {

using Value = rapidjson::Value;

// Null stands for both "not an object" and "no such member". The kind is tested first because
// RapidJSON asserts when FindMember is called on anything but an object. The pointer refers into
// the document and must not outlive it.
const Value* member(const Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Runs apply with the member when it is present and of the kind the test accepts; a value of
// another kind is ignored.
template <typename Test, typename Apply>
void with(const Value& object, const char* name, Test isKind, Apply apply) {
    const Value* value = member(object, name);
    if (value != nullptr && isKind(*value)) apply(*value);
}

// Accepts whole and fractional numbers of any size, so the value has to go through toInt or
// toFloat and not straight to GetInt.
bool isNumber(const Value& v) {
    return v.IsNumber();
}
// Narrower than isNumber: the value must be a whole number within 32-bit signed range, so GetInt
// is valid afterwards. Both 3000000000 and 2.5 are refused, and the setting keeps its value.
bool isInteger(const Value& v) {
    return v.IsInt();
}
bool isBool(const Value& v) {
    return v.IsBool();
}
bool isObject(const Value& v) {
    return v.IsObject();
}
bool isArray(const Value& v) {
    return v.IsArray();
}
bool isString(const Value& v) {
    return v.IsString();
}
// Truncated toward zero and held within int's range: the document may say 1e30, and converting a
// number the type cannot hold is undefined.
int toInt(const Value& v) {
    // The exact path for ordinary integers; wider or fractional numbers go through double below.
    // So 2.9 gives 2, -2.9 gives -2 and 1e30 gives 2147483647.
    if (v.IsInt()) return v.GetInt();
    const double number = v.GetDouble();
    if (number >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (number <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(number);
}

// The clamp is done in double, before the cast, because converting a double beyond float's range
// is undefined. For instance 1e300 becomes the largest float, and -1e300 its negative.
float toFloat(const Value& v) {
    const double limit = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v.GetDouble(), -limit, limit));
}

// The random-match settings belong to the game records' manager, which starts its matches by them.
void applyRandomMatch(const Value& v) {
    GameDataManager* games = GameDataManager::GetInstance();
    // A boolean picks one of two modes, so false actively selects RandomWaiting, while an absent
    // member leaves the mode as it is.
    with(v, "noWaitRandomEnabled", isBool, [games](const Value& x) {
        games->SetRandomType(x.GetBool() ? GameDataManager::RandomNoWait : GameDataManager::RandomWaiting);
    });
    with(v, "maxRetryCount", isNumber, [games](const Value& x) { games->SetMaxRetryCount(toInt(x)); });
    with(v, "noWaitRetryInterval", isObject, [games](const Value& x) { games->SetRandomRetryIntervals(x); });
    with(v, "noWaitTimeoutInterval", isObject,
         [games](const Value& x) { games->SetRandomTimeoutIntervals(x); });
}

// Stores the limit first, so it holds even if no board exists yet, then resizes the recorder of a
// board that does. Each of the registry entry, the board and its recorder may be missing, and then
// just the resize is dropped.
void applyInkMaxSize(int kilobytes) {
    GameConstants::SetInkMaxSize(kilobytes);
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return;
    auto* gameboard = registry->get<GameboardModel>(Model::GAMEBOARD);
    if (gameboard != nullptr && gameboard->getDrawingRecorder() != nullptr) {
        // The size is read back from GameConstants, so the recorder gets the value held there and
        // not the raw argument.
        gameboard->getDrawingRecorder()->resizeBufferSizeFromConfig(GameConstants::GetInkMaxSize());
    }
}

// Integer elements of an array, by index; other elements are skipped.
void eachInteger(const Value& array, const std::function<void(int index, int value)>& apply) {
    // The index is the position in the array, with skipped elements counted: [5, "x", 7] calls
    // apply with (0, 5) and (2, 7). Callers that store by index rely on this.
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        if (array[i].IsInt()) apply(static_cast<int>(i), array[i].GetInt());
    }
}

void applyTurnOffAds(const Value& v) {
    InviteManager* invites = InviteManager::GetInstance();
    with(v, "number_of_milestones", isInteger,
         [&](const Value& x) { invites->SetTurnOffAdsNumMilestones(x.GetInt()); });
    with(v, "fixed_incentive_per_milestone", isInteger,
         [&](const Value& x) { invites->SetTurnOffAdsMilestoneFixedReward(x.GetInt()); });
    // The position in the array is the milestone index. With [10, "x", 30], milestones 0 and 2 are
    // set and milestone 1 gets no call, so it keeps what it had.
    with(v, "varying_incentive_per_milestone", isArray, [&](const Value& x) {
        eachInteger(x, [&](int i, int value) { invites->SetTurnOffAdsMilestoneVaryingReward(i, value); });
    });
}

// Collects the text items of a named array, or nothing when the member is missing or no array.
// Skipped items leave no gap, unlike the indexes of eachInteger: ["a", 3, "b"] gives two entries,
// with "b" at position 1.
std::vector<std::string> texts(const Value& element, const char* name) {
    std::vector<std::string> out;
    with(element, name, isArray, [&](const Value& array) {
        for (const auto& item : array.GetArray()) {
            if (item.IsString()) out.emplace_back(item.GetString());
        }
    });
    return out;
}

void applyStreakChallenge(const Value& array) {
    for (const auto& element : array.GetArray()) {
        // An element without a variant number has nowhere to go.
        if (!element.IsObject() || member(element, "variant") == nullptr ||
            !member(element, "variant")->IsInt()) {
            continue;
        }
        // Built afresh for each element, so lists left out of one variant stay empty and do not
        // take over those of the variant before.
        SCConfigData data;
        data.variant = member(element, "variant")->GetInt();
        with(element, "milestones", isArray, [&](const Value& x) {
            eachInteger(x, [&](int, int value) { data.milestones.push_back(static_cast<uint32_t>(value)); });
        });
        data.durations = texts(element, "durations");
        data.rewards = texts(element, "rewards");
        // Assignment replaces the whole entry, so if a variant number occurs twice the later
        // element wins. Variants the array does not name stay in the map.
        StreakChallengeConfig::_Config[data.variant] = data;
    }
}

// Each threshold and time is optional by itself, so a document may change one and leave the others
// standing.
void applyEvents(const Value& v) {
    with(v, "drawings", isInteger,
         [](const Value& x) { GameConstants::SetMinDrawingsForQuestEnable(x.GetInt()); });
    with(v, "drawings_2", isInteger,
         [](const Value& x) { GameConstants::SetMinDrawingsForQuestEnable_V2(x.GetInt()); });
    with(v, "guesses", isInteger,
         [](const Value& x) { GameConstants::SetMinGussesForQuestEnable(x.GetInt()); });
    with(v, "guesses_2", isInteger,
         [](const Value& x) { GameConstants::SetMinGussesForQuestEnable_V2(x.GetInt()); });
    with(v, "next_event_start", isInteger,
         [](const Value& x) { GameConstants::SetQuestStartTime(x.GetInt()); });
    with(v, "end_time", isInteger, [](const Value& x) { GameConstants::SetQuestEndTime(x.GetInt()); });
    // Works in one direction: true enables the quest for the system, while false has the same
    // effect as an absent member. The same holds for Android below.
    with(v, "enable_ios", isBool, [](const Value& x) {
        if (x.GetBool()) GameConstants::EnableQuestOnOS("ios");
    });
    with(v, "enable_android", isBool, [](const Value& x) {
        if (x.GetBool()) GameConstants::EnableQuestOnOS("android");
    });
}

void applyVirusModule(const Value& v) {
    // The two flags skip with on purpose of their default: a missing or non-boolean flag must
    // switch the feature off, whereas with would leave the old value. The remaining members keep
    // their values when absent.
    const Value* enabled = member(v, "hb_enabled");
    GameConstants::SetVirality(enabled != nullptr && enabled->IsBool() && enabled->GetBool());
    const Value* game = member(v, "game_enabled");
    VirusGameManager::GetInstance()->SetViralGameEnabled(game != nullptr && game->IsBool() &&
                                                         game->GetBool());
    with(v, "pulseRateInSeconds", isInteger, [](const Value& x) { GameConstants::SetPulseRate(x.GetInt()); });
    with(v, "viral_game_creation_streak_limit", isInteger,
         [](const Value& x) { GameConstants::SetViralGameCreationStreakLimit(x.GetInt()); });
    with(v, "viral_game_creation_cooldown", isInteger,
         [](const Value& x) { GameConstants::SetViralGameCreationCooldown(x.GetInt()); });
    // Takes any number, whole or fractional, and toFloat bounds it to float's range.
    with(v, "viral_games_count_percentage_in_ag", isNumber,
         [](const Value& x) { GameConstants::SetViralGamesCountPercentageInAg(toFloat(x)); });
    with(v, "restrict_in_random_match_only", isBool,
         [](const Value& x) { GameConstants::RestrictViralGameCreationToRandomMatchOnly(x.GetBool()); });
}

void applyPerfTracker(const Value& v) {
    // Looks up two levels by hand so that every failure, a missing module, a module that is no
    // object or a flag that is no boolean, ends in the same call with false.
    const Value* module = member(v, "perf_tracker_module");
    const Value* enabled = module != nullptr ? member(*module, "enabled") : nullptr;
    GameConstants::SetPerfTracking(enabled != nullptr && enabled->IsBool() && enabled->GetBool());
}

}  // namespace

void KDDictionary::ParseConfigJson(const rapidjson::Value& v) {
    // Anything but an object is ignored as a whole, so even the settings that default to false
    // keep their values.
    if (!v.IsObject()) return;
    with(v, "random_match", isObject, applyRandomMatch);
    // Phrases are appended to those already held, and items that are not text are passed over.
    with(v, "drawtexts", isArray, [](const Value& x) {
        for (const auto& item : x.GetArray()) {
            if (item.IsString()) _WinPhrases.emplace_back(item.GetString());
        }
    });
    // Needs its own test because the setter takes an unsigned value: IsUint refuses negatives, so
    // -1 is ignored and cannot wrap to a huge threshold.
    with(
        v, "newWordThreshold", [](const Value& x) { return x.IsUint(); },
        [](const Value& x) { GameSettings::SetNewWordThreshold(x.GetUint()); });
    with(v, "refreshWordsPrice", isInteger,
         [&](const Value& x) { CurrencyManager::GetInstance()->SetWordRefreshPrice(x.GetInt()); });
    with(v, "enable_ads_xtrack", isBool, [](const Value& x) { AdManager::SetAdsTracker(x.GetBool()); });
    with(v, "enable_w2e_category", isBool,
         [](const Value& x) { GameConstants::SetEnableW2ECategory(x.GetBool()); });
    with(v, "turns_between_ratings", isInteger,
         [](const Value& x) { GameConstants::SetTurnsBetweenRatingPrompts(x.GetInt()); });
    with(v, "guesses_between_ratings", isInteger,
         [](const Value& x) { GameConstants::SetGuessesBetweenRatingPrompts(x.GetInt()); });
    with(v, "enable_rating_prompt", isBool,
         [](const Value& x) { GameConstants::SetEnableRatingPrompt(x.GetBool()); });
    with(v, "max_count_rating_prompt_surface", isInteger,
         [](const Value& x) { GameConstants::SetMaxCountRatingPromptSurface(x.GetInt()); });
    with(
        v, "max_games_limit", [](const Value& x) { return x.IsUint(); },
        [](const Value& x) { GameConstants::SetMaxNumGamesLimit(x.GetUint()); });
    with(v, "inkMaxSize", isInteger, [](const Value& x) { applyInkMaxSize(x.GetInt()); });
    // The position in the array serves as the variant number, so the order of the rewards in the
    // document matters.
    with(v, "native_share_incentive", isArray, [&](const Value& x) {
        eachInteger(
            x, [](int i, int value) { InviteManager::GetInstance()->UpdateVariantToRewardMap(i, value); });
    });
    with(v, "turn_off_ads", isObject, applyTurnOffAds);
    with(v, "streak_challenge", isArray, applyStreakChallenge);
    with(v, "events", isObject, applyEvents);
    with(v, "A2UMode", isObject, [](const Value& x) {
        with(x, "enabled", isBool, [](const Value& y) { GameSettings::SetA2UMode(y.GetBool()); });
        with(x, "nudgenotify", isBool, [](const Value& y) { GameSettings::SetA2UNudgeNotify(y.GetBool()); });
    });
    with(v, "virus_module", isObject, applyVirusModule);
    with(v, "login_options_client_id", isString,
         [](const Value& x) { GameConstants::SetLoginOptionsClientIds(x.GetString()); });
    // Called without a presence check and with the whole object, since an absent
    // "perf_tracker_module" has to turn tracking off.
    applyPerfTracker(v);
}

std::string KDDictionary::GetWordListForCurrentLanguage() {
    // The locale is appended as it stands, so "fr_fr" would give "wordlist_fr_fr". Whether such a
    // list exists is not checked here.
    return "wordlist_" + GameSettings::GetSelectedLocale();
}

std::string KDDictionary::GetDefaultWordList() {
    return "wordlist_en_us";
}

std::string KDDictionary::GetRandomWinPhrase() {
    // front() on an empty vector is undefined, so this check has to come first.
    if (_WinPhrases.empty()) return "";
    // Static, so the generator is seeded once and later calls continue its sequence. A shuffle
    // does not exclude the phrase shown last: with four phrases, each call has a one in four
    // chance of repeating it.
    static std::mt19937 shuffler{std::random_device{}()};
    std::shuffle(_WinPhrases.begin(), _WinPhrases.end(), shuffler);
    return _WinPhrases.front();
}
