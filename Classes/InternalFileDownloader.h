#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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
    // Seconds of frame time a header request may take: a server that never answers must not hold
    // the download for ever. 20 unless changed.
    static float headerTimeoutSeconds;
    // Bytes a body may have, 64 MiB unless changed: a header reply announcing more fails the download
    // with its status and nothing is fetched; a body that grows past it fails the transfer.
    static int64_t maxBodyBytes;
    // Seconds a body transfer may take in all, 300 unless changed: a server that trickles must not
    // hold the download for ever.
    static uint32_t bodyTimeoutSeconds;
    // Redirects followed in a row before the download fails as a redirect that goes nowhere.
    static constexpr int kMaxRedirects = 5;
    static constexpr size_t kMaxValidatorBytes = 1024;

    InternalFileDownloader(std::string url, std::string fileName, FileDownloader::ICallback* callback,
                           void* userData);
    ~InternalFileDownloader();

    void AddWaiter(FileDownloader::ICallback* callback, void* userData);
    void Start();
    // Judges the header reply once it has come, or fails the download once the header request has
    // run past its time limit; called every frame, with the frame's time, while it is active.
    void Poll(float dt);

    // A blocking HEAD request for the URL, following up to kMaxRedirects 302 replies; it gives up
    // without a reply as soon as cancelled turns true.
    static HeaderInfo getHeader(const std::string& url, const std::atomic<bool>& cancelled);
    static std::string _trimString(const std::string& text);
    // An IMF-fixdate as seconds since the epoch; 0 when a field is missing.
    static long long ParseExpiresTime(const char* text);
    // Seconds since the epoch, UTC, that "Expires" dates are compared with.
    static long long Now();
    // Test seam: the clock Now reads; null puts the system clock back.
    static void SetClockForTesting(long long (*now)());

    std::string url;
    std::string fileName;
    std::string validator;

private:
    // One header request on its worker thread; the thread owns it with the download, so a
    // download that is dropped or gives up never waits for the thread to end.
    struct PendingHeader {
        std::atomic<bool> cancelled{false};
        std::mutex mutex;
        bool done = false;
        HeaderInfo info;
    };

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
    std::shared_ptr<PendingHeader> _header;
    float _headerSeconds = 0;
    std::unique_ptr<cocos2d::network::Downloader> downloader;
    bool markedForDeath = false;
};
