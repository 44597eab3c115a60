#pragma once

#include <rapidjson/document.h>

#include "FileDownloader.h"

// Fetches the events document once per process and hands its "events" object to the events manager.
class EventsJsonDownloader {
public:
    static void DownloadJson();
    // Hands the unpacked document on disk over; false when it is missing or not a document with an
    // "events" object.
    static bool ParseEventsJson();
};

class EventsJsonDownloadHandler : public FileDownloader::ICallback {
public:
    void OnDownloadSuccess(bool fromCache, void* userData) override;
    // The unpacked document of an earlier run, if any, is loaded instead: old events beat none.
    void OnDownloadFailed(unsigned int code, void* userData) override;
};
