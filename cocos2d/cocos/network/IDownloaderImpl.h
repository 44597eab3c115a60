#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/DownloadTask.h"

namespace cocos2d {
namespace network {

// The transport behind a Downloader. It calls its two hooks on the main thread only.
class IDownloaderImpl {
public:
    virtual ~IDownloaderImpl() = default;

    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                       const std::string& errorStr, std::vector<unsigned char>& data)>
        onTaskFinish;

    // `fullStoragePath` is where the file goes (empty for a task into memory).
    virtual IDownloadTask* createCoTask(const std::shared_ptr<const DownloadTask>& task,
                                        const std::string& fullStoragePath) = 0;
};

}  // namespace network
}  // namespace cocos2d
