#include "network/DownloaderCurl.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "network/HttpAsynConnection.h"

namespace cocos2d {
namespace network {

namespace {

constexpr long kDefaultTimeoutSeconds = 60;
constexpr long kMaxRedirects = 16;
constexpr int kPollMillis = 1000;
constexpr long kStatusPartialContent = 206;
constexpr long kStatusRangeNotSatisfiable = 416;
// Longest validator kept beside a partial file; a longer one is no validator the transport trusts.
constexpr size_t kMaxValidatorBytes = 1024;

class DownloadTaskCurl : public IDownloadTask {};

struct Result {
    int code = DownloadTask::ERROR_NO_ERROR;
    int internalCode = 0;
    std::string text;
};

// One task's transfer. The worker thread owns the transfer fields while it
// runs; the progress fields are shared with the main thread under their mutex.
struct Transfer {
    std::shared_ptr<const DownloadTask> task;
    std::string path;  // destination; empty for a task into memory
    std::string tempPath;
    // Beside the partial file: the validator of the reply the partial file began with.
    std::string validatorPath;
    // The partial file's validator, sent as If-Range when this attempt continues it.
    std::string validator;
    curl_slist* headers = nullptr;
    double startedAt = 0;
    bool tooLarge = false;  // the body went past the size limit
    bool overTime = false;  // the transfer went past the total time limit

    CURL* curl = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    FILE* file = nullptr;
    bool opened = false;   // the partial file was (re)opened by this attempt
    bool restart = false;  // the server did not continue where the partial file ends: ask again, afresh
    int64_t offset = 0;    // bytes of a partial file this attempt asks the server to continue
    int64_t totalWritten = 0;
    bool fileFailed = false;
    int fileErrno = 0;
    std::vector<unsigned char> data;

    std::mutex progressMutex;
    int64_t pendingBytes = 0;
    int64_t reportedTotal = 0;
    int64_t expectedTotal = -1;
    bool progressPosted = false;

