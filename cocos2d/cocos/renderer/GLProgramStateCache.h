/*
 * Declares the singleton that builds a program's state at the first request and returns that same
 * object, still owned by the cache, afterwards.
 */
#pragma once

#include <unordered_map>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class GLProgram;
class GLProgramState;

// The one shared program state per program.
class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    static void destroyInstance();

    ~GLProgramStateCache();

    GLProgramState* getGLProgramState(GLProgram* program);

private:
    std::unordered_map<GLProgram*, GLProgramState*> _glProgramStates;
};

NS_CC_END
