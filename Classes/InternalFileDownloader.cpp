/*
 * Fetches a file in two stages and tells its waiters how it ended. Start runs HEAD requests on a
 * detached thread, which leaves the reply in a shared PendingHeader; Poll picks it up and
 * OnHeadersReceived decides between failure, the copy on disk and a body transfer. Each outcome
 * goes through Succeed or Fail, which move the object from the active to the dead map before
 * calling the waiters. The object must be owned by a shared_ptr and listed as active under its
 * url, since transfer replies find it through that map.
 */
#include "InternalFileDownloader.h"

#include <curl/curl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/FileUtils.h"

namespace {

// Returning anything but the full byte count would make curl abort the request. The split is at
// the first colon, so the colons in a time such as 07:28:00 stay in the value; the status line and
// the closing blank line have none and are skipped.
size_t CollectHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* info = static_cast<HeaderInfo*>(user);
    const std::string line(data, size * count);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return size * count;
    info->Set(InternalFileDownloader::_trimString(line.substr(0, colon)),
              InternalFileDownloader::_trimString(line.substr(colon + 1)));
    return size * count;
}

// A nonzero result makes curl end the transfer with an error, so HeadOnce takes its failure
// branch.
int AbortWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

// One HEAD request without following redirects.
HeaderInfo HeadOnce(const std::string& url, std::string* redirect, const std::atomic<bool>& cancelled) {
    HeaderInfo info;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return info;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // Keeps curl from using signals for timeouts, which is not safe on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The time limit is kept by the download on frame time; here the request only has to notice that
    // it is no longer wanted.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancelled));
    // Redirect targets are requested through this function as well, so the limit to these two
    // schemes holds for them too.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &info);
    if (curl_easy_perform(curl) == CURLE_OK) {
        char* effective = nullptr;
        char* type = nullptr;
        char* location = nullptr;
        // curl reports -1 when the reply gave no length. Such a reply is not valid, because the
        // stored copy is judged by its size.
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &info.responseCode);
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        info.contentSize = static_cast<double>(length);
        info.valid = type != nullptr && length != -1 && info.responseCode < 400;
        if (info.valid) {
            // The strings belong to the curl handle and must be copied before the cleanup below.
            info.url = effective != nullptr ? effective : url;
            info.contentType = type;
        }
        // The resolved form of a relative "Location".
        if (location != nullptr) *redirect = location;
    } else {
        // Headers collected before the failure are dropped, so a half-received reply cannot supply
        // a validator or a redirect.
        info.headers.clear();
    }
    curl_easy_cleanup(curl);
    return info;
}

// A file that cannot be opened gives an empty string, since nothing is read and the buffer shrinks
// to 0.
std::string ReadAtMost(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

long long SystemNow() {
    return static_cast<long long>(std::time(nullptr));
}

long long (*sNow)() = SystemNow;

}  // namespace

float InternalFileDownloader::headerTimeoutSeconds = 20;
int64_t InternalFileDownloader::maxBodyBytes = 64 * 1024 * 1024;
uint32_t InternalFileDownloader::bodyTimeoutSeconds = 300;

InternalFileDownloader::InternalFileDownloader(std::string url, std::string fileName,
                                               FileDownloader::ICallback* callback, void* userData)
    : url(std::move(url)), fileName(std::move(fileName)) {
    AddWaiter(callback, userData);
}

InternalFileDownloader::~InternalFileDownloader() {
    // Only signals the worker. The thread's own reference keeps the PendingHeader alive until it
    // has finished with it.
    if (_header) _header->cancelled = true;
}

void InternalFileDownloader::AddWaiter(FileDownloader::ICallback* callback, void* userData) {
    _waiters.emplace_back(callback, userData);
}

void InternalFileDownloader::Start() {
    // The request may take up to its time limit; the frame loop must not wait for it.
    auto header = std::make_shared<PendingHeader>();
    _header = header;
    _headerSeconds = 0;
    // The thread gets its own copy of the URL and a share of the header, never this object, which
    // may be gone before the request ends.
    std::thread([header, target = url] {
        HeaderInfo info = getHeader(target, header->cancelled);
        // The request runs outside the lock, which is held just for handing over the result, so
        // Poll is not blocked for the length of a request.
        std::lock_guard<std::mutex> lock(header->mutex);
        header->info = std::move(info);
        header->done = true;
    }).detach();
}

