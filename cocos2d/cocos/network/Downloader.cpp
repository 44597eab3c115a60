/*
 * Checks each download request, turns its storage path into a full path inside the writable folder
 * and hands it to the curl transport. Progress and results come back through two hooks set in the
 * constructor, which pass them on to the public callbacks. A rejected request does not reach the
 * transport: it is reported at once through onTaskError and yields null.
 */
#include "network/Downloader.h"

#include <filesystem>

#include "network/DownloaderCurl.h"
#include "platform/FileUtils.h"

namespace cocos2d {
namespace network {

namespace {

// Compares whole components between slashes, so "a/../b" is caught while "a..b" is not.
bool hasParentComponent(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        // With end at the size, start becomes size + 1 and the loop stops after the last
        // component.
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

bool namesAFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last.empty() || last == ".";
}

// The folder the file goes into, with every link in it resolved, lies within the writable folder (also
// resolved): a link inside the writable folder must not lead a download out of it.
bool staysInside(const std::string& fullPath, const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path realRoot = fs::weakly_canonical(root, error);
    if (error) return false;
    // weakly_canonical resolves as much of the path as exists, so a folder yet to be created is
    // accepted too.
    const fs::path realFolder = fs::weakly_canonical(fs::path(fullPath).parent_path(), error);
    if (error) return false;
    auto folderPart = realFolder.begin();
    for (const auto& rootPart : realRoot) {
        if (rootPart.empty()) continue;  // the trailing separator of the root
        // Going component by component keeps /data/game2 from counting as inside /data/game, which
        // a plain text prefix would allow.
        if (folderPart == realFolder.end() || *folderPart != rootPart) return false;
        ++folderPart;
    }
    return true;
}

// Storage paths come from the game's configuration: they may name any file
// inside the writable folder (relative to it, or absolute), and nothing outside
// it.
std::string resolveStoragePath(const std::string& storagePath) {
    // An embedded null would end the path early once it is passed on as a C string.
    if (storagePath.find('\0') != std::string::npos || storagePath.compare(0, 7, "file://") == 0) return {};
    if (hasParentComponent(storagePath) || namesAFolder(storagePath)) return {};
    std::string root = FileUtils::getInstance()->getWritablePath();
    if (root.empty()) return {};
    if (root.back() != '/') root += '/';
    std::string fullPath = storagePath;
    // With the root /w/, "a/b.png" becomes /w/a/b.png; an absolute path must begin with /w/ and go
    // on past it.
    if (storagePath[0] != '/') {
        fullPath = root + storagePath;
    } else if (storagePath.size() <= root.size() || storagePath.compare(0, root.size(), root) != 0) {
        return {};
    }
    return staysInside(fullPath, root) ? fullPath : std::string();
}

}  // namespace

Downloader::Downloader() : Downloader(DownloaderHints()) {}

Downloader::Downloader(const DownloaderHints& hints) : _impl(new DownloaderCurl(hints)) {
    // The hooks hold a plain pointer to this object, which works because it cannot be copied and
    // the transport calls no hook once it is destroyed.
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

// Destroying the transport joins its worker thread, so this waits for the work in hand.
Downloader::~Downloader() = default;

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier) {
    // Filled in before the checks so that onTaskError can tell which request failed.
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
    // The task keeps the path as the caller gave it, while the transport gets the resolved one.
    task->_coTask.reset(_impl->createCoTask(task, fullPath));
    return task;
}

}  // namespace network
}  // namespace cocos2d
