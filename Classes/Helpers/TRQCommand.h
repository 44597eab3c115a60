#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "Helpers/TRQRefCountObj.h"

class TRQAsyncResponder;
class TRQCommandController;

// One asynchronous step: a subclass does its job in execute() and, once done (at once or from a
// later callback), calls commandSuccess.
class TRQCommand : public TRQRefCountObj {
public:
    using FinishCallback = void (TRQCommandController::*)(TRQCommand*);

    TRQCommand() = default;
    ~TRQCommand() override;

    virtual void execute() = 0;
    virtual void setAsyncResponder(boost::shared_ptr<TRQAsyncResponder> responder);
    // For a subclass that needs its own copy of the data; the base keeps only the pointer.
    virtual void copyExecuteData(void* data);

    void setExecuteData(void* data);
    void setFinishTarget(TRQCommandController* target, FinishCallback callback);
    // Reports the outcome to the starter first, then hands the command back to its controller.
    void commandSuccess(void* result);

    void* getExecuteData() const { return m_executeData; }
    const std::string& getName() const { return m_name; }

protected:
    void setName(const std::string& name) { m_name = name; }

private:
    TRQCommandController* m_finishTarget = nullptr;
    FinishCallback m_finishCallback = nullptr;
    boost::shared_ptr<TRQAsyncResponder> m_responder;
    void* m_executeData = nullptr;
    std::string m_name;
    // The controller gives up its reference when a command finishes; a second report must not
    // give it up again.
    bool m_finished = false;
};
