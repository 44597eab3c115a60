/*
 * Creates states on demand and keeps them. The map owns one reference to each state until the
 * cache is destroyed, and each state retains its program, which keeps the program behind each key
 * alive. Callers that need a state for longer must retain it.
 */
#include "renderer/GLProgramStateCache.h"

#include <new>

#include "renderer/GLProgramState.h"

NS_CC_BEGIN

namespace {
GLProgramStateCache* s_instance = nullptr;
}

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (!s_instance) s_instance = new (std::nothrow) GLProgramStateCache();
    return s_instance;
}

void GLProgramStateCache::destroyInstance() {
    CC_SAFE_DELETE(s_instance);
}

GLProgramStateCache::~GLProgramStateCache() {
    for (auto& entry : _glProgramStates) entry.second->release();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    auto it = _glProgramStates.find(program);
    if (it != _glProgramStates.end()) return it->second;

    auto* state = new (std::nothrow) GLProgramState();
    if (!state) return nullptr;
    // init fails for a null program; release then drops the creation reference and nothing is
    // cached.
    if (!state->init(program)) {
        state->release();
        return nullptr;
    }
    _glProgramStates[program] = state;
    return state;
}

NS_CC_END
