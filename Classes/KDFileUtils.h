#pragma once

#include <string>

// The phone's photo library. Here it is the folder "Pictures" under the writable path; access to it is
// PermissionRequester's, cached in havePermissions (false at start, brought up to date by the main screen
// and whenever the app returns to the foreground).
class KDFileUtils {
public:
    static constexpr const char* kPhotoLibrary = "PHPhotoLibrary";
    static constexpr const char* kSavedAlertName = "StandInSavedAlert";

    static KDFileUtils* GetInstance();

    static bool havePermissions;
    static void setPermissions(bool granted);
    // Asks PermissionRequester; the answer sets the flag and fires DevicePermissionsChangeEvent.
    static void askPermissions();
    static void permissionCallback(bool granted, bool refusedNow);

    // The folder the library keeps its pictures in, with a closing "/".
    static std::string GetPicturesDirectory();
    // Copies the image into the library under a name of its own; true only when the copy holds every
    // byte of the image. An empty or missing image is not saved. A bare file name is read from the
    // writable folder. With the alert flag, "Drawing Saved To Photos." is shown once the copy landed.
    bool saveImageToPhonePicturesDirectory(const std::string& path, bool alert);
};
