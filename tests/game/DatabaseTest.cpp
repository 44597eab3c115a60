/*
 * Checks how a database class opens its file, runs queued operations and closes, by recording its
 * hooks as text in the order they come. A test database and a test operation write to one list
 * that the fixture owns and publishes through a file-level pointer, so hooks, executions and
 * callbacks land in a single sequence. The scheduler is stepped by hand, which makes the queue's
 * timing exact. Later tests open a file that already exists while a second connection locks it, or
 * after an index in it was broken.
 */
#include "Database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "DatabaseOp.h"
#include "StoreFixture.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace {

// Points at the running fixture's list between SetUp and TearDown and is null otherwise; note()
// then drops the event.
std::vector<std::string>* sEvents = nullptr;

void note(const std::string& event) {
    if (sEvents != nullptr) sEvents->push_back(event);
}

class RecordingDatabase : public Database {
public:
    using Database::Database;
    // The drain has to start here: once the base destructor runs, virtual calls no longer reach
    // the overrides of this class, and the closing hooks would go unrecorded.
    ~RecordingDatabase() override { DrainAndClose(); }

    void CreateTables() override { note("tables"); }
    void CreatePreparedStatements() override { note("prepare"); }
    void DestroyPreparedStatements() override { note("unprepare"); }
    void OnDatabaseClosed() override { note("closed"); }
    void OnDatabseDestroyed() override { note("destroyed"); }
    void OnDatabaseIntegrityCheckFailed() override { note("integrity"); }
};

class NamedOp : public DatabaseOp {
public:
    // The callback gets the base pointer and casts it down to read the name, so the operation must
    // still be alive when its callback runs.
    NamedOp(Database* db, std::string name)
        : DatabaseOp(db, [](DatabaseOp* op) { note("callback " + static_cast<NamedOp*>(op)->_name); }),
          _name(std::move(name)) {}
    void Execute() override { note("execute " + _name); }

private:
    std::string _name;
};

class DatabaseTest : public gametest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        sEvents = &events;
        scheduler = cocos2d::Director::getInstance()->getScheduler();
    }
    // The pointer is cleared before the list goes away with the fixture, so a late hook cannot
    // write to a dead vector.
    void TearDown() override {
        sEvents = nullptr;
        StoreTest::TearDown();
    }
    void step() { scheduler->update(0.1f); }

    std::vector<std::string> events;
    cocos2d::Scheduler* scheduler = nullptr;
};

}  // namespace

TEST_F(DatabaseTest, OpensInTheWritableFolderOnceAndBuildsItsSchema) {
    auto* db = new RecordingDatabase("store.db3");
    EXPECT_EQ(db->GetPath(), writable.path() + "store.db3");
    db->ExecuteOpenDatabaseOp();
    // The second open finds the database open and does nothing, which is why the events hold one
    // "tables" and one "prepare".
    db->ExecuteOpenDatabaseOp();
    EXPECT_TRUE(db->IsOpen());
    EXPECT_EQ(db->GetLastResult(), SQLITE_OK);
    EXPECT_EQ(events, (std::vector<std::string>{"tables", "prepare"}));
    db->release();
}

TEST_F(DatabaseTest, QueuedOperationsRunOnePerStepWithTheirCallbacks) {
    auto* db = new RecordingDatabase("store.db3");
    db->EnqueueOperation(new NamedOp(db, "a"));
    db->EnqueueOperation(new NamedOp(db, "b"));
    // Queueing alone schedules Update; the test never schedules it itself.
    EXPECT_TRUE(scheduler->isScheduled(CC_SCHEDULE_SELECTOR(Database::Update), db));
    // The frame they were queued in starts the timer; nothing runs yet.
    scheduler->update(0.0f);
    EXPECT_TRUE(events.empty());

    step();
    EXPECT_EQ(events, (std::vector<std::string>{"execute a", "callback a"}));
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"execute a", "callback a", "execute b", "callback b"}));
    // The step that empties the queue also unschedules Update.
    EXPECT_FALSE(scheduler->isScheduled(CC_SCHEDULE_SELECTOR(Database::Update), db));
    db->release();
}