    bool isFileTask() const { return !path.empty(); }
};

Result errnoResult(int code, int error) {
    return {code, error, std::strerror(error)};
}

std::string failedStatusText(const std::string& url, long status) {
    char text[1024];
    std::snprintf(text, sizeof(text), "Downloader: Failed to download %s with status code (%d)", url.c_str(),
                  static_cast<int>(status));
    return text;
}

// The size of a partial file; anything but a plain file (a link planted at its name, say) counts as
// none, to be replaced.
int64_t fileSize(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<int64_t>(info.st_size);
}

// Opens the partial file without following a link at its name, so that a link planted there cannot turn
// the download into a write to the file it points to. A fresh file replaces whatever had the name.
FILE* openPartialFile(const std::string& path, bool append) {
    int fd = -1;
    if (append) {
        fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    } else {
        unlink(path.c_str());
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, append ? "ab" : "wb");
    if (!file) close(fd);
    return file;
}

// A write error may show only when the buffer is flushed, when the data goes to disk or at close;
// each is checked before the file is put in place.
void closeFile(Transfer& transfer) {
    bool ok = std::fflush(transfer.file) == 0 && fsync(fileno(transfer.file)) == 0;
    int error = ok ? 0 : errno;
    if (std::fclose(transfer.file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    transfer.file = nullptr;
    if (ok || transfer.fileFailed) return;
    transfer.fileFailed = true;
    transfer.fileErrno = error;
}

// The validator stored beside a partial file, or "" when there is none that can be sent back.
std::string readValidator(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    char text[kMaxValidatorBytes + 1];
    const ssize_t got = read(fd, text, sizeof(text));
    close(fd);
    if (got <= 0 || static_cast<size_t>(got) > kMaxValidatorBytes) return {};
    const std::string validator(text, static_cast<size_t>(got));
    for (const char c : validator) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
    }
    return validator;
}

// Replaces the stored validator (without following a link at its name); an empty one is removed.
void writeValidator(const std::string& path, const std::string& validator) {
    unlink(path.c_str());
    if (validator.empty()) return;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const bool written = write(fd, validator.data(), validator.size()) == static_cast<ssize_t>(validator.size());
    if (close(fd) != 0 || !written) unlink(path.c_str());
}

// What the reply names its version by, fit for If-Range: a strong entity tag, else the modification
// date; "" when it has neither (a weak tag cannot be used to continue a file).
std::string replyValidator(CURL* curl) {
    curl_header* field = nullptr;
    if (curl_easy_header(curl, "ETag", 0, CURLH_HEADER, -1, &field) == CURLHE_OK &&
        std::strncmp(field->value, "W/", 2) != 0 && field->value[0] != '\0') {
        return field->value;
    }
    if (curl_easy_header(curl, "Last-Modified", 0, CURLH_HEADER, -1, &field) == CURLHE_OK) return field->value;
    return {};
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string tooLargeText(const std::string& url, int64_t limit) {
    char text[1024];
    std::snprintf(text, sizeof(text), "Downloader: %s is larger than %lld bytes", url.c_str(),
                  static_cast<long long>(limit));
    return text;
}

std::string overTimeText(const std::string& url, uint32_t seconds) {
    char text[1024];
    std::snprintf(text, sizeof(text), "Downloader: %s took longer than %u seconds", url.c_str(), seconds);
    return text;
}

// The first byte a 206 answer carries, from its Content-Range ("bytes 100-999/1000"), or -1.
int64_t rangeStart(CURL* curl) {
    curl_header* field = nullptr;
    if (curl_easy_header(curl, "Content-Range", 0, CURLH_HEADER, -1, &field) != CURLHE_OK) return -1;
    const char* text = field->value;
    if (std::strncmp(text, "bytes ", 6) != 0) return -1;
    char* end = nullptr;
    errno = 0;
    const long long start = std::strtoll(text + 6, &end, 10);
    if (errno != 0 || end == text + 6 || *end != '-' || start < 0) return -1;
    return start;
}

}  // namespace

class DownloaderCurl::Impl : public std::enable_shared_from_this<Impl> {
public:
    Impl(DownloaderCurl* outer, const DownloaderHints& hints);

    // Main thread.
    IDownloadTask* create(const std::shared_ptr<const DownloadTask>& task, const std::string& fullPath);
    void destroy();

private:
    // Main thread.
    void start(const std::shared_ptr<Transfer>& transfer);
    void onProgress(const std::shared_ptr<Transfer>& transfer);
    void onFinished(const std::shared_ptr<Transfer>& transfer, const Result& result);
    void startNextWaiting();

    // Worker thread.
    void run();
    void begin(const std::shared_ptr<Transfer>& transfer);
    void collectFinished();
    void expireOverdue();
    void retire(CURL* curl);
    void finish(const std::shared_ptr<Transfer>& transfer, CURLcode code);
    void dropPartial(Transfer& transfer);
    double now() const;
    Result placeFile(Transfer& transfer);
    void post(const std::shared_ptr<Transfer>& transfer, const Result& result);
    static size_t onData(char* data, size_t size, size_t count, void* userData);
    bool write(Transfer& transfer, const char* data, size_t size);
    bool openFile(Transfer& transfer, long status);
    void reportProgress(Transfer& transfer, size_t size);

    DownloaderCurl* _outer;
    DownloaderHints _hints;
    Scheduler* _scheduler;
    std::deque<std::shared_ptr<Transfer>> _taskQueue;  // a null entry stands for a task already started
    std::map<Transfer*, std::shared_ptr<Transfer>> _taskDict;
    bool _destroyed = false;

    CURLM* _multi;
    std::mutex _mutex;
    std::vector<std::shared_ptr<Transfer>> _starting;
    bool _stopping = false;
    std::thread _worker;
    std::map<CURL*, std::shared_ptr<Transfer>> _running;  // worker thread only
};

DownloaderCurl::Impl::Impl(DownloaderCurl* outer, const DownloaderHints& hints)
    : _outer(outer), _hints(hints), _scheduler(Director::getInstance()->getScheduler()) {
    // The partial file must never be the destination itself.
    if (_hints.tempFileNameSuffix.empty()) _hints.tempFileNameSuffix = ".tmp";
    HttpAsynConnection::initTransport();
    _multi = curl_multi_init();
    _worker = std::thread(&Impl::run, this);
}

IDownloadTask* DownloaderCurl::Impl::create(const std::shared_ptr<const DownloadTask>& task,
                                            const std::string& fullPath) {
    auto transfer = std::make_shared<Transfer>();
    transfer->task = task;
    transfer->path = fullPath;
    transfer->tempPath = fullPath.empty() ? std::string() : fullPath + _hints.tempFileNameSuffix;
    transfer->validatorPath = fullPath.empty() ? std::string() : transfer->tempPath + ".validator";
    _taskDict[transfer.get()] = transfer;
    if (_taskQueue.size() < _hints.countOfMaxProcessingTasks) {
        start(transfer);
        _taskQueue.push_back(nullptr);
    } else {
        _taskQueue.push_back(transfer);
    }
    return new DownloadTaskCurl();
}

void DownloaderCurl::Impl::destroy() {
    _outer = nullptr;
    _destroyed = true;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    curl_multi_wakeup(_multi);
    _worker.join();
    curl_multi_cleanup(_multi);
    _multi = nullptr;
    _taskQueue.clear();
    _taskDict.clear();
}

void DownloaderCurl::Impl::start(const std::shared_ptr<Transfer>& transfer) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _starting.push_back(transfer);
    }
    curl_multi_wakeup(_multi);
}

void DownloaderCurl::Impl::onProgress(const std::shared_ptr<Transfer>& transfer) {
    int64_t bytes = 0;
    int64_t total = 0;
    int64_t expected = 0;
    {
        std::lock_guard<std::mutex> lock(transfer->progressMutex);
        bytes = transfer->pendingBytes;
        total = transfer->reportedTotal;
        expected = transfer->expectedTotal;
        transfer->pendingBytes = 0;
        transfer->progressPosted = false;
    }
    if (!_outer || !_outer->onTaskProgress) return;
    // A copy, since the callback may destroy the downloader that owns the hook.
    auto hook = _outer->onTaskProgress;
    hook(*transfer->task, bytes, total, expected);
}

void DownloaderCurl::Impl::onFinished(const std::shared_ptr<Transfer>& transfer, const Result& result) {
    if (_outer && _outer->onTaskFinish) {
        auto hook = _outer->onTaskFinish;
        hook(*transfer->task, result.code, result.internalCode, result.text, transfer->data);
    }
    _taskDict.erase(transfer.get());
    if (_destroyed) return;
    startNextWaiting();
}

void DownloaderCurl::Impl::startNextWaiting() {
    while (!_taskQueue.empty()) {
        std::shared_ptr<Transfer> next = _taskQueue.front();
        _taskQueue.pop_front();
        if (!next) continue;
        start(next);
        return;
    }
}

void DownloaderCurl::Impl::run() {
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> starting;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) break;
            starting.swap(_starting);
        }
        for (const auto& transfer : starting) begin(transfer);
        int running = 0;
        curl_multi_perform(_multi, &running);
        collectFinished();
        expireOverdue();
        curl_multi_poll(_multi, nullptr, 0, kPollMillis, nullptr);
    }
    // Stopped: what was received so far stays in the partial files for the next
    // attempt.
    std::vector<CURL*> running;
    for (auto& entry : _running) {
        running.push_back(entry.first);
        if (entry.second->file) std::fclose(entry.second->file);
        entry.second->file = nullptr;
    }
    for (CURL* curl : running) retire(curl);
}

