#pragma once

// The game's page in the system settings. This platform has none to open: a request is only
// counted, from system version 8 on, as the phone would open the page only then.
class DeviceUtils {
public:
    static void GoToSettings();
    // Requests counted since the process started.
    static int GetSettingsRequests();
};
