/*
 * Wires a command to its finish callback, data and responder, runs it, and drops its creation
 * reference through autorelease when it reports back.
 */
#include "Helpers/TRQCommandController.h"

#include "Helpers/TRQAsyncResponder.h"
#include "Helpers/TRQCommand.h"

TRQCommandController* TRQCommandController::sharedController() {
    static TRQCommandController* controller = new TRQCommandController();
    return controller;
}

void TRQCommandController::executeCommand(TRQCommand* command, void* data,
                                          boost::shared_ptr<TRQAsyncResponder> responder) {
    // Must come before execute: a command may succeed inside that call, and needs its target by
    // then.
    command->setFinishTarget(this, &TRQCommandController::onCommandFinish);
    if (data) command->setExecuteData(data);
    command->setAsyncResponder(std::move(responder));
    command->execute();
}

void TRQCommandController::onCommandFinish(TRQCommand* command) {
    command->autorelease();
}
