#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "runner/ProgramEndGuard.h"
#include "runner/RunningTestReporter.h"

// Every test program's entry point. A program runs all its tests in one process; a test that takes
// longer than CC_TEST_LIMIT_SECONDS (600 by default) is reported by name and ends the program. The limit
// names a hang; it is not a speed goal: the longest tests run near a minute alone, and a CI machine that
// runs ten programs on eight busy cores has stretched one of them five times over.
// Under CTest the program runs guarded (runner/ProgramEndGuard.h): a run that ends before its end fails.
int main(int argc, char** argv) {
    cctest::ProgramEndGuard::RunGuarded(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const char* limit = std::getenv("CC_TEST_LIMIT_SECONDS");
    const long seconds = limit ? std::strtol(limit, nullptr, 10) : 0;
    auto* reporter = new cctest::RunningTestReporter(std::chrono::seconds(seconds > 0 ? seconds : 600));
    // gtest owns and deletes the listeners it is given; release the reporter from it first so that its
    // watch thread is joined here, before the leak check at exit.
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(reporter);
    const int result = RUN_ALL_TESTS();
    // Listing the tests or printing the help runs none, and gtest then tells no program end: the end
    // that follows is still the program's own.
    reporter->OnTestProgramEnd(*::testing::UnitTest::GetInstance());
    delete listeners.Release(reporter);
    return result;
}
