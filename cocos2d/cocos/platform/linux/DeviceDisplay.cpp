#include "platform/Device.h"

NS_CC_BEGIN

namespace {

// A desktop window reports no screen scale (1) and is neither a phone nor a tablet, whose bases are 163
// and 132; any other kind of device counts 160 dots per inch.
constexpr int kOtherDeviceDPI = 160;

int& dpiOverride() {
    static int dpi = 0;
    return dpi;
}

}  // namespace

int Device::getDPI() {
    if (dpiOverride() > 0) return dpiOverride();
    return kOtherDeviceDPI;
}

void Device::setDPIForTesting(int dpi) { dpiOverride() = dpi; }

// The windowed provider's video layer holds the screen saver off while its window is open, and the
// headless provider has no screen to dim: there is nothing left to switch.
void Device::setKeepScreenOn(bool) {}

NS_CC_END
