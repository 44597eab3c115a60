/*
 * Holds the game's tunable limits and switches in one file-local struct that the static accessors
 * read and write directly. The struct's initialisers are the defaults, in force until a setter
 * changes them and again after ResetToDefaults(). Apart from the ink size, values are stored
 * unchecked, so their ranges are up to the caller. Nothing here locks, so callers on several
 * threads have to coordinate among themselves. The one method that doesn't use the struct picks a
 * random tip.
 */
#include "GameConstants.h"

#include <cstdlib>
#include <ctime>

namespace {

// Serves twice: as the starting value and as the replacement for a size that is not positive.
constexpr int kDefaultInkMaxSize = 64;

const char* const kTips[] = {
    "Drawing is 50% observation. Observe minutely to be a good drawer.",
    "Using combination of basic shapes like circle and square helps draw faster.",
    "A varied brush thickness helps express better.",
    "Flexibility is the key, a stiff hand rarely draws.",
    "The more you practice the better you express.",
    "Good players maintain longer game streaks.",
};
// Follows the table, so a tip can be added or removed without touching GetNextTip().
constexpr int kTipCount = sizeof(kTips) / sizeof(kTips[0]);

// A new value gets its default here, next to its declaration; ResetToDefaults() then covers it
// without further code.
struct Constants {
    unsigned int gameExpirationRandomSeconds = 0;
    unsigned int gameExpirationNotRandomSeconds = 0;
    unsigned int gameExpirationMinimumDate = 0;
    bool gameExpirationEnabled = false;
    bool streakExpirationEnabled = false;
    unsigned int maxNumGames = 50;
    unsigned int maxNumSuggestedPlayers = 3;
    unsigned int numGamesBeforeHidingSuggestedPlayers = 10;
    int drawingsRequiredToEnableQuest = 0;
    int drawingsRequiredToEnableQuestV2 = 0;
    int gussesRequiredToEnableQuestV2 = 0;
    long long questEndTime = 0;
    bool enableQuestIos = false;
    bool enableQuestAndroid = false;
    int turnsBetweenRatingPrompts = 10;
    int guessesBetweenRatingPrompts = 10;
    bool enableRatingPrompt = false;
    int maxCountRatingPromptSurface = 2;
    bool enableVirus = false;
    int pulseRate = 120;
    int viralGameCreationStreakLimit = 2;
    float viralGamesCountPercentageInAg = 1.0f;
    int viralGameCreationCooldown = 60;
    // This and enableW2ECategory are the only switches that start on.
    bool restrictViralGameCreationToRandomMatchOnly = true;
    bool enablePerfTracking = false;
    bool enableW2ECategory = true;
    int inkMaxSize = kDefaultInkMaxSize;
    std::string clientIds;
};

// Built during static initialisation, so a setter called from another file's static initialiser
// could run too early and have its value overwritten.
Constants s;

}  // namespace

