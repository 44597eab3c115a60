#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cctest {

// The children's temporary folder (their TMPDIR), removed with everything in it when this program ends. A
// killed child never runs its own clean-up: what its fixtures made under it would otherwise stay in the
// system's temporary folder after every run.
std::string ChildrenTemporaryFolder();

// This test program started again as a child process that runs one test (a disabled one, which the
// program's own run skips), with the parent's environment, the children's temporary folder above and the
// "NAME=value" entries added: the way a test kills a real process mid-step and starts the next run on
// what it left. The variables named in removedNames are left out. Returns the child's pid, or -1 when it
// could not be started.
pid_t StartChildTest(const std::string& test, const std::vector<std::string>& addedEnvironment,
                     const std::vector<std::string>& removedNames = {});

}  // namespace cctest
