/*
 * Recycles render queue ids, asking the renderer for a new queue only when no released id is
 * waiting.
 */
#include "renderer/GroupCommandManager.h"

#include "renderer/Renderer.h"

NS_CC_BEGIN

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID() {
    if (_unusedIDs.empty()) return _renderer->createRenderQueue();
    const int groupID = _unusedIDs.back();
    _unusedIDs.pop_back();
    return groupID;
}

void GroupCommandManager::releaseGroupID(int groupID) {
    // No check for duplicates is made, so an id must be released once per getGroupID.
    _unusedIDs.push_back(groupID);
}

NS_CC_END