double DownloaderCurl::Impl::now() const {
    return _hints.clock ? _hints.clock() : steadySeconds();
}

void DownloaderCurl::Impl::retire(CURL* curl) {
    const auto found = _running.find(curl);
    if (found == _running.end()) return;
    std::shared_ptr<Transfer> transfer = found->second;
    curl_multi_remove_handle(_multi, curl);
    curl_easy_cleanup(curl);
    curl_slist_free_all(transfer->headers);
    transfer->headers = nullptr;
    transfer->curl = nullptr;
    _running.erase(found);
}

// A transfer whose server keeps it going, however slowly, ends at the total time limit; its partial
// file stays to be continued.
void DownloaderCurl::Impl::expireOverdue() {
    if (_hints.totalTimeoutInSeconds == 0) return;
    const double current = now();
    std::vector<std::shared_ptr<Transfer>> overdue;
    for (const auto& entry : _running) {
        if (current - entry.second->startedAt >= _hints.totalTimeoutInSeconds) overdue.push_back(entry.second);
    }
    for (const auto& transfer : overdue) {
        transfer->overTime = true;
        CURL* curl = transfer->curl;
        finish(transfer, CURLE_OPERATION_TIMEDOUT);
        retire(curl);
    }
}

void DownloaderCurl::Impl::dropPartial(Transfer& transfer) {
    std::remove(transfer.tempPath.c_str());
    std::remove(transfer.validatorPath.c_str());
}