void InternalFileDownloader::Poll(float dt) {
    if (!_header) return;
    {
        std::unique_lock<std::mutex> lock(_header->mutex);
        // Checked before the time limit, so a reply that is ready in the frame the limit runs out
        // still counts.
        if (_header->done) {
            const HeaderInfo info = std::move(_header->info);
            // Unlocked first, because the reset may destroy the mutex.
            lock.unlock();
            _header.reset();
            return OnHeadersReceived(info);
        }
    }
    _headerSeconds += dt;
    if (_headerSeconds < headerTimeoutSeconds) return;
    _header->cancelled = true;
    _header.reset();
    // 0 stands for a failure without an HTTP status.
    Fail(0);
}

// With a limit of 5, at most six requests are sent; a sixth 302 is returned as it is. Other
// redirect codes are not followed and later fail because they are not 200.
HeaderInfo InternalFileDownloader::getHeader(const std::string& url, const std::atomic<bool>& cancelled) {
    std::string target = url;
    for (int redirects = 0;; ++redirects) {
        std::string location;
        HeaderInfo info = HeadOnce(target, &location, cancelled);
        // An unusable redirect reply fails like any other unusable reply.
        if (!info.valid || info.responseCode != 302 || info.Find("Location") == nullptr ||
            redirects == kMaxRedirects) {
            return info;
        }
        // Uses the address curl resolved, or the raw header value when curl gave none.
        target = location.empty() ? *info.Find("Location") : location;
    }
}

// For " a b\r\n" the first kept character is at 1 and the last at 3, giving "a b". Text made only
// of blanks gives "".
std::string InternalFileDownloader::_trimString(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Splits at commas, blanks and colons and drops empty fields: "Thu, 01 Jan 1970 00:01:00 GMT"
// gives Thu, 01, Jan, 1970, 00, 01, 00, GMT, and the result is 60. The weekday and the zone are
// not examined, and an unknown month name counts as January.
long long InternalFileDownloader::ParseExpiresTime(const char* text) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string bounded(text, strnlen(text, 256));
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= bounded.size()) {
        const size_t end = bounded.find_first_of(", :", start);
        const std::string field = bounded.substr(start, end == std::string::npos ? end : end - start);
        if (!field.empty()) fields.push_back(field);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (fields.size() < 7) return 0;
    std::tm when{};
    when.tm_mday = std::atoi(fields[1].c_str());
    for (int month = 0; month < 12; ++month) {
        if (fields[2] == kMonths[month]) when.tm_mon = month;
    }
    // A year the calendar cannot hold is no date; it must not overflow on the way.
    const long long year = std::strtoll(fields[3].c_str(), nullptr, 10);
    if (year < INT_MIN + 1900LL || year > INT_MAX) return 0;
    // tm_year counts from 1900; the lower bound above keeps this subtraction within an int.
    when.tm_year = static_cast<int>(year - 1900);
    when.tm_hour = std::atoi(fields[4].c_str());
    when.tm_min = std::atoi(fields[5].c_str());
    when.tm_sec = std::atoi(fields[6].c_str());
    // timegm reads the fields as UTC, whereas mktime would shift them by the device's time zone.
    return static_cast<long long>(timegm(&when));
}

long long InternalFileDownloader::Now() {
    return sNow();
}

void InternalFileDownloader::SetClockForTesting(long long (*now)()) {
    sNow = now != nullptr ? now : SystemNow;
}

void InternalFileDownloader::OnHeadersReceived(const HeaderInfo& info) {
    if (!info.valid) return Fail(static_cast<unsigned int>(info.responseCode));
    // A 302 left here had no "Location" or led on past the redirect limit.
    if (info.responseCode != 200) return Fail(static_cast<unsigned int>(info.responseCode));
    // A file larger than the game takes is refused before any of it is fetched.
    if (info.contentSize > static_cast<double>(maxBodyBytes)) {
        return Fail(static_cast<unsigned int>(info.responseCode));
    }
    long long expires = 0;
    // The first header present wins, in the order ETag, Expires, Last-Modified. Only the Expires
    // branch can make expires nonzero, which tells StoredCopyIsCurrent to compare dates instead of
    // text.
    if (const std::string* etag = info.Find("ETag")) {
        validator = *etag;
    } else if (const std::string* expiry = info.Find("Expires")) {
        validator = *expiry;
        expires = ParseExpiresTime(expiry->c_str());
    } else if (const std::string* modified = info.Find("Last-Modified")) {
        validator = *modified;
    }
    if (StoredCopyIsCurrent(info, expires)) return Succeed(true);

    // Removed before the transfer starts, so that one cut short leaves no validator beside a
    // partial file and the next check finds the copy stale.
    std::remove(ValidatorPath().c_str());
    cocos2d::network::DownloaderHints hints;
    hints.maxBodyBytes = maxBodyBytes;
    hints.totalTimeoutInSeconds = bodyTimeoutSeconds;
    downloader = std::make_unique<cocos2d::network::Downloader>(hints);
    // The callbacks hold the URL rather than this object. One that arrives after the download has
    // left the active map finds no entry there and does nothing.
    const std::string key = url;
    downloader->onFileTaskSuccess = [key](const cocos2d::network::DownloadTask& task) {
        const auto found = FileDownloader::_ActiveDownloaders.find(key);
        if (found != FileDownloader::_ActiveDownloaders.end()) found->second->OnSuccessCallback(task);
    };
    downloader->onTaskError = [key](const cocos2d::network::DownloadTask& task, int, int, const std::string&) {
        const auto found = FileDownloader::_ActiveDownloaders.find(key);
        if (found != FileDownloader::_ActiveDownloaders.end()) found->second->OnErrorCallback(task);
    };
    downloader->createDownloadFileTask(url, DownloadPath(), "");
}

