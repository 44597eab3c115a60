#pragma once

#include <memory>
#include <string>

namespace cocos2d {
namespace network {

// The transport's own record of a task, owned by the task.
class IDownloadTask {
public:
    virtual ~IDownloadTask() = default;
};

class DownloadTask final {
public:
    static constexpr int ERROR_NO_ERROR = 0;
    static constexpr int ERROR_INVALID_PARAMS = -1;
    static constexpr int ERROR_FILE_OP_FAILED = -2;
    static constexpr int ERROR_IMPL_INTERNAL = -3;

    std::string identifier;
    std::string requestURL;
    std::string storagePath;  // empty for a task that downloads into memory

private:
    friend class Downloader;
    std::unique_ptr<IDownloadTask> _coTask;
};

}  // namespace network
}  // namespace cocos2d
