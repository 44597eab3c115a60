#include "KDFileUtils.h"

#include "DevicePermissionsChangeEvent.h"
#include "EventManager.h"
#include "platform/FileUtils.h"

bool KDFileUtils::havePermissions = true;

namespace {

// The first "drawing_<n>.png" not yet in the folder, so that earlier pictures are kept.
std::string freeNameIn(const std::string& folder) {
    auto* files = cocos2d::FileUtils::getInstance();
    for (int n = 1;; ++n) {
        const std::string candidate = folder + "drawing_" + std::to_string(n) + ".png";
        if (!files->isFileExist(candidate)) return candidate;
    }
}

}  // namespace

KDFileUtils* KDFileUtils::GetInstance() {
    static KDFileUtils instance;
    return &instance;
}

void KDFileUtils::setPermissions(bool granted) {
    havePermissions = granted;
}

void KDFileUtils::askPermissions() {
    setPermissions(true);
    DevicePermissionsChangeEvent event(kPhotoLibrary, true, false);
    EventManager::GetInstance()->FireEvent(&event);
}

std::string KDFileUtils::GetPicturesDirectory() {
    return cocos2d::FileUtils::getInstance()->getWritablePath() + "Pictures/";
}

bool KDFileUtils::saveImageToPhonePicturesDirectory(const std::string& path, bool) {
    auto* files = cocos2d::FileUtils::getInstance();
    if (path.empty() || !files->isFileExist(path)) return false;
    const cocos2d::Data image = files->getDataFromFile(path);
    if (image.isNull() || image.getSize() == 0) return false;
    const std::string folder = GetPicturesDirectory();
    if (!files->isDirectoryExist(folder) && !files->createDirectory(folder)) return false;
    const std::string target = freeNameIn(folder);
    if (!files->writeDataToFile(image, target)) return false;
    return files->getFileSize(target) == static_cast<long>(image.getSize());
}
