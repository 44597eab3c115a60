/*
 * Applies blending, culling and depth settings while skipping GL calls that would change nothing.
 * A StateBlock records values and marks with a bit those that differ from the defaults; the shared
 * block _defaultState records what GL has set. RenderState::bind gathers the bits along its parent
 * chain, has restore return the unlisted states to their defaults, then applies the blocks with
 * bindNoRestore. initialize must run first: without the shared block, restore and bindNoRestore do
 * nothing.
 */
#include "renderer/RenderState.h"

#include <new>
#include <vector>

#include "renderer/GLStateCache.h"

NS_CC_BEGIN

RenderState::StateBlock* RenderState::StateBlock::_defaultState = nullptr;

void RenderState::initialize() {
    // A second call keeps the existing mirror, whose record of the GL state would otherwise be
    // lost.
    if (StateBlock::_defaultState) return;
    // The mirror is not autoreleased; its one reference lasts until finalize.
    StateBlock::_defaultState = new (std::nothrow) StateBlock();
}

void RenderState::finalize() {
    CC_SAFE_RELEASE_NULL(StateBlock::_defaultState);
}

RenderState::RenderState() = default;

RenderState::~RenderState() {
    CC_SAFE_RELEASE(_state);
}

void RenderState::setStateBlock(StateBlock* state) {
    if (state == _state) return;
    // The render state holds its own reference, so several render states can share a block.
    CC_SAFE_RETAIN(state);
    CC_SAFE_RELEASE(_state);
    _state = state;
}

void RenderState::bind(Pass* /*pass*/) {
    // Only this state's own texture is bound; those of its ancestors are not looked at.
    if (_texture) GL::bindTexture2D(_texture);

    // The union covers the whole chain, so that restore does not reset a state which an ancestor's
    // block is about to set again.
    long overrideBits = _state ? _state->_bits : 0;
    for (RenderState* rs = _parent; rs; rs = rs->_parent) {
        if (rs->_state) overrideBits |= rs->_state->_bits;
    }
    StateBlock::restore(overrideBits);

    // Ancestors first, so a nearer render state overrides what a farther one set.
    std::vector<RenderState*> chain;
    for (RenderState* rs = this; rs; rs = rs->_parent) chain.push_back(rs);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->_state) (*it)->_state->bindNoRestore();
    }
}

RenderState::StateBlock* RenderState::StateBlock::create() {
    auto* block = new (std::nothrow) StateBlock();
    if (block) block->autorelease();
    return block;
}

// Binds this block alone, with no parent chain: states it does not override go back to their
// defaults first.
void RenderState::StateBlock::bind() {
    restore(_bits);
    bindNoRestore();
}

// A GL call is made only where this block overrides a state and the mirror holds another value.
// Since the mirror is updated along with GL, binding the same block twice in a row makes no calls
// the second time.
void RenderState::StateBlock::bindNoRestore() {
    StateBlock* mirror = _defaultState;
    if (!mirror) return;

    if ((_bits & RS_BLEND) && _blendEnabled != mirror->_blendEnabled) {
        if (_blendEnabled) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        mirror->_blendEnabled = _blendEnabled;
    }
    // Source and destination share one bit because GL sets both factors in a single call.
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != mirror->_blendSrc || _blendDst != mirror->_blendDst)) {
        GL::blendFunc(_blendSrc, _blendDst);
        mirror->_blendSrc = _blendSrc;
        mirror->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != mirror->_cullFaceEnabled) {
        if (_cullFaceEnabled) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        mirror->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != mirror->_cullFaceSide) {
        glCullFace(_cullFaceSide);
        mirror->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != mirror->_frontFace) {
        glFrontFace(_frontFace);
        mirror->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != mirror->_depthTestEnabled) {
        if (_depthTestEnabled) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        mirror->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != mirror->_depthWriteEnabled) {
        glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        mirror->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != mirror->_depthFunction) {
        glDepthFunc(_depthFunction);
        mirror->_depthFunction = _depthFunction;
    }
    // Marks these states as changed from the default, which is how a later restore knows what to
    // undo.
    mirror->_bits |= _bits;
}

