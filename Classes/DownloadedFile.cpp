#include "DownloadedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/FileUtils.h"

namespace {

constexpr size_t kPieceBytes = 64 * 1024;
// gzip only: a zlib or raw stream is not a download of ours.
constexpr int kGzipWindowBits = 15 + 16;

using Sink = std::function<bool(const char* data, size_t size)>;

// Inflates the gzip file piece by piece into the sink. Only a stream that reaches its end within the
// limit and gives at least one byte counts: a cut-off download must not pass for a short file.
bool InflateStream(const std::string& path, size_t limit, const Sink& sink) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size <= 0 || static_cast<unsigned long long>(info.st_size) > limit) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return false;
    std::vector<char> input(kPieceBytes);
    std::vector<char> output(kPieceBytes);
    int result = Z_OK;
    bool failed = false;
    while (result != Z_STREAM_END && !failed) {
        // At the end of the file inflate still gets called: output may be pending; with none it
        // answers Z_BUF_ERROR, which ends a stream cut short.
        if (stream.avail_in == 0 && in) {
            in.read(input.data(), static_cast<std::streamsize>(input.size()));
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = static_cast<uInt>(in.gcount());
        }
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = static_cast<uInt>(output.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = output.size() - stream.avail_out;
        failed = (result != Z_OK && result != Z_STREAM_END) || stream.total_out > limit ||
                 (produced > 0 && !sink(output.data(), produced));
    }
    const bool complete = !failed && result == Z_STREAM_END && stream.total_out > 0;
    inflateEnd(&stream);
    return complete;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A fresh file beside the target; whatever had the name (a link, a leftover) is replaced, not
// followed.
int OpenPart(const std::string& part) {
    ::unlink(part.c_str());
    return ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// A full disk may show only at fsync or close; the file counts as written once both succeeded.
bool ClosePart(int fd) {
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return synced && closed;
}

// Fills a file beside the target through fill and renames it over the target when all went well.
bool WriteBeside(const std::string& path, const std::function<bool(int fd)>& fill) {
    const std::string part = path + ".part";
    const int fd = OpenPart(part);
    if (fd < 0) return false;
    const bool filled = fill(fd);
    const bool written = ClosePart(fd) && filled;
    if (!written || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace

size_t DownloadedFile::maxInflatedBytes = 64 * 1024 * 1024;

std::string DownloadedFile::GetDownloadsPath() {
    std::string path = cocos2d::FileUtils::getInstance()->getWritablePath();
    if (!path.empty() && path.back() != '/') path += '/';
    return path + "downloads/";
}

bool DownloadedFile::InflateToFile(const std::string& packedPath, const std::string& targetPath) {
    return WriteBeside(targetPath, [&](int fd) {
        return InflateStream(packedPath, maxInflatedBytes,
                             [fd](const char* data, size_t size) { return WriteAll(fd, data, size); });
    });
}

bool DownloadedFile::ReplaceFile(const std::string& path, const std::string& bytes) {
    return WriteBeside(path, [&bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

bool DownloadedFile::Decompress(const std::string& localName) {
    const std::string folder = GetDownloadsPath();
    const size_t point = localName.rfind('.');
    const std::string target = point == std::string::npos ? localName + ".json" : localName.substr(0, point);
    return InflateToFile(folder + localName, folder + target);
}

bool DownloadedFile::ReadJsonObject(const std::string& localName, rapidjson::Document& document) {
    std::ifstream in(GetDownloadsPath() + localName, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    document.Parse(text.c_str(), text.size());
    return !document.HasParseError() && document.IsObject();
}
