/*
 * Carries a command from setup to its single report: the data, responder and finish target are
 * stored first, and commandSuccess later notifies the last two in turn.
 */
#include "Helpers/TRQCommand.h"

#include "Helpers/TRQAsyncResponder.h"
#include "Helpers/TRQCommandController.h"

TRQCommand::~TRQCommand() {
    m_executeData = nullptr;
}

void TRQCommand::setAsyncResponder(boost::shared_ptr<TRQAsyncResponder> responder) {
    m_responder = std::move(responder);
}

void TRQCommand::copyExecuteData(void*) {}

void TRQCommand::setExecuteData(void* data) {
    copyExecuteData(data);
    m_executeData = data;
}

void TRQCommand::setFinishTarget(TRQCommandController* target, FinishCallback callback) {
    m_finishTarget = target;
    m_finishCallback = callback;
}

void TRQCommand::commandSuccess(void* result) {
    if (m_finished) return;
    // Set before the calls below, so a responder that reports again from inside success returns at
    // once.
    m_finished = true;
    if (m_responder) m_responder->success(result);
    if (m_finishTarget && m_finishCallback) (m_finishTarget->*m_finishCallback)(this);
}