unsigned int GameConstants::GetGameExpirationRandomSeconds() {
    return s.gameExpirationRandomSeconds;
}
void GameConstants::SetGameExpirationRandomSeconds(unsigned int seconds) {
    s.gameExpirationRandomSeconds = seconds;
}
unsigned int GameConstants::GetGameExpirationNotRandomSeconds() {
    return s.gameExpirationNotRandomSeconds;
}
void GameConstants::SetGameExpirationNotRandomSeconds(unsigned int seconds) {
    s.gameExpirationNotRandomSeconds = seconds;
}
unsigned int GameConstants::GetGameExpirationMinimumDate() {
    return s.gameExpirationMinimumDate;
}
void GameConstants::SetGameExpirationMinimumDate(unsigned int time) {
    s.gameExpirationMinimumDate = time;
}
bool GameConstants::IsGameExpirationEnabled() {
    return s.gameExpirationEnabled;
}
// Independent of the times above: setting seconds doesn't turn expiration on, and turning it on
// leaves them at 0 unless they are set as well.
void GameConstants::SetGameExpirationEnabled(bool on) {
    s.gameExpirationEnabled = on;
}
bool GameConstants::IsStreakExpirationEnabled() {
    return s.streakExpirationEnabled;
}
void GameConstants::SetStreakExpirationEnabled(bool on) {
    s.streakExpirationEnabled = on;
}
unsigned int GameConstants::GetMaxNumGamesLimit() {
    return s.maxNumGames;
}
// A negative number converts to a huge unsigned one: -1 becomes 4294967295 with a 32-bit int,
// which raises the limit instead of closing it.
void GameConstants::SetMaxNumGamesLimit(unsigned int limit) {
    s.maxNumGames = limit;
}
unsigned int GameConstants::GetMaxNumSuggestedPlayers() {
    return s.maxNumSuggestedPlayers;
}
void GameConstants::SetMaxNumSuggestedPlayers(unsigned int count) {
    s.maxNumSuggestedPlayers = count;
}
unsigned int GameConstants::GetNumGamesBeforeHidingSuggestedPlayers() {
    return s.numGamesBeforeHidingSuggestedPlayers;
}
void GameConstants::SetNumGamesBeforeHidingSuggestedPlayers(unsigned int count) {
    s.numGamesBeforeHidingSuggestedPlayers = count;
}

int GameConstants::GetMinDrawingsForQuestEnable() {
    return s.drawingsRequiredToEnableQuest;
}
void GameConstants::SetMinDrawingsForQuestEnable(int count) {
    s.drawingsRequiredToEnableQuest = count;
}
int GameConstants::GetMinDrawingsForQuestEnable_V2() {
    return s.drawingsRequiredToEnableQuestV2;
}
void GameConstants::SetMinDrawingsForQuestEnable_V2(int count) {
    s.drawingsRequiredToEnableQuestV2 = count;
}
// The plain and the _V2 guess accessors share one field, so a value set through either is seen
// through both. The drawing accessors above keep two separate fields.
int GameConstants::GetMinGussesForQuestEnable() {
    return s.gussesRequiredToEnableQuestV2;
}
int GameConstants::GetMinGussesForQuestEnable_V2() {
    return s.gussesRequiredToEnableQuestV2;
}
void GameConstants::SetMinGussesForQuestEnable(int count) {
    s.gussesRequiredToEnableQuestV2 = count;
}
void GameConstants::SetMinGussesForQuestEnable_V2(int count) {
    s.gussesRequiredToEnableQuestV2 = count;
}
long long GameConstants::GetQuestEndTime() {
    return s.questEndTime;
}
// The field is wider than this int, so storing the value loses nothing.
void GameConstants::SetQuestEndTime(int time) {
    s.questEndTime = time;
}
void GameConstants::SetQuestStartTime(int time) {
    s.questEndTime = time;
}

// Can only switch on; ResetToDefaults() is what switches off again. The match is exact, so "iOS"
// changes nothing.
void GameConstants::EnableQuestOnOS(const std::string& os) {
    if (os == "ios") s.enableQuestIos = true;
    if (os == "android") s.enableQuestAndroid = true;
}

bool GameConstants::IsQuestEnabledOnOS(const std::string& os) {
    // Any name other than "ios" is answered from the Android switch, so callers should pass one of
    // the two exact names.
    return os == "ios" ? s.enableQuestIos : s.enableQuestAndroid;
}

int GameConstants::GetTurnsBetweenRatingPrompts() {
    return s.turnsBetweenRatingPrompts;
}
void GameConstants::SetTurnsBetweenRatingPrompts(int turns) {
    s.turnsBetweenRatingPrompts = turns;
}
int GameConstants::GetGuessesBetweenRatingPrompts() {
    return s.guessesBetweenRatingPrompts;
}
void GameConstants::SetGuessesBetweenRatingPrompts(int guesses) {
    s.guessesBetweenRatingPrompts = guesses;
}
// The prompt intervals and the surface limit are returned whether or not this is on, so a caller
// has to check the switch itself.
bool GameConstants::GetEnableRatingPrompt() {
    return s.enableRatingPrompt;
}
void GameConstants::SetEnableRatingPrompt(bool on) {
    s.enableRatingPrompt = on;
}
int GameConstants::GetMaxCountRatingPromptSurface() {
    return s.maxCountRatingPromptSurface;
}
void GameConstants::SetMaxCountRatingPromptSurface(int count) {
    s.maxCountRatingPromptSurface = count;
}