// Both files must exist and the body must have the announced size before the validator is
// consulted. Any file system error counts as stale.
bool InternalFileDownloader::StoredCopyIsCurrent(const HeaderInfo& info, long long expires) const {
    std::error_code error;
    const std::string download = DownloadPath();
    const std::string stored = ValidatorPath();
    if (!std::filesystem::is_regular_file(stored, error) || !std::filesystem::is_regular_file(download, error)) {
        return false;
    }
    const auto size = std::filesystem::file_size(download, error);
    if (error || static_cast<double>(size) != info.contentSize) return false;
    const std::string storedValidator = ReadAtMost(stored, kMaxValidatorBytes);
    if (expires != 0) {
        // The date saved with the copy decides, not the one just received: with a stored expiry of
        // 1000 the copy is current at 999 and stale at 1000. Stored text that is no date gives 0
        // and so is stale.
        const long long storedExpiry = ParseExpiresTime(storedValidator.c_str());
        return Now() < storedExpiry;
    }
    // A stored validator is cut at the limit, so a longer one never matches.
    return validator.size() <= kMaxValidatorBytes && storedValidator == validator;
}

void InternalFileDownloader::OnSuccessCallback(const cocos2d::network::DownloadTask&) {
    Succeed(false);
}

void InternalFileDownloader::OnErrorCallback(const cocos2d::network::DownloadTask&) {
    // A failed transfer is reported without a status, whatever the downloader's error was.
    Fail(0);
}

void InternalFileDownloader::Succeed(bool fromCache) {
    if (markedForDeath) return;
    if (!fromCache) {
        // Written only once the body is complete, and before the waiters run. A copy taken from
        // disk keeps the validator it has.
        std::ofstream out(ValidatorPath(), std::ios::binary | std::ios::trunc);
        out.write(validator.data(), static_cast<std::streamsize>(validator.size()));
    }
    // Keeps this alive while the callbacks run, whatever they do to the maps.
    const auto self = shared_from_this();
    // Done before the callbacks, so a waiter asking for the same URL does not find this finished
    // download in the active map.
    MarkForDeath();
    for (const auto& [callback, userData] : _waiters) {
        if (callback != nullptr) callback->OnDownloadSuccess(fromCache, userData);
    }
}

// The first outcome stands: once the download is marked, a later failure or success returns
// without calling the waiters again.
void InternalFileDownloader::Fail(unsigned int code) {
    if (markedForDeath) return;
    const auto self = shared_from_this();
    MarkForDeath();
    for (const auto& [callback, userData] : _waiters) {
        if (callback != nullptr) callback->OnDownloadFailed(code, userData);
    }
}

void InternalFileDownloader::MarkForDeath() {
    if (markedForDeath) return;
    // Entered in the dead map before the active entry is erased, so a reference always remains.
    // This may run inside a callback of the downloader this object owns, which must not be
    // destroyed there.
    FileDownloader::_DeadDownloaders[url] = shared_from_this();
    FileDownloader::_ActiveDownloaders.erase(url);
    markedForDeath = true;
}

std::string InternalFileDownloader::DownloadPath() const {
    return cocos2d::FileUtils::getInstance()->getWritablePath() + "downloads/" + fileName;
}

// Same file name as the body but in its own directory, which is how the two are paired.
std::string InternalFileDownloader::ValidatorPath() const {
    return cocos2d::FileUtils::getInstance()->getWritablePath() + "etags/" + fileName;
}
