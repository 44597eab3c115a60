/*
 * Ends two engine singletons when the application object is destroyed, script engines first.
 */
#include "platform/ApplicationProtocol.h"

#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"

NS_CC_BEGIN

ApplicationProtocol::~ApplicationProtocol() {
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

NS_CC_END
