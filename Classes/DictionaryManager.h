#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "FileDownloader.h"
#include "RetrySchedule.h"

// Delivers download results for the word lists; the dictionary name travels as the user data.
class DictionaryDownloadHandler : public FileDownloader::ICallback {
public:
    void OnDownloadSuccess(bool upToDate, void* userData) override;
    void OnDownloadFailed(unsigned int code, void* userData) override;
};

// Downloads the word lists the player needs, before the login and after a change of language.
class DictionaryManager {
public:
    enum State { STARTUP_DOWNLOAD = 0, LOCALE_CHANGE = 1, IDLE = 2 };

    static constexpr const char* kChineseCandidates = "wordlist_Chinese_Candidates";

    // Calls into services of other parts of the game, plugged in at start-up.
    struct Links {
        std::function<void()> startLogin;
        std::function<void(const std::string& text)> showSpinner;
        std::function<void()> hideSpinner;
        // A list could not be fetched within its retries; the text is for the player.
        std::function<void(const std::string& text)> showDownloadError;
    };

    static DictionaryManager* GetInstance();
    static Links& GetLinks();

    void Init();
    void DownloadAllDictionaries();
    void DownloadDictionary(const std::string& name);
    void onLocaleChange();
    void onDictionaryDownloaded();

    int GetState() const { return _state; }
    const std::map<std::string, bool>& GetDownloadStatus() const { return _downloaded; }
    // Lists whose retries are used up; the login waits until RetryFailedDownloads brings them.
    const std::set<std::string>& GetFailedDictionaries() const { return _failed; }
    void RetryFailedDownloads();
    // Whether a failed download of the list waits for its next try.
    bool IsRetryWaiting(const std::string& name) const;

    // Handler results.
    void OnDownloaded(bool upToDate, const std::string& name);
    void OnFailed(const std::string& name);

    // Download URL and local file name of a list.
    static std::string UrlFor(const std::string& name);
    static std::string FileNameFor(const std::string& name);
    // "special_" + name + ".db" in the downloads folder.
    static std::string DatabasePathFor(const std::string& name);
    // Whether the file can replace the list: it passes its integrity check and serves every query the
    // game runs on a list, with a word for each difficulty the offer fills (WordListDB::IsUsableFile).
    static bool IsUsableWordList(const std::string& path);
    // Inflates the fresh download beside the list, checks it and only then puts it in place; a
    // download that does not give a usable list is deleted and the old list stays.
    static bool UnpackWordList(const std::string& name);

    // Back to the state before Init, for a fresh start.
    void Reset();

private:
    DictionaryManager() = default;
    // Starts the login, once the settings file holding the account has been read.
    void startLogin();
    void stopWaitingForSettings();
    void markPending(const std::string& name);
    void failAfterRetries(const std::string& name);
    bool allDownloaded() const;
    // The map key of the name, whose address travels as the download's user data.
    void* userDataFor(const std::string& name);

    int _state = IDLE;
    std::map<std::string, bool> _downloaded;
    std::map<std::string, std::unique_ptr<RetrySchedule>> _retries;
    std::set<std::string> _failed;
    bool _waitingForSettings = false;
};
