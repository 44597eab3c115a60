#pragma once

#include <memory>

#include "network/Downloader.h"

namespace cocos2d {
namespace network {

// The Downloader's transport on libcurl: one worker thread per downloader runs the transfers side by
// side; results reach the main thread through the scheduler. A file task streams into the storage path
// plus the temporary suffix, resumes a partial file found there with a range request, and renames it
// into place once complete.
class DownloaderCurl : public IDownloaderImpl {
public:
    explicit DownloaderCurl(const DownloaderHints& hints);
    // Stops every transfer; partial files stay for resuming, and no callback arrives afterwards.
    ~DownloaderCurl() override;

    IDownloadTask* createCoTask(const std::shared_ptr<const DownloadTask>& task,
                                const std::string& fullStoragePath) override;

private:
    class Impl;
    std::shared_ptr<Impl> _impl;
};

}  // namespace network
}  // namespace cocos2d
