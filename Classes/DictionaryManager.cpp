/*
 * Fetches word lists, unpacks and checks them, and lets the login or a language change go on once
 * all tracked lists are ready. Init fills a map from list name to a done flag, and must run before
 * the start-up download, since an empty map counts as complete. Download results come back through
 * the handler to OnDownloaded or OnFailed. A failure is retried until its schedule refuses; the
 * list is then kept as failed until RetryFailedDownloads. The current state decides what
 * completion leads to.
 */
#include "DictionaryManager.h"

#include <cstdio>

#include "BadgeDictionary.h"
#include "DownloadedFile.h"
#include "GameSettings.h"
#include "KDDictionary.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/WordListDB.h"

namespace {

DictionaryDownloadHandler TheHandler;

const char kLocaleChangeNotification[] = "GameboardNotification_LocaleChange";

void postLocaleChange() {
    cocos2d::__NotificationCenter::getInstance()->postNotification(kLocaleChangeNotification);
}

bool isChineseCandidates(const std::string& name) {
    return name == DictionaryManager::kChineseCandidates;
}

}  // namespace

void DictionaryDownloadHandler::OnDownloadSuccess(bool upToDate, void* userData) {
    DictionaryManager::GetInstance()->OnDownloaded(upToDate, *static_cast<const std::string*>(userData));
}

void DictionaryDownloadHandler::OnDownloadFailed(unsigned int, void* userData) {
    // The error code is dropped: each failure takes the same retry path.
    DictionaryManager::GetInstance()->OnFailed(*static_cast<const std::string*>(userData));
}

DictionaryManager* DictionaryManager::GetInstance() {
    static DictionaryManager* instance = new DictionaryManager();
    return instance;
}

DictionaryManager::Links& DictionaryManager::GetLinks() {
    static Links links;
    return links;
}

void DictionaryManager::Reset() {
    stopWaitingForSettings();
    _retries.clear();
    _downloaded.clear();
    _failed.clear();
    _state = IDLE;
}

void DictionaryManager::Init() {
    Reset();
    const std::string current = KDDictionary::GetWordListForCurrentLanguage();
    // When the current language uses the default list, both names fall on the same map key and one
    // download is made.
    for (const std::string& name : {KDDictionary::GetDefaultWordList(), current}) _downloaded[name] = false;
    // This list needs two companions, and completion waits for them as well.
    if (current == "wordlist_zh_cn_native") {
        _downloaded[kChineseCandidates] = false;
        _downloaded["wordlist_zh_cn"] = false;
    }
}

std::string DictionaryManager::FileNameFor(const std::string& name) {
    // The candidates are a plain CSV file that is never unpacked. Other lists are packed
    // databases: "wordlist_zh_cn" becomes "special_wordlist_zh_cn.db.gz".
    return isChineseCandidates(name) ? name + ".csv" : "special_" + name + ".db.gz";
}

std::string DictionaryManager::UrlFor(const std::string& name) {
    char url[512];
    std::snprintf(url, sizeof(url), "%s/%s", GameSettings::GetConfigEndpointBaseString().c_str(),
                  FileNameFor(name).c_str());
    return url;
}

std::string DictionaryManager::DatabasePathFor(const std::string& name) {
    return DownloadedFile::GetDownloadsPath() + "special_" + name + ".db";
}

void* DictionaryManager::userDataFor(const std::string& name) {
    const auto found = _downloaded.find(name);
    // A std::map keeps its keys in place while other entries are added, so this address holds
    // until the entry itself is erased. The name must already be in the map, as the result of find
    // is used unchecked.
    return const_cast<std::string*>(&found->first);
}

bool DictionaryManager::allDownloaded() const {
    for (const auto& entry : _downloaded) {
        if (!entry.second) return false;
    }
    return true;
}

void DictionaryManager::DownloadAllDictionaries() {
    _state = STARTUP_DOWNLOAD;
    if (allDownloaded()) {
        startLogin();
        return;
    }
    for (const auto& entry : _downloaded) {
        if (!entry.second) DownloadDictionary(entry.first);
    }
}

void DictionaryManager::DownloadDictionary(const std::string& name) {
    // Makes sure there is a key whose address userDataFor can hand out. A list that is already
    // tracked keeps its flag.
    if (_downloaded.count(name) == 0) _downloaded[name] = false;
    FileDownloader::DownloadFile(UrlFor(name).c_str(), FileNameFor(name).c_str(), &TheHandler,
                                                userDataFor(name));
}

void DictionaryManager::markPending(const std::string& name) {
    _downloaded[name] = false;
}

void DictionaryManager::onLocaleChange() {
    _state = LOCALE_CHANGE;
    const std::string name = KDDictionary::GetWordListForCurrentLanguage();
    const auto found = _downloaded.find(name);
    // A list fetched earlier in this run needs no download, so the change is announced at once and
    // no spinner appears.
    if (found != _downloaded.end() && found->second) {
        postLocaleChange();
        return;
    }
    if (GetLinks().showSpinner) {
        GetLinks().showSpinner(LocalizationManager::GetInstance()->GetLanguageString("server_status.changing_lang"));
    }
    // The open flag keeps allDownloaded false until this list has arrived.
    markPending(name);
    DownloadDictionary(name);
}

