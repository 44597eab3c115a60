/*
 * Finds, reads and writes files for the engine. A relative name goes through the lookup dictionary
 * and is then tried in the search paths and resolution folders until one holds it; the hit is
 * remembered in _fullPathCache, which is emptied when the dictionary or either list is replaced.
 * Plain reads build on getContents(), which loads a whole file into the caller's buffer, and
 * writes on writeBytesAtomically(), which replaces a file by renaming a finished temporary one.
 * The default root must be set before init(), since init() copies it into the search list.
 */
#include "platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/ZipUtils.h"

NS_CC_BEGIN

FileUtils* FileUtils::s_sharedFileUtils = nullptr;
bool FileUtils::s_popupNotify = true;

namespace {

constexpr mode_t kDirectoryMode = 0755;

bool endsWithSlash(const std::string& s) {
    return !s.empty() && s.back() == '/';
}

// Empty stays empty: a slash added to it would turn "no folder" into the file system's root.
std::string withSlash(const std::string& s) {
    return s.empty() || endsWithSlash(s) ? s : s + "/";
}

// Unique among the writers of this process; O_EXCL guards against everyone else.
std::string temporaryNameFor(const std::string& fullPath) {
    static std::atomic<unsigned> counter{0};
    // For "/a/b.txt" this gives a name such as "/a/b.txt.tmp.120.0", in the same folder, so the
    // later rename stays within one file system.
    return fullPath + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
}

bool writeAll(int fd, const unsigned char* bytes, size_t size) {
    // write() may take fewer bytes than asked; the loop goes on from where it stopped, and a call
    // interrupted by a signal before writing is repeated.
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

void FileUtils::destroyInstance() {
    CC_SAFE_DELETE(s_sharedFileUtils);
}

bool FileUtils::init() {
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.emplace_back("");
    return true;
}

// Needed after files have moved or vanished, because a cached path is returned without checking it
// again.
void FileUtils::purgeCachedEntries() {
    _fullPathCache.clear();
}

// ---------------------------------------------------------------------------------------------
// Reading

FileUtils::Status FileUtils::getContents(const std::string& filename, ResizableBuffer* buffer) {
    if (filename.empty()) return Status::NotExists;
    const std::string fullPath = getInstance()->fullPathForFilename(filename);
    if (fullPath.empty()) return Status::NotExists;

    FILE* fp = fopen(getSuitableFOpen(fullPath).c_str(), "rb");
    if (!fp) return Status::OpenFailed;
    // A folder opens too, but has no size to read.
    struct stat info {};
    if (fstat(fileno(fp), &info) != 0 || !S_ISREG(info.st_mode)) {
        fclose(fp);
        return Status::OpenFailed;
    }
    fseek(fp, 0, SEEK_END);
    const long size = ftell(fp);
    fseek(fp, 0, SEEK_SET);
    if (size < 0) {
        fclose(fp);
        return Status::OpenFailed;
    }
    buffer->resize(static_cast<size_t>(size));
    // No memory after a resize counts as failure, but an empty file may have none and still
    // succeeds.
    if (size > 0 && !buffer->buffer()) {
        fclose(fp);
        return Status::OpenFailed;
    }
    const size_t read = size > 0 ? fread(buffer->buffer(), 1, static_cast<size_t>(size), fp) : 0;
    fclose(fp);
    if (read < static_cast<size_t>(size)) {
        // Of 100 bytes expected and 60 read, the 60 are kept, so callers that ignore the status
        // get the shortened content.
        buffer->resize(read);
        return Status::ReadFailed;
    }
    return Status::OK;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    std::string s;
    // The temporary adapter lives until the end of this statement, which covers the call. The
    // status is dropped: a missing file gives an empty string.
    getContents(filename, std::make_unique<ResizableBufferAdapter<std::string>>(&s).get());
    // Text ends at the first zero byte: "ab", zero, "cd" comes back as "ab".
    const size_t zero = s.find('\0');
    if (zero != std::string::npos) s.resize(zero);
    return s;
}

Data FileUtils::getDataFromFile(const std::string& filename) {
    Data d;
    ResizableBufferAdapter<Data> adapter(&d);
    getContents(filename, &adapter);
    return d;
}

// Unlike getDataFromFile(), a partial read gives null here. The buffer passes to the caller, and
// the mode is ignored.
unsigned char* FileUtils::getFileData(const std::string& filename, const char* /*mode*/, ssize_t* size) {
    *size = 0;
    Data d;
    ResizableBufferAdapter<Data> adapter(&d);
    if (getContents(filename, &adapter) != Status::OK) return nullptr;
    return d.takeBuffer(size);
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size) {
    *size = 0;
    if (zipFilePath.empty()) return nullptr;
    unzFile file = unzOpen(getSuitableFOpen(zipFilePath).c_str());
    if (!file) return nullptr;
    unsigned char* buffer = nullptr;
    // Runs once; a break anywhere inside leads to unzClose(), so the archive doesn't stay open
    // after a failure.
    do {
        if (unzLocateFile(file, filename.c_str(), 1) != UNZ_OK) break;
        char entryName[260];
        unz_file_info info{};
        if (unzGetCurrentFileInfo(file, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            break;
        // The size comes from the archive itself; an entry claiming more than any asset needs is refused.
        if (info.uncompressed_size > static_cast<uLong>(ZipUtils::MAX_INFLATED_SIZE)) break;
        if (unzOpenCurrentFile(file) != UNZ_OK) break;
        const auto length = static_cast<unsigned>(info.uncompressed_size);
        // At least one byte is asked for, since malloc(0) may return null and an empty entry would
        // then look like a failure. The caller has to free() the result.
        buffer = static_cast<unsigned char*>(malloc(std::max(length, 1u)));
        const int read = buffer ? unzReadCurrentFile(file, buffer, length) : -1;
        // Closing the entry checks its CRC once everything was read.
        const bool complete = read >= 0 && static_cast<unsigned>(read) == length;
        if (unzCloseCurrentFile(file) != UNZ_OK || !complete) {
            free(buffer);
            buffer = nullptr;
            break;
        }
        *size = static_cast<ssize_t>(length);
    } while (false);
    unzClose(file);
    return buffer;
}

// ---------------------------------------------------------------------------------------------
// Paths

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    // Returned without a check that it exists, so getContents() reports OpenFailed rather than
    // NotExists for a missing absolute path.
    if (isAbsolutePath(filename)) return filename;

    const auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) return cached->second;

    const std::string newFilename = getNewFilename(filename);
    // Search paths are the outer loop: a file in the first path wins at any resolution over one in
    // the second.
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            const std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                // Stored under the name asked for, not the looked-up one, to match the search
                // above. Misses are not stored, so a file created later is found.
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    return "";
}

std::string FileUtils::getNewFilename(const std::string& filename) const {
    const auto found = _filenameLookupDict.find(filename);
    if (found == _filenameLookupDict.end()) return filename;
    return found->second.asString();
}

// The resolution folder goes between the name's own folder and the file: "/res/", "img/a.png" and
// "hd/" give "/res/img/hd/a.png".
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
    std::string file = filename;
    std::string filePath;
    const size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        filePath = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + filePath + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
    const std::string fullPath = withSlash(directory) + filename;
    return isFileExistInternal(fullPath) ? fullPath : "";
}

// Names a file beside another one: "a.png" and "ui/menu.plist" give "ui/a.png". Whether it exists
// is not checked.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) {
    const size_t slash = relativeFile.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : relativeFile.substr(0, slash + 1);
    return folder + getNewFilename(filename);
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) return;
    const auto metadata = dict.find("metadata");
    // The type is checked before the value is read as a map. Failing any of these checks leaves
    // the current dictionary in place.
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) return;
    const ValueMap& meta = metadata->second.asValueMap();
    const auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) return;
    const auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    // Cached paths were found through the old mapping.
    _fullPathCache.clear();
    _filenameLookupDict = filenameLookupDict;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    for (const auto& order : searchResolutionsOrder) {
        if (order.empty()) hasEmpty = true;
        _searchResolutionsOrderArray.push_back(withSlash(order));
    }
    // Resources outside any resolution folder must stay reachable: {"hd"} becomes {"hd/", ""},
    // with the plain folder tried last.
    if (!hasEmpty) _searchResolutionsOrderArray.emplace_back("");
}