// Doesn't affect the viral getters below: they return their values even while this is off.
bool GameConstants::GetVirality() {
    return s.enableVirus;
}
void GameConstants::SetVirality(bool on) {
    s.enableVirus = on;
}
int GameConstants::GetPulseRate() {
    return s.pulseRate;
}
void GameConstants::SetPulseRate(int seconds) {
    s.pulseRate = seconds;
}
int GameConstants::GetViralGameCreationStreakLimit() {
    return s.viralGameCreationStreakLimit;
}
void GameConstants::SetViralGameCreationStreakLimit(int limit) {
    s.viralGameCreationStreakLimit = limit;
}
float GameConstants::GetViralGamesCountPercentageInAg() {
    return s.viralGamesCountPercentageInAg;
}
// Not limited to 0..1 or 0..100; whatever is passed comes back from the getter.
void GameConstants::SetViralGamesCountPercentageInAg(float percentage) {
    s.viralGamesCountPercentageInAg = percentage;
}
int GameConstants::GetViralGameCreationCooldown() {
    return s.viralGameCreationCooldown;
}
// No unit is named or converted here, unlike SetPulseRate(), whose parameter is in seconds. Setter
// and reader must agree on one.
void GameConstants::SetViralGameCreationCooldown(int cooldown) {
    s.viralGameCreationCooldown = cooldown;
}
bool GameConstants::IsRestrictedViralGameCreationToRandomMatchOnly() {
    return s.restrictViralGameCreationToRandomMatchOnly;
}
void GameConstants::RestrictViralGameCreationToRandomMatchOnly(bool on) {
    s.restrictViralGameCreationToRandomMatchOnly = on;
}

// Game::kd_debug_ts_fireTracking() checks this and sends nothing while it is off, so it has to be
// set before that call.
bool GameConstants::GetPerfTracking() {
    return s.enablePerfTracking;
}
void GameConstants::SetPerfTracking(bool on) {
    s.enablePerfTracking = on;
}
bool GameConstants::GetEnableW2ECategory() {
    return s.enableW2ECategory;
}
void GameConstants::SetEnableW2ECategory(bool on) {
    s.enableW2ECategory = on;
}
int GameConstants::GetInkMaxSize() {
    return s.inkMaxSize;
}
void GameConstants::SetInkMaxSize(int kilobytes) {
    // Zero and negative sizes fall back to 64 while 128 is kept, so GetInkMaxSize() never returns
    // less than 1.
    s.inkMaxSize = kilobytes > 0 ? kilobytes : kDefaultInkMaxSize;
}
std::string GameConstants::GetLoginOptionsClientIds() {
    // Returned as a copy, so a string a caller already holds doesn't change with a later set.
    return s.clientIds;
}
void GameConstants::SetLoginOptionsClientIds(std::string ids) {
    // The parameter is already the function's own copy, so moving it avoids a second one.
    s.clientIds = std::move(ids);
}

std::string GameConstants::GetNextTip() {
    // The seed changes once a second, so calls within the same second return the same tip. srand()
    // also restarts the sequence for all other users of rand() in the process.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The remainder keeps the index within the table: with six tips, 20 gives 2, the third one.
    return kTips[std::rand() % kTipCount];
}

void GameConstants::ResetToDefaults() {
    // Replaces everything at once, including the client ids and both quest switches, so configured
    // values must be set again afterwards.
    s = Constants();
}
