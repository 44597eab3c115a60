/*
 * Downloads the experiments document and, on success, checks that the copy on disk has the
 * expected shape. The handler drops the result of that check and passes no values on.
 */
#include "ExperimentJsonDownloader.h"

#include <rapidjson/document.h>

#include <string>

#include "DownloadedFile.h"
#include "GameSettings.h"

namespace {

constexpr const char* kLocalName = "experiments.json";

ExperimentJsonDownloadHandler sExperimentJsonDownloadHandler;

}  // namespace

void ExperimentJsonDownloader::DownloadJson() {
    const std::string url = GameSettings::GetConfigEndpointBaseString() + "/experiments.json";
    FileDownloader::DownloadFile(url.c_str(), kLocalName, &sExperimentJsonDownloadHandler, nullptr);
}

bool ExperimentJsonDownloader::ParseExperimentsJson() {
    rapidjson::Document document;
    if (!DownloadedFile::ReadJsonObject(kLocalName, document)) return false;
    const rapidjson::Value& root = document;
    const auto experiments = root.FindMember("experiments");
    // Without the end test first, a document lacking the member would make IsArray read past the
    // last one.
    return experiments != root.MemberEnd() && experiments->value.IsArray();
}

void ExperimentJsonDownloadHandler::OnDownloadSuccess(bool, void*) {
    ExperimentJsonDownloader::ParseExperimentsJson();
}

// A failed download leaves any copy on disk unread.
void ExperimentJsonDownloadHandler::OnDownloadFailed(unsigned int, void*) {}
