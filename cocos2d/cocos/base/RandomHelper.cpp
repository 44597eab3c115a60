/*
 * Seeds one shared Mersenne Twister engine from a single device draw.
 */
#include "base/RandomHelper.h"

NS_CC_BEGIN

std::mt19937& RandomHelper::getEngine() {
    static std::mt19937 engine([] {
        std::random_device device("/dev/urandom");
        return device();
    }());
    return engine;
}

NS_CC_END
