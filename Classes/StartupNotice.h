#pragma once

#include <string>
#include <vector>

namespace cocos2d {
class Node;
}

// Problems met while the game starts (a server that cannot be reached, a data folder that keeps
// nothing, a bundle file that is missing): each is logged once and stays on screen, in a strip at the
// bottom of the game scene, so that play can go on beside it.
class StartupNotice {
public:
    static constexpr int kZOrder = 100;
    static constexpr const char* kNodeName = "startupNotice";

    // The text of the key with "{{name}}" filled by the value.
    static void Report(const std::string& key, const std::string& name, const std::string& value);
    // Shows the reported texts on the scene from now on (start-up calls it once the game scene exists).
    static void AttachTo(cocos2d::Node* scene);
    static const std::vector<std::string>& Messages();
    static void Clear();

private:
    static void Refresh();
};
