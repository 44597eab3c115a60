/*
 * Reads whole files through the engine and resolves names to paths. Both loadFile overloads share
 * readWholeFile and differ in what becomes of its buffer: one copies the bytes and frees it, the
 * other hands it to the caller.
 */
#include "Helpers/FileManager.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/FileUtils.h"

namespace {

// The whole file in a malloc'd buffer, or null when nothing was read.
unsigned char* readWholeFile(const char* path, ssize_t& size) {
    size = 0;
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    if (!path || !files) return nullptr;
    unsigned char* data = files->getFileData(path, "rb", &size);
    // An empty file counts as not read. The upper limit keeps the cast to int in the second
    // overload from overflowing.
    if (data && size > 0 && size <= INT_MAX) return data;
    std::free(data);
    size = 0;
    return nullptr;
}

}  // namespace

bool FileManager::loadFile(const char* path, std::vector<char>& out) {
    ssize_t size = 0;
    unsigned char* data = readWholeFile(path, size);
    if (!data) return false;
    out.assign(data, data + size);
    std::free(data);
    return true;
}

bool FileManager::loadFile(const char* path, char** data, int& size) {
    ssize_t length = 0;
    unsigned char* bytes = readWholeFile(path, length);
    // The file may have been read although data is null, so the buffer is freed here; free accepts
    // null as well.
    if (!bytes || !data) {
        std::free(bytes);
        return false;
    }
    *data = reinterpret_cast<char*>(bytes);
    size = static_cast<int>(length);
    return true;
}

bool FileManager::checkFileExist(const char* path) {
    if (!path) return false;
    // The path goes to fopen as it stands, without the engine's search paths, so a bare bundle
    // name that loadFile can resolve may be reported missing here.
    FILE* file = std::fopen(path, "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool FileManager::getFileFullPath(const char* name, FilePath kind, std::string& out) {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    if (!files || !name) return true;
    switch (kind) {
        case WRITABLE:
        case WRITABLE_2:
        case WRITABLE_3:
            out = files->getWritablePath() + name;
            break;
        case BUNDLE:
            out = files->fullPathForFilename(name);
            break;
        default:
            break;
    }
    return true;
}
