#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// The sink getContents reads a file into.
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    virtual void resize(size_t size) = 0;
    virtual void* buffer() const = 0;
};

template <typename T>
class ResizableBufferAdapter {};

template <typename CharT, typename Traits, typename Allocator>
class ResizableBufferAdapter<std::basic_string<CharT, Traits, Allocator>> : public ResizableBuffer {
public:
    using BufferType = std::basic_string<CharT, Traits, Allocator>;
    explicit ResizableBufferAdapter(BufferType* buffer) : _buffer(buffer) {}
    void resize(size_t size) override { _buffer->resize((size + sizeof(CharT) - 1) / sizeof(CharT)); }
    void* buffer() const override { return _buffer->empty() ? nullptr : &_buffer->front(); }

private:
    BufferType* _buffer;
};

template <>
class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* buffer) : _buffer(buffer) {}
    // Growing reallocates; when that fails the Data is left empty so no caller writes past it.
    void resize(size_t size) override {
        const auto wanted = static_cast<ssize_t>(size);
        if (wanted <= _buffer->getSize()) {
            _buffer->fastSet(_buffer->getBytes(), wanted);
            return;
        }
        auto* bytes = static_cast<unsigned char*>(realloc(_buffer->getBytes(), size));
        if (!bytes) {
            _buffer->clear();
            return;
        }
        _buffer->fastSet(bytes, wanted);
    }
    void* buffer() const override { return _buffer->getBytes(); }

private:
    Data* _buffer;
};

// The engine's single entry point to files: resolves short resource names through search paths and
// resolution folders (caching each answer), reads and writes whole files, makes and removes folders,
// and reads and writes property lists as engine values. The platform subclass knows where resources
// live, which folder is writable, and how property lists are encoded.
class FileUtils {
public:
    enum class Status {
        OK = 0,
        NotExists = 1,   // empty name, or not found
        OpenFailed = 2,  // cannot be opened (or is not a regular file)
        ReadFailed = 3,  // fewer bytes read than the file's size
    };

    // The singleton, made on first use; null when its initialisation fails.
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    virtual void purgeCachedEntries();
    // Each name asked for and the full path found for it.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return _fullPathCache; }

    virtual std::string getStringFromFile(const std::string& filename);
    virtual Data getDataFromFile(const std::string& filename);
    virtual Status getContents(const std::string& filename, ResizableBuffer* buffer);
    // A malloc'd copy the caller frees, or null and 0 unless the file was read completely.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);

    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, const bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    void addSearchPath(const std::string& path, const bool front = false);
    virtual const std::vector<std::string>& getSearchPaths() const;

    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    // Replaces the file atomically: the bytes go to a temporary file beside it, which is then
    // renamed over it, so a failed write never leaves a truncated file behind.
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);
    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    virtual bool isFileExist(const std::string& filename) const;
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    virtual bool createDirectory(const std::string& path);
    virtual bool removeDirectory(const std::string& path);
    virtual bool removeFile(const std::string& filepath);
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    // 0 for a relative name that is not found, -1 when the file's status cannot be read.
    virtual long getFileSize(const std::string& filepath);

protected:
    FileUtils();

    virtual bool init();
    virtual std::string getNewFilename(const std::string& filename) const;
    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;
    virtual void valueMapCompact(ValueMap& valueMap);
    virtual void valueVectorCompact(ValueVector& valueVector);

    // The write behind writeDataToFile, for any bytes.
    static bool writeBytesAtomically(const std::string& fullPath, const void* bytes, size_t size);

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::string _defaultResRootPath;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;

    static FileUtils* s_sharedFileUtils;
    static bool s_popupNotify;
};

NS_CC_END
