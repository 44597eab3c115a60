#pragma once

#include <boost/shared_ptr.hpp>

class TRQAsyncResponder;
class TRQCommand;

// Starts commands and lets go of each one when it reports success: the command is autoreleased,
// so it still exists until the end of the frame in which it finished.
class TRQCommandController {
public:
    static TRQCommandController* sharedController();

    virtual ~TRQCommandController() = default;

    template <class T>
    void execute(boost::shared_ptr<TRQAsyncResponder> responder) {
        executeCommand(new T(), nullptr, std::move(responder));
    }

    // Takes over the command's creation reference.
    void executeCommand(TRQCommand* command, void* data, boost::shared_ptr<TRQAsyncResponder> responder);
    void onCommandFinish(TRQCommand* command);
};
