// Property lists in both forms: parse, convert to engine values, and a written copy parses again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/FileUtils.h"
#include "platform/linux/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cocos2d::PlistObject root;
    if (cocos2d::PropertyList::parse(data, size, root)) {
        const std::string xml = cocos2d::PropertyList::toXml(root);
        cocos2d::PlistObject again;
        if (!cocos2d::PropertyList::parse(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(),
                                          again)) {
            abort();  // what the writer writes, the reader must read
        }
    }
    if (size < 0x7fffffff) {
        cocos2d::FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data),
                                                               static_cast<int>(size));
    }
    return 0;
}
