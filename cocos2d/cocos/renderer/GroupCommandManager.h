#pragma once

#include <vector>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Renderer;

// Hands out the ids of nested render queues and takes them back for reuse, last released first.
class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    int getGroupID();
    void releaseGroupID(int groupID);

private:
    Renderer* _renderer;
    std::vector<int> _unusedIDs;
};

NS_CC_END