// overrideBits names the states the caller will set itself, which are left alone. If the mirror
// has RS_CULL_FACE and RS_DEPTH_TEST marked (4 + 8 = 12) and overrideBits is 8, only culling is
// reset, and the mirror's bits become 8.
void RenderState::StateBlock::restore(long overrideBits) {
    StateBlock* mirror = _defaultState;
    if (!mirror) return;
    // Nothing needs undoing when the marked states are all overridden as well.
    if ((mirror->_bits & overrideBits) == mirror->_bits) return;

    auto needsRestore = [&](long bit) { return (mirror->_bits & bit) && !(overrideBits & bit); };
    // The values restored from here on, the field initialisers of StateBlock and the comparisons
    // in its setters describe the same defaults and must be changed together.
    if (needsRestore(RS_BLEND)) {
        glEnable(GL_BLEND);
        mirror->_bits &= ~RS_BLEND;
        mirror->_blendEnabled = true;
    }
    if (needsRestore(RS_BLEND_FUNC)) {
        GL::blendFunc(GL_ONE, GL_ZERO);
        mirror->_bits &= ~RS_BLEND_FUNC;
        mirror->_blendSrc = BLEND_ONE;
        mirror->_blendDst = BLEND_ZERO;
    }
    if (needsRestore(RS_CULL_FACE)) {
        glDisable(GL_CULL_FACE);
        mirror->_bits &= ~RS_CULL_FACE;
        mirror->_cullFaceEnabled = false;
    }
    if (needsRestore(RS_CULL_FACE_SIDE)) {
        glCullFace(GL_BACK);
        mirror->_bits &= ~RS_CULL_FACE_SIDE;
        mirror->_cullFaceSide = CULL_FACE_SIDE_BACK;
    }
    if (needsRestore(RS_FRONT_FACE)) {
        glFrontFace(GL_CCW);
        mirror->_bits &= ~RS_FRONT_FACE;
        mirror->_frontFace = FRONT_FACE_CCW;
    }
    if (needsRestore(RS_DEPTH_TEST)) {
        glEnable(GL_DEPTH_TEST);
        mirror->_bits &= ~RS_DEPTH_TEST;
        mirror->_depthTestEnabled = true;
    }
    if (needsRestore(RS_DEPTH_WRITE)) {
        glDepthMask(GL_FALSE);
        mirror->_bits &= ~RS_DEPTH_WRITE;
        mirror->_depthWriteEnabled = false;
    }
    if (needsRestore(RS_DEPTH_FUNC)) {
        glDepthFunc(GL_LESS);
        mirror->_bits &= ~RS_DEPTH_FUNC;
        mirror->_depthFunction = DEPTH_LESS;
    }
}

void RenderState::StateBlock::setFlag(long bit, bool set) {
    if (set) {
        _bits |= bit;
    } else {
        _bits &= ~bit;
    }
}

// Like the other setters, this only records the value and makes no GL call. Called on the mirror,
// it brings the record in line with a GL call made elsewhere. Blending is on by default, so the
// bit marks the disabled case.
void RenderState::StateBlock::setBlend(bool enabled) {
    _blendEnabled = enabled;
    setFlag(RS_BLEND, !enabled);
}

// Both factors are tested, so a default source does not clear the bit while the destination
// differs: BLEND_ONE with BLEND_ONE_MINUS_SRC_ALPHA still counts as an override.
void RenderState::StateBlock::setBlendSrc(Blend blend) {
    _blendSrc = blend;
    setFlag(RS_BLEND_FUNC, !(_blendSrc == BLEND_ONE && _blendDst == BLEND_ZERO));
}

void RenderState::StateBlock::setBlendDst(Blend blend) {
    _blendDst = blend;
    setFlag(RS_BLEND_FUNC, !(_blendSrc == BLEND_ONE && _blendDst == BLEND_ZERO));
}

// Culling is off by default, so here the bit equals the flag.
void RenderState::StateBlock::setCullFace(bool enabled) {
    _cullFaceEnabled = enabled;
    setFlag(RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(CullFaceSide side) {
    _cullFaceSide = side;
    setFlag(RS_CULL_FACE_SIDE, side != CULL_FACE_SIDE_BACK);
}

void RenderState::StateBlock::setFrontFace(FrontFace winding) {
    _frontFace = winding;
    setFlag(RS_FRONT_FACE, winding != FRONT_FACE_CCW);
}

// The depth test is on by default, so the bit marks the disabled case.
void RenderState::StateBlock::setDepthTest(bool enabled) {
    _depthTestEnabled = enabled;
    setFlag(RS_DEPTH_TEST, !enabled);
}

// Depth writes are off by default, so enabling them is the override.
void RenderState::StateBlock::setDepthWrite(bool enabled) {
    _depthWriteEnabled = enabled;
    setFlag(RS_DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(DepthFunction func) {
    _depthFunction = func;
    setFlag(RS_DEPTH_FUNC, func != DEPTH_LESS);
}

NS_CC_END
