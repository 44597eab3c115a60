#include "FileDownloader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <iterator>

#include "Helpers/TRQZlibUtil.h"
#include "network/Downloader.h"
#include "platform/FileUtils.h"

namespace {

FileDownloader* TheDownloader = nullptr;

}  // namespace

FileDownloader* FileDownloader::GetInstance() {
    if (TheDownloader == nullptr) TheDownloader = new FileDownloader();
    return TheDownloader;
}

void FileDownloader::Init() {
    cocos2d::FileUtils::getInstance()->createDirectory(GetDownloadsPath());
}

void FileDownloader::Shutdown() {
    delete TheDownloader;
    TheDownloader = nullptr;
}

FileDownloader::FileDownloader() : _downloader(std::make_unique<cocos2d::network::Downloader>()) {
    _downloader->onFileTaskSuccess = [this](const cocos2d::network::DownloadTask& task) {
        onFinished(task.requestURL, true, 0);
    };
    _downloader->onTaskError = [this](const cocos2d::network::DownloadTask& task, int code, int, const std::string&) {
        onFinished(task.requestURL, false, static_cast<unsigned int>(code));
    };
}

std::string FileDownloader::GetDownloadsPath() {
    std::string path = cocos2d::FileUtils::getInstance()->getWritablePath();
    if (!path.empty() && path.back() != '/') path += '/';
    return path + "downloads/";
}

void FileDownloader::DownloadFile(const char* url, const char* localName, ICallback* callback, void* userData) {
    const std::string key = url != nullptr ? url : "";
    if (_pending.count(key) > 0) return;
    _pending[key] = Pending{callback, userData};
    Init();
    if (!_downloader->createDownloadFileTask(key, GetDownloadsPath() + (localName != nullptr ? localName : ""))) {
        // The error callback has already run for a refused task.
        _pending.erase(key);
    }
}

void FileDownloader::onFinished(const std::string& url, bool ok, unsigned int code) {
    const auto found = _pending.find(url);
    if (found == _pending.end()) return;
    const Pending pending = found->second;
    _pending.erase(found);
    if (pending.callback == nullptr) return;
    if (ok) {
        pending.callback->OnDownloadSuccess(false, pending.userData);
    } else {
        pending.callback->OnDownloadFailed(code, pending.userData);
    }
}

bool FileDownloader::Inflate(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (packed.empty() || packed.size() > static_cast<size_t>(kMaxInflatedBytes)) return false;
    char* bytes = nullptr;
    int length = 0;
    // Only a stream that reaches its end counts: a cut-off download must not pass for a short file.
    if (!TRQZlibUtil::inflateData(packed.data(), static_cast<int>(packed.size()), &bytes, length,
                                  kMaxInflatedBytes)) {
        return false;
    }
    const bool ok = length > 0;
    if (ok) out.assign(bytes, static_cast<size_t>(length));
    std::free(bytes);
    return ok;
}

bool FileDownloader::ReplaceFile(const std::string& path, const std::string& bytes) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::remove(part.c_str());
            return false;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

bool FileDownloader::Decompress(const std::string& localName) {
    const std::string folder = GetDownloadsPath();
    const size_t point = localName.rfind('.');
    const std::string target = point == std::string::npos ? localName + ".json" : localName.substr(0, point);
    std::string bytes;
    return Inflate(folder + localName, bytes) && ReplaceFile(folder + target, bytes);
}
