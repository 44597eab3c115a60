/*
 * Follows a command from start to deletion and pins the order of the steps. The controller runs
 * the command, which hands the loader a responder; finishing the loader calls back into the
 * command, whose success is passed to the starter's responder. Every step writes to one log,
 * reached through globals that the fixture sets for each test. Deletion shows up only once the
 * autorelease pool is cleared.
 */
#include "Helpers/TRQCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Helpers/TRQAsyncResponder.h"
#include "Helpers/TRQCommandController.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"

namespace {

using Log = std::vector<std::string>;

// Clearing the current pool releases what was autoreleased into it, which is what cocos2d does at
// the end of a frame.
void drainPool() {
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Stands in for a loader that finishes some frames later and reports through a responder.
struct Loader {
    boost::shared_ptr<TRQAsyncResponder> pending;
    void load(boost::shared_ptr<TRQAsyncResponder> responder) { pending = std::move(responder); }
    void finish(void* result) {
        // Moving the responder out first leaves the loader free to accept a new load from inside
        // the callback. A load must have come before, or there is nothing to call.
        auto responder = std::move(pending);
        responder->success(result);
    }
};

Loader* g_loader = nullptr;
// Has to stay valid until the last command is deleted, because the destructor writes to it.
Log* g_log = nullptr;

// Works through the loader and succeeds when the loader answers, as the game's start-up command does.
class LoadCommand : public TRQCommand {
public:
    LoadCommand() { setName("Load"); }
    ~LoadCommand() override { g_log->push_back("deleted"); }

    void execute() override {
        g_log->push_back("execute");
        g_loader->load(TRQAsyncResponder::create(this, &LoadCommand::onLoaded));
    }
    void copyExecuteData(void* data) override {
        // Records whether the data pointer was already stored when the copy was requested, which
        // makes the order visible in the log.
        g_log->push_back(std::string("copy ") + (getExecuteData() ? "after" : "before") + " store");
        m_copy = *static_cast<int*>(data);
    }
    void onLoaded(void* result) {
        // Logged before success is reported, so a repeated answer leaves a trace here even when it
        // goes no further.
        g_log->push_back("loaded");
        commandSuccess(result);
    }
    int m_copy = 0;
};

class Starter {
public:
    // The result must point to an int, as the tests pass it.
    void onDone(void* result) { g_log->push_back("done " + std::to_string(*static_cast<int*>(result))); }
    void onOther(void*) { g_log->push_back("other"); }
};

class TRQCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_loader = &loader;
        g_log = &log;
    }
    void TearDown() override {
        // Commands still in the pool are deleted here and log as they go, so this must come before
        // the log pointer is cleared.
        drainPool();
        g_loader = nullptr;
        g_log = nullptr;
    }

    Loader loader;
    Log log;
    Starter starter;
};

TEST_F(TRQCommandTest, AsynchronousCommandReportsThenLivesUntilTheFrameEnds) {
    TRQCommandController::sharedController()->execute<LoadCommand>(
        TRQAsyncResponder::create(&starter, &Starter::onDone));
    EXPECT_EQ(log, (Log{"execute"}));

    drainPool();  // frames pass while the loader works; the command is still held by its controller
    int result = 7;
    loader.finish(&result);
    // The starter has its answer but no deletion is logged: the command outlives its own report
    // until the pool is cleared.
    EXPECT_EQ(log, (Log{"execute", "loaded", "done 7"}));

    drainPool();
    EXPECT_EQ(log, (Log{"execute", "loaded", "done 7", "deleted"}));
}

TEST_F(TRQCommandTest, ExecuteDataIsCopiedBeforeItIsStored) {
    // The test never deletes this command, but may use the pointer until the command finishes and
    // the pool is cleared.
    auto* command = new LoadCommand();
    int data = 42;
    TRQCommandController::sharedController()->executeCommand(command, &data, nullptr);
    EXPECT_EQ(command->m_copy, 42);
    // Only the address is stored, so the data must outlive the use of it; the value 42 was copied
    // separately. The command started with null data gets no copy call at all.
    EXPECT_EQ(command->getExecuteData(), &data);

    auto* withoutData = new LoadCommand();
    TRQCommandController::sharedController()->executeCommand(withoutData, nullptr, nullptr);
    EXPECT_EQ(withoutData->getExecuteData(), nullptr);
    EXPECT_EQ(log, (Log{"copy before store", "execute", "execute"}));

    int result = 1;
    loader.finish(&result);  // the second command's responder
    // The second load replaced the first command's responder in the loader, so the first command
    // has to be finished directly.
    command->commandSuccess(&result);
    drainPool();
    EXPECT_EQ(std::count(log.begin(), log.end(), "deleted"), 2);
}

TEST_F(TRQCommandTest, ASecondReportIsIgnored) {
    TRQCommandController::sharedController()->execute<LoadCommand>(
        TRQAsyncResponder::create(&starter, &Starter::onDone));
    int result = 3;
    // This extra reference keeps the responder alive after finish has given up the loader's own.
    auto responder = loader.pending;
    loader.finish(&result);
    responder->success(&result);  // a loader that answers twice
    drainPool();
    // The second answer still reaches the command, hence the second "loaded", but it is not passed
    // to the starter and causes no second deletion.
    EXPECT_EQ(log, (Log{"execute", "loaded", "done 3", "loaded", "deleted"}));
}

TEST_F(TRQCommandTest, ResponderWithoutSuccessOrTargetIgnoresSuccess) {
    int result = 0;
    // With no success handler the call does nothing; it does not fall back to the other handler.
    TRQAsyncResponder::create(&starter, nullptr, &Starter::onOther)->success(&result);
    // The type is spelled out because a null target gives the compiler nothing to deduce it from.
    TRQAsyncResponder::create<Starter>(nullptr, &Starter::onDone, &Starter::onOther)->success(&result);

    auto responder = TRQAsyncResponder::create(&starter, &Starter::onDone);
    responder->setTarget<Starter>(nullptr, &Starter::onDone);
    responder->success(&result);
    EXPECT_TRUE(log.empty());
}

}  // namespace
