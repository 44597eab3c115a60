#pragma once

#include <string>

#include "platform/FileUtils.h"

NS_CC_BEGIN

struct PlistObject;

// Files on Linux. The application's read-only resources ("the bundle") live in one resource folder,
// by default "Resources/" beside the executable, where the build copies them; relative names are
// looked up there. The writable folder is the user's data folder for the application
// ($XDG_DATA_HOME, else ~/.local/share, followed by the application's folder name and "/").
// Property lists are read in their XML and binary forms and written as XML.
class FileUtilsLinux : public FileUtils {
public:
    FileUtilsLinux();
    ~FileUtilsLinux() override;

    // The resource folder (absolute, ending with "/"; one is added when missing).
    void setResourceRootPath(const std::string& path);
    const std::string& getResourceRootPath() const { return _resourceRootPath; }
    // The application's folder inside the user's data folder; by default the executable's name.
    void setApplicationFolderName(const std::string& name);

    std::string getWritablePath() const override;
    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;
    bool createDirectory(const std::string& path) override;
    bool removeDirectory(const std::string& path) override;

protected:
    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;
    void valueMapCompact(ValueMap& valueMap) override;
    void valueVectorCompact(ValueVector& valueVector) override;

private:
    friend class FileUtils;

    // A path inside the resource folder for a bundle-relative folder and file name.
    std::string bundlePath(const std::string& directory, const std::string& filename) const;

    std::string _resourceRootPath;
    std::string _applicationFolderName;
};

NS_CC_END
