#pragma once

#include "FileDownloader.h"

// Fetches the static experiments document at start-up. The variants never come from it: they are
// the tracking web API's (ExperimentManager).
class ExperimentJsonDownloader {
public:
    static void DownloadJson();
    // Reads the document on disk; true when it is a JSON object with an "experiments" array.
    static bool ParseExperimentsJson();
};

class ExperimentJsonDownloadHandler : public FileDownloader::ICallback {
public:
    // The document is read whether or not it came from the cache.
    void OnDownloadSuccess(bool fromCache, void* userData) override;
    void OnDownloadFailed(unsigned int code, void* userData) override;
};
