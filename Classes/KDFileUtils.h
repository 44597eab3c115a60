#pragma once

#include <string>

// The phone's photo library. Here it is the folder "Pictures" under the writable path, and access to
// it needs no question: the permission is granted from the start.
class KDFileUtils {
public:
    static constexpr const char* kPhotoLibrary = "PHPhotoLibrary";

    static KDFileUtils* GetInstance();

    static bool havePermissions;
    static void setPermissions(bool granted);
    // Nothing to ask here: grants, and answers with DevicePermissionsChangeEvent as a real question would.
    static void askPermissions();

    // The folder the library keeps its pictures in, with a closing "/".
    static std::string GetPicturesDirectory();
    // Copies the image into the library under a name of its own; true only when the copy holds every
    // byte of the image. An empty or missing image is not saved.
    bool saveImageToPhonePicturesDirectory(const std::string& path, bool alert);
};
