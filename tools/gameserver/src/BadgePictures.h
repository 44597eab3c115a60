#pragma once

#include <string>

namespace gameserver {

// A PNG of one flat colour per badge image type, so that each type is told apart on screen: "se" (a
// badge not yet complete) grey-blue, "sf" (complete) gold, "l" (the large image) green and twice as
// large. Any other type gives the empty text.
std::string BadgePicture(const std::string& type);

}  // namespace gameserver
