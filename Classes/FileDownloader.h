#pragma once

#include <map>
#include <memory>
#include <string>

namespace cocos2d {
namespace network {
class Downloader;
}
}  // namespace cocos2d

// Fetches files of the static hosts into the writable folder's "downloads" folder. Every request ends
// with exactly one callback on the main thread.
class FileDownloader {
public:
    // Largest unpacked download; bounds what a hostile or broken file can make the game allocate.
    static constexpr int kMaxInflatedBytes = 64 * 1024 * 1024;

    class ICallback {
    public:
        virtual ~ICallback() = default;
        // upToDate: the copy already on disk is current and nothing new was written.
        virtual void OnDownloadSuccess(bool upToDate, void* userData) = 0;
        virtual void OnDownloadFailed(unsigned int code, void* userData) = 0;
    };

    static FileDownloader* GetInstance();
    // Creates the downloads folder.
    static void Init();
    // Drops the transfers in flight without calling back; the next use starts afresh.
    static void Shutdown();

    // A second request for a URL already being fetched is ignored.
    void DownloadFile(const char* url, const char* localName, ICallback* callback, void* userData);
    bool IsDownloading(const std::string& url) const { return _pending.count(url) > 0; }

    // The writable folder's downloads folder, ending with "/".
    static std::string GetDownloadsPath();
    // Gunzips downloads/<name> into downloads/<name without its last extension> (name + ".json" when
    // it has none). A file that does not inflate, or inflates to nothing, writes nothing, so a good
    // earlier copy stays; false then.
    static bool Decompress(const std::string& localName);
    // The inflated bytes of a gzip file; false when it does not inflate to at least one byte.
    static bool Inflate(const std::string& path, std::string& out);
    // Writes beside the target and renames over it, so a reader never sees half a file.
    static bool ReplaceFile(const std::string& path, const std::string& bytes);

private:
    FileDownloader();
    void onFinished(const std::string& url, bool ok, unsigned int code);

    struct Pending {
        ICallback* callback = nullptr;
        void* userData = nullptr;
    };
    std::unique_ptr<cocos2d::network::Downloader> _downloader;
    std::map<std::string, Pending> _pending;
};
