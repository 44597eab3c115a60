#include "ExperimentJsonDownloader.h"

#include <rapidjson/document.h>

#include <fstream>
#include <iterator>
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
    std::ifstream in(DownloadedFile::GetDownloadsPath() + kLocalName, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    const rapidjson::Value& root = document;
    const auto experiments = root.FindMember("experiments");
    return experiments != root.MemberEnd() && experiments->value.IsArray();
}

void ExperimentJsonDownloadHandler::OnDownloadSuccess(bool, void*) {
    ExperimentJsonDownloader::ParseExperimentsJson();
}

void ExperimentJsonDownloadHandler::OnDownloadFailed(unsigned int, void*) {}
