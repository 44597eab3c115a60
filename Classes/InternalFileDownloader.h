#pragma once

#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileDownloader.h"
#include "HeaderInfo.h"
#include "network/Downloader.h"

// One download of the file downloader: a header request on a worker thread, judged on the main
// thread, then, when the copy on disk is stale, a body transfer by the engine downloader.
class InternalFileDownloader : public std::enable_shared_from_this<InternalFileDownloader> {
public:
    // Seconds a header request may take: a server that never answers must not hold the download
    // for ever. 20 unless changed.
    static long headerTimeoutSeconds;
    // Redirects followed in a row before the download fails as a redirect that goes nowhere.
    static constexpr int kMaxRedirects = 5;
    static constexpr size_t kMaxValidatorBytes = 1024;

    InternalFileDownloader(std::string url, std::string fileName, FileDownloader::ICallback* callback,
                           void* userData);
    ~InternalFileDownloader();

    void AddWaiter(FileDownloader::ICallback* callback, void* userData);
    void Start();
    // Judges the header reply once it has come; called every frame while the download is active.
    void Poll();

    // A blocking HEAD request for the URL, following up to kMaxRedirects 302 replies.
    static HeaderInfo getHeader(const std::string& url);
    static std::string _trimString(const std::string& text);
    // An IMF-fixdate as seconds since the epoch; 0 when a field is missing.
    static long long ParseExpiresTime(const char* text);

    std::string url;
    std::string fileName;
    std::string validator;

private:
    void OnHeadersReceived(const HeaderInfo& info);
    bool StoredCopyIsCurrent(const HeaderInfo& info, long long expires) const;
    void OnSuccessCallback(const cocos2d::network::DownloadTask& task);
    void OnErrorCallback(const cocos2d::network::DownloadTask& task);
    void Succeed(bool fromCache);
    void Fail(unsigned int code);
    void MarkForDeath();
    std::string DownloadPath() const;
    std::string ValidatorPath() const;

    std::vector<std::pair<FileDownloader::ICallback*, void*>> _waiters;
    std::future<HeaderInfo> _header;
    std::unique_ptr<cocos2d::network::Downloader> downloader;
    bool markedForDeath = false;
};