void DictionaryManager::onDictionaryDownloaded() {
    if (_state == LOCALE_CHANGE) {
        if (GetLinks().hideSpinner) GetLinks().hideSpinner();
        postLocaleChange();
    } else if (_state == STARTUP_DOWNLOAD) {
        startLogin();
    }
    // Once idle, a list that completes later starts neither a login nor another locale change.
    _state = IDLE;
}

void DictionaryManager::startLogin() {
    if (!GameSettings::IsWaitingForFile()) {
        if (GetLinks().startLogin) GetLinks().startLogin();
        return;
    }
    // The login would run as a new install without the stored account: it waits until the settings
    // file has been read.
    if (_waitingForSettings) return;
    _waitingForSettings = true;
    // Checks once per frame. When the settings have been read, the wait is cancelled and
    // startLogin is called again, this time reaching the login itself. The flag set above keeps a
    // second caller from registering another wait.
    cocos2d::Director::getInstance()->getScheduler()->schedulePerFrame(
        [this](float) {
            if (GameSettings::IsWaitingForFile()) return;
            stopWaitingForSettings();
            startLogin();
        },
        this, 0, false);
}

void DictionaryManager::stopWaitingForSettings() {
    if (!_waitingForSettings) return;
    _waitingForSettings = false;
    cocos2d::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

bool DictionaryManager::IsUsableWordList(const std::string& path) {
    return WordListDB::IsUsableFile(path);
}

bool DictionaryManager::UnpackWordList(const std::string& name) {
    const std::string packed = DownloadedFile::GetDownloadsPath() + FileNameFor(name);
    const std::string target = DatabasePathFor(name);
    const std::string fresh = target + ".new";
    // The chain stops at the first failure, so the rename is reached only with an inflated and
    // checked file. Working under the ".new" name leaves the list in use untouched until that
    // moment.
    bool ok = DownloadedFile::InflateToFile(packed, fresh) && IsUsableWordList(fresh) &&
              std::rename(fresh.c_str(), target.c_str()) == 0;
    if (!ok) {
        std::remove(fresh.c_str());
        std::remove(packed.c_str());
    }
    return ok;
}

bool DictionaryManager::IsRetryWaiting(const std::string& name) const {
    const auto found = _retries.find(name);
    return found != _retries.end() && found->second->IsWaiting();
}

void DictionaryManager::OnDownloaded(bool upToDate, const std::string& name) {
    // An unchanged download still needs unpacking when the list beside it is missing or damaged.
    const bool unpack = !upToDate || !IsUsableWordList(DatabasePathFor(name));
    if (!isChineseCandidates(name) && unpack && !UnpackWordList(name)) {
        // A download that is not a usable list counts as a failed one.
        OnFailed(name);
        return;
    }
    _downloaded[name] = true;
    _failed.erase(name);
    // After a success the schedule is reset, so earlier failures do not count against a later
    // download of the same list.
    if (_retries.count(name) > 0) _retries[name]->Reset();
    BadgeDictionary::GetInstance()->Load();
    if (allDownloaded()) onDictionaryDownloaded();
}

void DictionaryManager::OnFailed(const std::string& name) {
    // A list that was ready before becomes open again, which holds back completion until a retry
    // succeeds.
    markPending(name);
    auto& retry = _retries[name];
    if (!retry) retry = std::make_unique<RetrySchedule>();
    // The retry runs after this call has returned, so it holds its own copy of the name instead of
    // the reference.
    const std::string copy = name;
    if (!retry->Schedule([this, copy] { DownloadDictionary(copy); })) failAfterRetries(name);
}

void DictionaryManager::failAfterRetries(const std::string& name) {
    _failed.insert(name);
    // A language change waits for no list that will not come: the new language stays chosen and its
    // list is fetched again at the next start.
    if (_state == LOCALE_CHANGE) {
        // With the state idle, this list arriving late no longer posts the locale change. A
        // start-up download keeps its state, so a later successful retry can still lead to the
        // login.
        _state = IDLE;
        if (GetLinks().hideSpinner) GetLinks().hideSpinner();
    }
    if (GetLinks().showDownloadError) {
        GetLinks().showDownloadError(LocalizationManager::GetInstance()->GetLanguageString("errors.default.message"));
    }
}

void DictionaryManager::RetryFailedDownloads() {
    // Looping over a copy lets the set be emptied first and take in new failures without
    // disturbing the iteration.
    const std::set<std::string> failed = _failed;
    _failed.clear();
    for (const std::string& name : failed) {
        // The schedule exists for each name here, because names enter the failed set only through
        // OnFailed, which creates it beforehand.
        _retries[name]->Reset();
        DownloadDictionary(name);
    }
}