// The cache is not emptied, so names already found keep their path until purgeCachedEntries().
void FileUtils::addSearchResolutionsOrder(const std::string& order, const bool front) {
    const std::string folder = withSlash(order);
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), folder);
    } else {
        _searchResolutionsOrderArray.push_back(folder);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const {
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    _fullPathCache.clear();
    _searchPathArray.clear();
    bool hasDefaultRoot = false;
    for (const auto& path : searchPaths) {
        // With the root "/res/", {"maps"} becomes {"/res/maps/", "/res/"}; an empty path becomes
        // the root itself. The comparison below works only when the root ends in a slash.
        const std::string prefixed = isAbsolutePath(path) ? path : _defaultResRootPath + path;
        const std::string full = withSlash(prefixed);
        if (full == _defaultResRootPath) hasDefaultRoot = true;
        _searchPathArray.push_back(full);
    }
    if (!hasDefaultRoot) _searchPathArray.push_back(_defaultResRootPath);
}

void FileUtils::addSearchPath(const std::string& path, const bool front) {
    const std::string prefixed = isAbsolutePath(path) ? path : _defaultResRootPath + path;
    const std::string full = withSlash(prefixed);
    if (front) {
        _searchPathArray.insert(_searchPathArray.begin(), full);
    } else {
        _searchPathArray.push_back(full);
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const {
    return _searchPathArray;
}

void FileUtils::setWritablePath(const std::string& writablePath) {
    _writablePath = writablePath;
}

void FileUtils::setPopupNotify(bool notify) {
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const {
    return s_popupNotify;
}

std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const {
    return filenameUtf8;
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

std::string FileUtils::getFileExtension(const std::string& filePath) const {
    const size_t dot = filePath.find_last_of('.');
    if (dot == std::string::npos) return "";
    std::string extension = filePath.substr(dot);
    // The cast is needed because tolower() is undefined for most negative values, which a plain
    // char above 127 may have. "A.PNG" gives ".png".
    for (char& c : extension) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return extension;
}

// ---------------------------------------------------------------------------------------------
// Existence and properties

bool FileUtils::isFileExist(const std::string& filename) const {
    // Needs its own check, since fullPathForFilename() returns an absolute path whether it exists
    // or not.
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
    struct stat info {};
    return stat(getSuitableFOpen(dirPath).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);
    const auto cached = _fullPathCache.find(dirPath);
    // Files share this cache, and a folder may have gone since, so the cached path is tested
    // again.
    if (cached != _fullPathCache.end()) return isDirectoryExistInternal(cached->second);
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            const std::string candidate = fullPathForFilename(searchPath + dirPath + resolution);
            if (!candidate.empty() && isDirectoryExistInternal(candidate)) {
                _fullPathCache.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

long FileUtils::getFileSize(const std::string& filepath) {
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = fullPathForFilename(filepath);
        // Zero means the name wasn't found, while -1 below means the file could not be examined.
        if (fullPath.empty()) return 0;
    }
    struct stat info {};
    if (stat(getSuitableFOpen(fullPath).c_str(), &info) != 0) return -1;
    return static_cast<long>(info.st_size);
}

// ---------------------------------------------------------------------------------------------
// Writing and changing

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) {
    return writeBytesAtomically(fullPath, dataStr.data(), dataStr.size());
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
    // A negative size is taken as zero; cast directly it would become a huge unsigned count.
    return writeBytesAtomically(fullPath, data.getBytes(),
                                static_cast<size_t>(std::max<ssize_t>(data.getSize(), 0)));
}

// Readers of the target see the old content or the new, never a half-written file, and on failure
// the old file stays.
bool FileUtils::writeBytesAtomically(const std::string& fullPath, const void* bytes, size_t size) {
    if (fullPath.empty()) return false;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = temporaryNameFor(fullPath);
        // O_EXCL makes open() fail when the name is taken; the next round then gets a new counter
        // value, up to eight tries in all. Any other error ends the write at once.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // fsync() comes before the rename so that the new name does not reach the disk ahead of the
    // content.
    const bool written = writeAll(fd, static_cast<const unsigned char*>(bytes), size) && fsync(fd) == 0;
    // Closed in a statement of its own, so the descriptor is given back even when writing failed.
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), fullPath.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool FileUtils::removeFile(const std::string& filepath) {
    return remove(getSuitableFOpen(filepath).c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) {
    // Joined as they are, so the path must bring its own closing slash.
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) {
    return rename(getSuitableFOpen(oldfullpath).c_str(), getSuitableFOpen(newfullpath).c_str()) == 0;
}

bool FileUtils::createDirectory(const std::string& path) {
    if (isDirectoryExist(path)) return true;

    // Each piece keeps its separator; a path without any separator gives no pieces.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        // Both separators split: "/a/b/c" gives "/", "a/", "b/" and "c", and the prefixes below
        // grow as "/", "/a/", "/a/b/", "/a/b/c".
        if (path[i] != '/' && path[i] != '\\') continue;
        pieces.push_back(path.substr(start, i + 1 - start));
        start = i + 1;
    }
    if (start < path.size() && !pieces.empty()) pieces.push_back(path.substr(start));

    std::string prefix;
    for (const auto& piece : pieces) {
        prefix += piece;
        DIR* dir = opendir(prefix.c_str());
        if (dir) {
            closedir(dir);
            continue;
        }
        // EEXIST is accepted because the folder may have been made by someone else since the
        // check, or may exist without being readable. Folders already made stay when a later one
        // fails.
        if (mkdir(prefix.c_str(), kDirectoryMode) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Property lists: the platform layer gives these their behaviour.

ValueMap FileUtils::getValueMapFromFile(const std::string& /*filename*/) {
    // An empty map also makes loadFilenameLookupDictionaryFromFile() return early and keep its
    // dictionary.
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char* /*filedata*/, int /*filesize*/) {
    return ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& /*filename*/) {
    return ValueVector();
}

bool FileUtils::writeToFile(const ValueMap& /*dict*/, const std::string& /*fullPath*/) {
    return false;
}

bool FileUtils::removeDirectory(const std::string& /*path*/) {
    // The folder is left in place, which false reports.
    return false;
}

void FileUtils::valueMapCompact(ValueMap& /*valueMap*/) {}

void FileUtils::valueVectorCompact(ValueVector& /*valueVector*/) {}

NS_CC_END
