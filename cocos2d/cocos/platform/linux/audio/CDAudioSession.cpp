/*
 * Holds the process-wide session pointer, which starts at a built-in default and falls back to it
 * instead of becoming null.
 */
#include "platform/linux/audio/CDAudioSession.h"

namespace CocosDenshion {

namespace {
CDAudioSession s_defaultSession;
CDAudioSession* s_session = &s_defaultSession;
}  // namespace

CDAudioSession* CDAudioSession::getInstance() {
    return s_session;
}

void CDAudioSession::setInstance(CDAudioSession* session) {
    s_session = session ? session : &s_defaultSession;
}

}  // namespace CocosDenshion
