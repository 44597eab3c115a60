#include "network/Downloader.h"

#include "network/DownloaderCurl.h"
#include "platform/FileUtils.h"

namespace cocos2d {
namespace network {

namespace {

bool hasParentComponent(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// Storage paths come from the game's configuration: they may name any file
// inside the writable folder (relative to it, or absolute), and nothing outside
// it.
std::string resolveStoragePath(const std::string& storagePath) {
    if (storagePath.find('\0') != std::string::npos || storagePath.compare(0, 7, "file://") == 0) return {};
    if (hasParentComponent(storagePath) || storagePath.back() == '/') return {};
    std::string root = FileUtils::getInstance()->getWritablePath();
    if (!root.empty() && root.back() != '/') root += '/';
    if (storagePath[0] != '/') return root + storagePath;
    if (root.empty() || storagePath.size() <= root.size() || storagePath.compare(0, root.size(), root) != 0)
        return {};
    return storagePath;
}

}  // namespace

Downloader::Downloader() : Downloader(DownloaderHints()) {}

Downloader::Downloader(const DownloaderHints& hints) : _impl(new DownloaderCurl(hints)) {
    _impl->onTaskProgress = [this](const DownloadTask& task, int64_t bytesReceived,
                                   int64_t totalBytesReceived, int64_t totalBytesExpected) {
        if (onTaskProgress) onTaskProgress(task, bytesReceived, totalBytesReceived, totalBytesExpected);
    };
    _impl->onTaskFinish = [this](const DownloadTask& task, int errorCode, int errorCodeInternal,
                                 const std::string& errorStr, std::vector<unsigned char>& data) {
        if (errorCode != DownloadTask::ERROR_NO_ERROR) {
            if (onTaskError) onTaskError(task, errorCode, errorCodeInternal, errorStr);
            return;
        }
        if (!task.storagePath.empty()) {
            if (onFileTaskSuccess) onFileTaskSuccess(task);
            return;
        }
        if (onDataTaskSuccess) onDataTaskSuccess(task, data);
    };
}

Downloader::~Downloader() = default;

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier) {
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->storagePath = storagePath;
    task->identifier = identifier;
    if (srcUrl.empty() || storagePath.empty()) {
        if (onTaskError)
            onTaskError(*task, DownloadTask::ERROR_INVALID_PARAMS, 0, "URL or storage path is empty.");
        return nullptr;
    }
    const std::string fullPath = resolveStoragePath(storagePath);
    if (fullPath.empty()) {
        if (onTaskError) {
            onTaskError(*task, DownloadTask::ERROR_INVALID_PARAMS, 0,
                        "Storage path must name a file inside the writable folder.");
        }
        return nullptr;
    }
    task->_coTask.reset(_impl->createCoTask(task, fullPath));
    return task;
}

}  // namespace network
}  // namespace cocos2d
