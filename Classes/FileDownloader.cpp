/*
 * Queues downloads by URL and moves them on once per frame. DownloadFile only adds to the pending
 * map; the scheduled update polls the active transfers and then starts at most one pending one.
 * The three static maps hold shared pointers, so a download lives at least as long as it is in one
 * of them. Init must have run, or nothing that is queued will start.
 */
#include "FileDownloader.h"

#include <vector>

#include "DownloadedFile.h"
#include "InternalFileDownloader.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

namespace {

FileDownloader* sFileDownloader = nullptr;

}  // namespace

FileDownloader::DownloaderMap FileDownloader::_PendingDownloaders;
FileDownloader::DownloaderMap FileDownloader::_ActiveDownloaders;
FileDownloader::DownloaderMap FileDownloader::_DeadDownloaders;

void FileDownloader::Init() {
    auto* files = cocos2d::FileUtils::getInstance();
    files->createDirectory(files->getWritablePath() + "downloads");
    files->createDirectory(files->getWritablePath() + "etags");
    // The object exists only as the scheduler's target. Shutdown keeps it, so a later Init
    // schedules the same one again; interval 0 means every frame.
    if (sFileDownloader == nullptr) sFileDownloader = new FileDownloader();
    cocos2d::Director::getInstance()->getScheduler()->schedule(CC_SCHEDULE_SELECTOR(FileDownloader::update),
                                                               sFileDownloader, 0.0f, false);
}

void FileDownloader::Shutdown() {
    if (sFileDownloader != nullptr) {
        cocos2d::Director::getInstance()->getScheduler()->unscheduleAllForTarget(sFileDownloader);
    }
    _PendingDownloaders.clear();
    _ActiveDownloaders.clear();
    _DeadDownloaders.clear();
}

// Only the pending map is searched. A URL that is already being transferred gets a new entry,
// which StartNext holds back until the running one has left the active map.
void FileDownloader::DownloadFile(const char* url, const char* fileName, ICallback* callback, void* userData) {
    const auto pending = _PendingDownloaders.find(url);
    if (pending != _PendingDownloaders.end()) {
        // Both callers wait for the same transfer; neither is left without its answer.
        pending->second->AddWaiter(callback, userData);
        return;
    }
    _PendingDownloaders[url] = std::make_shared<InternalFileDownloader>(url, fileName, callback, userData);
    // A trace for debug builds only: the optimised game's output is for what a player should know.
    CCLOG("%s", url);
}

bool FileDownloader::Decompress(std::string fileName) {
    return DownloadedFile::Decompress(fileName);
}

void FileDownloader::update(float dt) {
    _DeadDownloaders.clear();
    std::vector<std::shared_ptr<InternalFileDownloader>> active;
    // Polling works on a copy of the pointers: a transfer may then leave the map while it is
    // polled without breaking the loop or being destroyed in the middle of its own call.
    for (const auto& entry : _ActiveDownloaders) active.push_back(entry.second);
    for (const auto& download : active) download->Poll(dt);
    StartNext();
}

void FileDownloader::StartNext() {
    for (auto entry = _PendingDownloaders.begin(); entry != _PendingDownloaders.end(); ++entry) {
        if (_ActiveDownloaders.count(entry->first) != 0) continue;
        const auto download = entry->second;
        // The pointer was copied out beforehand because erase destroys the entry. The loop's
        // iterator is invalid from here on, which the return below makes harmless.
        _PendingDownloaders.erase(entry);
        _ActiveDownloaders[download->url] = download;
        download->Start();
        return;
    }
}
