/*
 * Splits the commands of one queue into five groups and orders three of them for drawing. sort
 * must run after the last push_back and before the groups are walked; clear empties them for the
 * next frame. The queue also saves the depth and culling flags before it is drawn and puts them
 * back afterwards.
 */
#include "renderer/RenderQueue.h"

#include <algorithm>

#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

NS_CC_BEGIN

void RenderQueue::push_back(RenderCommand* command) {
    const float z = command->getGlobalOrder();
    // A nonzero global order outranks the 3D flag: a 3D command of order 1 goes to GLOBALZ_POS.
    if (z < 0) {
        _commands[GLOBALZ_NEG].push_back(command);
    } else if (z > 0) {
        _commands[GLOBALZ_POS].push_back(command);
    } else if (command->is3D()) {
        _commands[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(command);
    } else {
        _commands[GLOBALZ_ZERO].push_back(command);
    }
}

ssize_t RenderQueue::size() const {
    size_t total = 0;
    for (const auto& part : _commands) total += part.size();
    return static_cast<ssize_t>(total);
}

void RenderQueue::sort() {
    auto byDepthFarthestFirst = [](RenderCommand* a, RenderCommand* b) {
        return a->getDepth() > b->getDepth();
    };
    auto byGlobalOrder = [](RenderCommand* a, RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    // Farthest first lets nearer transparent surfaces blend over what lies behind them. The opaque
    // and zero-order groups are not sorted and keep their insertion order.
    std::sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(), byDepthFarthestFirst);
    std::sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), byGlobalOrder);
    std::sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), byGlobalOrder);
}

void RenderQueue::clear() {
    for (auto& part : _commands) part.clear();
}

// There is room for one set of values, so a second save before the restore overwrites the first.
void RenderQueue::saveRenderState() {
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) != GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
}

void RenderQueue::restoreRenderState() {
    RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
    if (_isCullEnabled) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // The mirror has to follow the direct GL call, or StateBlock would later skip a change it
    // takes for already made.
    if (mirror) mirror->setCullFace(_isCullEnabled);

    if (_isDepthEnabled) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (mirror) mirror->setDepthTest(_isDepthEnabled);

    glDepthMask(_isDepthWrite);
    if (mirror) mirror->setDepthWrite(_isDepthWrite != GL_FALSE);
}

NS_CC_END
