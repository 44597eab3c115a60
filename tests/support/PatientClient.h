#pragma once

// A client of a fixture's own calls to its loopback server (making an account, reading a record): the
// fixture is not what the test checks, so it waits the whole wait budget for an answer, which a loaded
// machine may take seconds to give, rather than httplib's five seconds. Pair with cctest::retried
// (support/WaitBudget.h) to make the call again on a refused connection.

#include <httplib.h>
#undef DELETE

#include "support/WaitBudget.h"

namespace cctest {

inline void makePatient(httplib::Client& client) {
    client.set_read_timeout(kWaitBudget);
    client.set_write_timeout(kWaitBudget);
}

}  // namespace cctest
