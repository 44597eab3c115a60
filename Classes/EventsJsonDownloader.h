#pragma once

#include <functional>

#include <rapidjson/document.h>

#include "FileDownloader.h"

// Fetches the events document once per process and hands its "events" object to the events manager.
class EventsJsonDownloader {
public:
    struct Links {
        // The events manager's reader of the "events" object.
        std::function<void(const rapidjson::Value& events)> parseEvents;
    };
    static Links& GetLinks();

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