TEST_F(DatabaseTest, AFileThatIsNotADatabaseIsClosedWithEachHookOnce) {
    writable.write("store.db3", std::string(4096, 'x'));
    auto* db = new RecordingDatabase("store.db3");
    db->ExecuteOpenDatabaseOp();
    EXPECT_FALSE(db->IsOpen());
    EXPECT_EQ(db->GetLastResult(), SQLITE_NOTADB);
    // Neither "tables" nor "prepare" appears, as the file is refused before its schema is touched.
    // The integrity hook comes after the close, so a subclass handling it finds the file no longer
    // held.
    EXPECT_EQ(events, (std::vector<std::string>{"unprepare", "closed", "integrity", "destroyed"}));
    EXPECT_EQ(readWritable("store.db3"), std::string(4096, 'x')) << "the base class deletes nothing";
    db->release();
}

TEST_F(DatabaseTest, DestroyingDrainsTheQueueEndingWithTheClose) {
    auto* db = new RecordingDatabase("store.db3");
    db->ExecuteOpenDatabaseOp();
    db->EnqueueOperation(new NamedOp(db, "late"));
    // Drops the "tables" and "prepare" of the open, leaving what the destruction adds.
    events.clear();
    db->release();
    EXPECT_EQ(events, (std::vector<std::string>{"execute late", "callback late", "unprepare", "closed"}));
    EXPECT_FALSE(scheduler->isScheduled(CC_SCHEDULE_SELECTOR(Database::Update), db));
}

// --- Another connection on the file, and damage the check reports ---

class DatabaseLockTest : public DatabaseTest {
protected:
    // Leaves a valid, closed database on disk, so the tests below open an existing file.
    void SetUp() override {
        DatabaseTest::SetUp();
        auto* first = new RecordingDatabase("store.db3");
        first->ExecuteOpenDatabaseOp();
        first->release();
        events.clear();
    }
    std::string path() const { return writable.path() + "store.db3"; }
};

TEST_F(DatabaseLockTest, AFileAnotherConnectionHoldsOpensOnceTheLockGoes) {
    gametest::HeldLock lock(path(), "BEGIN EXCLUSIVE");
    // The wait's function is asked when the file is busy: true means try again, false means give
    // up. Here it frees the lock first, so the next try succeeds.
    gametest::ScopedBusyWait wait([&](int) {
        lock.Release();
        return true;
    });
    auto* db = new RecordingDatabase("store.db3");
    db->ExecuteOpenDatabaseOp();
    EXPECT_TRUE(db->IsOpen());
    EXPECT_EQ(events, (std::vector<std::string>{"tables", "prepare"}));
    db->release();
}

TEST_F(DatabaseLockTest, ALockThatOutlastsTheWaitIsNotDamage) {
    // The inner block ends both the lock and the wait, so the second open of the same object meets
    // a free file.
    auto* db = new RecordingDatabase("store.db3");
    {
        gametest::HeldLock lock(path(), "BEGIN EXCLUSIVE");
        gametest::ScopedBusyWait wait([](int) { return false; });
        db->ExecuteOpenDatabaseOp();
    }
    EXPECT_FALSE(db->IsOpen());
    EXPECT_EQ(db->GetLastResult(), SQLITE_BUSY);
    // A busy file gives no "integrity" and no "destroyed": a subclass that deletes damaged files
    // in those hooks would otherwise lose a good one.
    EXPECT_EQ(events, (std::vector<std::string>{"unprepare", "closed"}));
    events.clear();
    db->ExecuteOpenDatabaseOp();
    EXPECT_TRUE(db->IsOpen());
    EXPECT_EQ(events, (std::vector<std::string>{"tables", "prepare"}));
    db->release();
}

TEST_F(DatabaseLockTest, ACheckThatReportsDamageIsAFailedCheck) {
    gametest::BreakAnIndex(path());
    auto* db = new RecordingDatabase("store.db3");
    db->ExecuteOpenDatabaseOp();
    EXPECT_FALSE(db->IsOpen());
    EXPECT_EQ(db->GetLastResult(), SQLITE_CORRUPT);
    EXPECT_EQ(events, (std::vector<std::string>{"unprepare", "closed", "integrity", "destroyed"}));
    db->release();
}
