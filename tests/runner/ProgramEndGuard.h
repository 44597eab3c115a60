#pragma once

// Fails a test program's run unless the program reached its normal end. A test that ends the program with
// _exit(0) or quick_exit(0), or a library doing so on any thread, skips the exit handlers that report an
// exit() (runner/RunningTestReporter.h): the run would end with status 0, its failures and the tests after
// it unseen. Asked for by an argument (CTest's entries pass it), the program starts itself as a child
// process; the parent waits for it and ends with the child's status when the child's run was over, and
// otherwise prints
//     Ended before its run was over (exit status 0) in test: Suite.Name
// (or "between tests") and fails. The child knows nothing of the parent but a shared page it writes the
// running test's name into.
//
//   int main(int argc, char** argv) {
//       cctest::ProgramEndGuard::RunGuarded(argc, argv);   // returns in the child (or unguarded)
//       ::testing::InitGoogleTest(&argc, argv);
//       ...
//   }

namespace cctest {

class ProgramEndGuard {
public:
    static constexpr const char* kFlag = "--cc_check_end";

    // Without kFlag among the arguments, returns at once. With it, removes it and forks: the child returns
    // and runs the tests, the parent never returns. Call first thing in main, before any thread starts.
    static void RunGuarded(int& argc, char** argv);
    // The test now running (empty between tests); async-signal-safe enough for the reporter's calls.
    static void NoteRunning(const char* name);
    // The run is over: what ends the program from here on is its normal end.
    static void NoteRunOver();
};

}  // namespace cctest
