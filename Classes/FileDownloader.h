#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "base/Ref.h"

class InternalFileDownloader;

// Brings files from the static configuration host into "downloads/" under the writable folder,
// one local file per URL, fetched again only when the server's cache validator (kept in "etags/")
// or the reply's length changed. One download starts per frame.
class FileDownloader : public cocos2d::Ref {
public:
    class ICallback {
    public:
        virtual ~ICallback() = default;
        // The file under "downloads/" is ready; fromCache: the server copy was unchanged.
        virtual void OnDownloadSuccess(bool fromCache, void* userData) = 0;
        // code: the header reply's status (also when it announced a file larger than the body
        // limit), 302 for a redirect that goes nowhere, 0 when no reply came or the body transfer
        // failed.
        virtual void OnDownloadFailed(unsigned int code, void* userData) = 0;
    };

    using DownloaderMap = std::unordered_map<std::string, std::shared_ptr<InternalFileDownloader>>;

    static void Init();
    // Stops the per-frame step and forgets every download without reporting it.
    static void Shutdown();
    // A request for a URL that is already queued joins it: each caller gets its own one callback.
    static void DownloadFile(const char* url, const char* fileName, ICallback* callback, void* userData);
    // Inflates "downloads/<fileName>" (gzip) into the same name without its last extension, or
    // with ".json" added when it has none. False when the file cannot be read or inflated; the
    // unpacked file of an earlier download then stays as it was.
    static bool Decompress(std::string fileName);

    void update(float dt);

    static DownloaderMap _PendingDownloaders;
    static DownloaderMap _ActiveDownloaders;
    static DownloaderMap _DeadDownloaders;

private:
    static void StartNext();
};
