#include "DeviceID.h"

#include "GameSettings.h"

std::string DeviceID::GetUniqueID() {
    return GameSettings::GetInstallID();
}
