/*
 * Gives each group command a render queue id for its lifetime, borrowed from the renderer's
 * manager at construction and returned at destruction. The Director's renderer and its manager
 * must therefore outlive the commands.
 */
#include "renderer/GroupCommand.h"

#include "base/Director.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/Renderer.h"

NS_CC_BEGIN

namespace {
GroupCommandManager* manager() {
    return Director::getInstance()->getRenderer()->getGroupCommandManager();
}
}  // namespace

GroupCommand::GroupCommand() {
    _type = Type::GROUP_COMMAND;
    _renderQueueID = manager()->getGroupID();
}

GroupCommand::~GroupCommand() {
    manager()->releaseGroupID(_renderQueueID);
}

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    // Reuse is last in, first out, so the id released here is the one handed straight back.
    manager()->releaseGroupID(_renderQueueID);
    _renderQueueID = manager()->getGroupID();
}

NS_CC_END
