#include "DownloadedFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Helpers/TRQZlibUtil.h"
#include "base/JsonReader.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

std::string DownloadedFile::GetDownloadsPath() {
    std::string path = cocos2d::FileUtils::getInstance()->getWritablePath();
    if (!path.empty() && path.back() != '/') path += '/';
    return path + "downloads/";
}

bool DownloadedFile::Inflate(const std::string& path, std::string& out) {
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

bool DownloadedFile::ReplaceFile(const std::string& path, const std::string& bytes) {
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

bool DownloadedFile::Decompress(const std::string& localName) {
    const std::string folder = GetDownloadsPath();
    const size_t point = localName.rfind('.');
    const std::string target = point == std::string::npos ? localName + ".json" : localName.substr(0, point);
    std::string bytes;
    return Inflate(folder + localName, bytes) && ReplaceFile(folder + target, bytes);
}

bool DownloadedFile::ReadJsonObject(const std::string& localName, rapidjson::Document& document) {
    std::ifstream in(GetDownloadsPath() + localName, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!cocos2d::JsonReader::parse(text, document, &error)) {
        cocos2d::log("DownloadedFile: %s is not usable: %s", localName.c_str(), error.c_str());
        return false;
    }
    return document.IsObject();
}
