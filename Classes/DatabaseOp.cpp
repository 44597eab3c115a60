/*
 * Runs a queued close through the database's own virtual close method.
 */
#include "DatabaseOp.h"

#include "Database.h"

void DatabaseOp::ExecuteCallback() {
    if (_callback != nullptr) _callback(this);
}

void CloseDatabaseOp::Execute() {
    GetDatabase()->ExecuteCloseDatabaseOp();
}
