#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/DownloadTask.h"
#include "network/IDownloaderImpl.h"

namespace cocos2d {
namespace network {

struct DownloaderHints {
    uint32_t countOfMaxProcessingTasks = 6;   // tasks started at once when created
    uint32_t timeoutInSeconds = 45;           // for connecting and for a stretch with no data; 0: the default
    std::string tempFileNameSuffix = ".tmp";  // appended to the storage path to name the partial file
    // Seconds one transfer may take in all, however steadily its data moves, so that a server that
    // trickles cannot hold a task for ever; 0 for no limit.
    uint32_t totalTimeoutInSeconds = 300;
    // Bytes a body may reach (a resumed file counted whole); a larger one fails the task and its
    // partial file is dropped, so that an endless body cannot fill the disk. 0 for no limit.
    int64_t maxBodyBytes = 64 * 1024 * 1024;
    // Seconds on a steady clock that the total time limit is measured by; empty for the system's own.
    // Called on the transport's thread.
    std::function<double()> clock;
};

// Fetches URLs into files in the writable folder. Every task ends with exactly one success or error
// callback on the main thread, unless the downloader is destroyed first: then none arrives, and a file
// task's partial download stays beside its destination, to be resumed by the next task for it.
class Downloader final {
public:
    std::function<void(const DownloadTask& task, std::vector<unsigned char>& data)> onDataTaskSuccess;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                       const std::string& errorStr)>
        onTaskError;

    Downloader();
    explicit Downloader(const DownloaderHints& hints);
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // The storage path names a file inside the writable folder, relative to it (or absolute, inside
    // it). Reports -1 through onTaskError before returning null when the URL or the path is empty or
    // the path would leave the writable folder.
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& srcUrl,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "");

private:
    std::unique_ptr<IDownloaderImpl> _impl;
};

}  // namespace network
}  // namespace cocos2d
