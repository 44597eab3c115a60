#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "FileDownloader.h"
#include "RetrySchedule.h"

class PreLoginConfigJsonDownloadHandler : public FileDownloader::ICallback {
public:
    void OnDownloadSuccess(bool upToDate, void* userData) override;
    void OnDownloadFailed(unsigned int code, void* userData) override;
};

class PostLoginConfigJsonDownloadHandler : public FileDownloader::ICallback {
public:
    void OnDownloadSuccess(bool upToDate, void* userData) override;
    void OnDownloadFailed(unsigned int code, void* userData) override;
};

// Downloads the two configuration documents and hands their sections to their consumers.
class ConfigManager {
public:
    using Section = std::function<void(const rapidjson::Value&)>;

    // Consumers of the sections that live in other parts of the game, plugged in at start-up.
    struct Links {
        Section parseVersion;
        // The pre-login document could not be fetched within its retries; the text is for the player.
        std::function<void(const std::string& text)> showDownloadError;
    };

    static ConfigManager* GetInstance();
    static Links& GetLinks();
    static PreLoginConfigJsonDownloadHandler _preLoginConfigJsonDownloadHandler;
    static PostLoginConfigJsonDownloadHandler _postLoginConfigJsonDownloadHandler;

    void DownloadPreLoginJson();
    void DownloadPostLoginJson();
    void ParsePreLoginJson();
    void ParsePostLoginJson();

    // A failed download of either document fetches the pre-login one again after a growing wait.
    void OnDownloadFailed();
    void OnPreLoginDownloaded(bool upToDate);
    void OnPostLoginDownloaded(bool upToDate);
    bool HasFailed() const { return _failed; }
    RetrySchedule& GetRetrySchedule() { return _retry; }
    // Forgets retries and failure, for a fresh start.
    void Reset();

    static std::string UrlFor(const char* document);

private:
    ConfigManager() = default;

    RetrySchedule _retry;
    bool _failed = false;
};