void DownloaderCurl::Impl::begin(const std::shared_ptr<Transfer>& transfer) {
    if (transfer->isFileTask()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(transfer->tempPath).parent_path(), error);
        if (error) {
            post(transfer, {DownloadTask::ERROR_FILE_OP_FAILED, error.value(), error.message()});
            return;
        }
        transfer->offset = fileSize(transfer->tempPath);
        transfer->validator = transfer->offset > 0 ? readValidator(transfer->validatorPath) : std::string();
        // Without the validator of the reply it began with, the partial file could be continued with
        // the bytes of another version of the file; one at the size limit can only fail again.
        const bool full = _hints.maxBodyBytes > 0 && transfer->offset >= _hints.maxBodyBytes;
        if (transfer->validator.empty() || full) transfer->offset = 0;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        post(transfer, {DownloadTask::ERROR_IMPL_INTERNAL, CURLE_FAILED_INIT, "The network library failed."});
        return;
    }
    transfer->errorBuffer[0] = '\0';
    const long timeout =
        _hints.timeoutInSeconds ? static_cast<long>(_hints.timeoutInSeconds) : kDefaultTimeoutSeconds;
    transfer->curl = curl;
    curl_easy_setopt(curl, CURLOPT_URL, transfer->task->requestURL.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(curl, CURLOPT_PRIVATE, this);
    if (_hints.maxBodyBytes > 0) {
        // A reply that announces more than the rest of the limit fails before any of it is written.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(_hints.maxBodyBytes - transfer->offset));
    }
    const std::string range = std::to_string(transfer->offset) + "-";
    if (transfer->offset > 0) {
        // The server sends the rest only while the file is still the version the partial file
        // began with; otherwise the whole new file, which replaces the partial one.
        curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
        transfer->headers = curl_slist_append(nullptr, ("If-Range: " + transfer->validator).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, transfer->headers);
    }
    transfer->startedAt = now();
    curl_multi_add_handle(_multi, curl);
    _running[curl] = transfer;
}

size_t DownloaderCurl::Impl::onData(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    Impl* self = nullptr;
    curl_easy_getinfo(transfer->curl, CURLINFO_PRIVATE, reinterpret_cast<char**>(&self));
    const size_t length = size * count;
    return self->write(*transfer, data, length) ? length : 0;
}

bool DownloaderCurl::Impl::write(Transfer& transfer, const char* data, size_t size) {
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    // Bodies of redirects on the way, and of failures, are not the file.
    if (status >= 300 && status < 400) return true;
    if (transfer.isFileTask() && status >= 400) return true;
    if (transfer.isFileTask() && !transfer.file && !openFile(transfer, status)) return false;
    if (_hints.maxBodyBytes > 0 && transfer.totalWritten + static_cast<int64_t>(size) > _hints.maxBodyBytes) {
        transfer.tooLarge = true;
        return false;
    }
    if (transfer.isFileTask()) {
        if (std::fwrite(data, 1, size, transfer.file) != size) {
            transfer.fileFailed = true;
            transfer.fileErrno = errno;
            return false;
        }
    } else {
        transfer.data.insert(transfer.data.end(), data, data + size);
    }
    transfer.totalWritten += static_cast<int64_t>(size);
    reportProgress(transfer, size);
    return true;
}

// A server that honours the range continues the partial file; any other reply
// starts it afresh. A partial answer from another offset than the one asked for
// (a server that restarts from byte 0, say) would corrupt the file: the partial
// file is dropped and the download asked for again from the start.
bool DownloaderCurl::Impl::openFile(Transfer& transfer, long status) {
    const bool resuming = status == kStatusPartialContent && transfer.offset > 0;
    if (resuming && rangeStart(transfer.curl) != transfer.offset) {
        log("Downloader: \"%s\" did not continue at byte %lld; downloading it again from the start",
            transfer.task->requestURL.c_str(), static_cast<long long>(transfer.offset));
        dropPartial(transfer);
        transfer.restart = true;
        return false;
    }
    transfer.file = openPartialFile(transfer.tempPath, resuming);
    if (!transfer.file) {
        transfer.fileFailed = true;
        transfer.fileErrno = errno;
        return false;
    }
    transfer.opened = true;
    if (!resuming) {
        transfer.offset = 0;
        writeValidator(transfer.validatorPath, replyValidator(transfer.curl));
    }
    transfer.totalWritten = transfer.offset;
    if (resuming) {
        log("[TODO]DownloaderAppleImpl downloadTask: \"%s\" didResumeAtOffset: "
            "%lld",
            transfer.task->requestURL.c_str(), static_cast<long long>(transfer.offset));
    }
    return true;
}

