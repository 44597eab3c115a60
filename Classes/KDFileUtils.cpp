/*
 * Copies pictures into the library folder under the writable path and keeps the last known answer
 * about photo access. The answer to a permission request comes back through the static callback,
 * which stores it and then tells the rest of the game by an event. A save reads the whole image
 * into memory, picks a free name and checks the copy before it reports success.
 */
#include "KDFileUtils.h"

#include "DevicePermissionsChangeEvent.h"
#include "EventManager.h"
#include "PermissionRequester.h"
#include "PlaceholderSheet.h"
#include "platform/FileUtils.h"

bool KDFileUtils::havePermissions = false;

namespace {

// The first "drawing_<n>.png" not yet in the folder, so that earlier pictures are kept.
std::string freeNameIn(const std::string& folder) {
    auto* files = cocos2d::FileUtils::getInstance();
    // Numbers are tried from 1 upward, so a gap is filled first: with drawing_1 and drawing_3
    // present, the result is drawing_2.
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
    PermissionRequester::requestPermission(kPhotoLibrary, &KDFileUtils::permissionCallback);
}

void KDFileUtils::permissionCallback(bool granted, bool refusedNow) {
    // The flag is set before the event fires, so a listener that reads havePermissions sees the
    // new answer.
    setPermissions(granted);
    DevicePermissionsChangeEvent event(kPhotoLibrary, granted, refusedNow);
    EventManager::GetInstance()->FireEvent(&event);
}

std::string KDFileUtils::GetPicturesDirectory() {
    return cocos2d::FileUtils::getInstance()->getWritablePath() + "Pictures/";
}

bool KDFileUtils::saveImageToPhonePicturesDirectory(const std::string& given, bool alert) {
    auto* files = cocos2d::FileUtils::getInstance();
    // "a.png" is looked up in the writable folder, while "x/a.png" is used as given; an empty name
    // stays empty and fails below.
    const bool bare = given.find('/') == std::string::npos && given.find('\\') == std::string::npos;
    const std::string path = bare && !given.empty() ? files->getWritablePath() + given : given;
    if (path.empty() || !files->isFileExist(path)) return false;
    const cocos2d::Data image = files->getDataFromFile(path);
    if (image.isNull() || image.getSize() == 0) return false;
    const std::string folder = GetPicturesDirectory();
    if (!files->isDirectoryExist(folder) && !files->createDirectory(folder)) return false;
    const std::string target = freeNameIn(folder);
    if (!files->writeDataToFile(image, target)) return false;
    // A copy cut short counts as a failure, so the alert is not shown for it.
    if (files->getFileSize(target) != static_cast<long>(image.getSize())) return false;
    if (alert)
        PlaceholderSheet::Show(kSavedAlertName, {"Hey!", "Drawing Saved To Photos."}, {{"OK", nullptr}});
    return true;
}