void DownloaderCurl::Impl::reportProgress(Transfer& transfer, size_t size) {
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    bool needsPost = false;
    {
        std::lock_guard<std::mutex> lock(transfer.progressMutex);
        transfer.pendingBytes += static_cast<int64_t>(size);
        transfer.reportedTotal = transfer.totalWritten;
        transfer.expectedTotal = length < 0 ? -1 : transfer.offset + static_cast<int64_t>(length);
        needsPost = !transfer.progressPosted;
        transfer.progressPosted = true;
    }
    if (!needsPost) return;
    // Progress is coalesced: one post stands for every write until the main
    // thread has taken it.
    auto self = shared_from_this();
    auto shared = _running.at(transfer.curl);
    _scheduler->performFunctionInCocosThread([self, shared] { self->onProgress(shared); });
}

void DownloaderCurl::Impl::collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto found = _running.find(message->easy_handle);
        if (found == _running.end()) continue;
        std::shared_ptr<Transfer> transfer = found->second;
        finish(transfer, message->data.result);
        retire(found->first);
        if (transfer->restart) {
            // Once only: with the partial file gone, the next request asks for no range.
            transfer->restart = false;
            begin(transfer);
        }
    }
}

void DownloaderCurl::Impl::finish(const std::shared_ptr<Transfer>& transfer, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
    if (transfer->file) closeFile(*transfer);
    if (transfer->restart) return;
    if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        if (transfer->isFileTask()) dropPartial(*transfer);
        post(transfer, {DownloadTask::ERROR_IMPL_INTERNAL, CURLE_FILESIZE_EXCEEDED,
                        tooLargeText(transfer->task->requestURL, _hints.maxBodyBytes)});
    } else if (transfer->overTime) {
        post(transfer, {DownloadTask::ERROR_IMPL_INTERNAL, CURLE_OPERATION_TIMEDOUT,
                        overTimeText(transfer->task->requestURL, _hints.totalTimeoutInSeconds)});
    } else if (transfer->fileFailed) {
        post(transfer, errnoResult(DownloadTask::ERROR_FILE_OP_FAILED, transfer->fileErrno));
    } else if (code != CURLE_OK) {
        const char* text = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(code);
        post(transfer, {DownloadTask::ERROR_IMPL_INTERNAL, static_cast<int>(code), text});
    } else if (transfer->isFileTask() && status >= 400) {
        // A partial file the server cannot continue would fail every later attempt
        // the same way.
        if (status == kStatusRangeNotSatisfiable) dropPartial(*transfer);
        post(transfer,
             {DownloadTask::ERROR_IMPL_INTERNAL, 0, failedStatusText(transfer->task->requestURL, status)});
    } else if (transfer->isFileTask()) {
        post(transfer, placeFile(*transfer));
    } else {
        post(transfer, {});
    }
}

Result DownloaderCurl::Impl::placeFile(Transfer& transfer) {
    // An empty body still makes a file, and one that replaces any older partial
    // file.
    if (!transfer.opened) {
        FILE* empty = openPartialFile(transfer.tempPath, false);
        if (!empty) return errnoResult(DownloadTask::ERROR_FILE_OP_FAILED, errno);
        std::fclose(empty);
    }
    std::error_code ignored;
    std::filesystem::remove(transfer.path, ignored);
    if (std::rename(transfer.tempPath.c_str(), transfer.path.c_str()) != 0) {
        return errnoResult(DownloadTask::ERROR_FILE_OP_FAILED, errno);
    }
    std::remove(transfer.validatorPath.c_str());
    return {};
}

void DownloaderCurl::Impl::post(const std::shared_ptr<Transfer>& transfer, const Result& result) {
    auto self = shared_from_this();
    _scheduler->performFunctionInCocosThread(
        [self, transfer, result] { self->onFinished(transfer, result); });
}

DownloaderCurl::DownloaderCurl(const DownloaderHints& hints) : _impl(std::make_shared<Impl>(this, hints)) {}

DownloaderCurl::~DownloaderCurl() {
    _impl->destroy();
}

IDownloadTask* DownloaderCurl::createCoTask(const std::shared_ptr<const DownloadTask>& task,
                                            const std::string& fullStoragePath) {
    return _impl->create(task, fullStoragePath);
}

}  // namespace network
}  // namespace cocos2d
