// The store under faults that are not damage: a full disk, a file it may not
// write, another program's lock, a kill between two writes. None of them may
// move the file aside or lose a value; a batch lands whole or not at all.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/services/KeyValueStore.h"
#include "tests/engine/services/FaultyDisk.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test an empty folder of its own and the helpers to fill a store, reopen it and
// compare files. Reopened and AnythingMovedAside together state the rule most tests end on: the
// file is still in its place with its values.
class KeyValueStoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("sawdash-kvf-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a crashed earlier run of the same test may have left, since TearDown didn't run
    // then.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path File() const { return dir_ / "prefs.db"; }

  // A store file holding the player's progress, closed cleanly.
  void WriteProgress() {
    KeyValueStore store;
    // A fatal assertion returns only from this helper, not from the calling test, which would go
    // on with an empty file.
    ASSERT_TRUE(store.Open(File()));
    store.SetInt("COINS", 500);
    store.SetInt("VIRTUALLEVEL", 7);
    store.SetString("LAST_LOGIN", "12/24/2026 10:00:00");
  }
  // What a later, healthy start finds in the file.
  std::map<std::string, std::string> Reopened() const {
    // A new store object, so the values come from the file and not from the memory of the store
    // under test. Each value is compared as text, so the number 500 appears as "500".
    KeyValueStore store;
    EXPECT_TRUE(store.Open(File()));
    EXPECT_TRUE(store.MovedAside().empty());
    std::map<std::string, std::string> out;
    for (const auto& e : store.Entries()) out[e.key] = e.value;
    return out;
  }
  // Every file of the folder with its size and a hash of its bytes.
  std::map<std::string, std::string> Snapshot(const fs::path& dir) const {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
      // Subfolders are skipped, which lets the dump test keep its other cases in folders below
      // this one without changing this snapshot.
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // The hash is only good for comparing two snapshots within one run. Because file names are
      // the keys, a file that appears or vanishes, such as a journal, also makes the snapshots
      // differ.
      out[entry.path().filename().string()] =
          std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return out;
  }
  bool AnythingMovedAside() const {
    // A damaged store that is set aside has "corrupt" in its new name, so the name alone is enough
    // to find it.
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().find("corrupt") != std::string::npos) return true;
    return false;
  }
  const std::map<std::string, std::string> kProgress{
      {"COINS", "500"}, {"LAST_LOGIN", "12/24/2026 10:00:00"}, {"VIRTUALLEVEL", "7"}};
  fs::path dir_;
};

// Seen on a phone with a full disk: the store was moved aside and the next
// start, with space again, began from zero coins.
TEST_F(KeyValueStoreFaultTest, AFullDiskAtStartUpPlaysTheFileInMemoryAndKeepsIt) {
  // Both ways a write can fail are tried. The second round writes the same progress again, so both
  // start from equal values.
  for (int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    WriteProgress();
    {
      // Declared before the store, so it is destroyed after it: the store's open files call into
      // this object until they are closed.
      test::FaultyDisk disk;
      disk.FailWrites(code);
      LogCapture log;
      KeyValueStore store;
      // The result tells whether changes will be saved, not whether values could be read, so it is
      // false although the reads below succeed.
      EXPECT_FALSE(store.Open(File())) << code;
      EXPECT_EQ(store.CurrentMode(), KeyValueStore::Mode::Detached);
      EXPECT_EQ(store.GetInt("COINS"), 500) << "the game plays the file's values";
      EXPECT_EQ(store.GetInt("VIRTUALLEVEL"), 7);
      store.SetInt("COINS", 501);
      EXPECT_EQ(store.GetInt("COINS"), 501) << "and what it earns this run";
      EXPECT_EQ(log.CountContaining(File().string()), 1) << "one warning";
      EXPECT_EQ(log.CountContaining("saves nothing"), 1);
      // Without a refused write the test would prove nothing about a full disk.
      EXPECT_GT(disk.FailedWrites(), 0) << "the disk was asked to write";
    }
    EXPECT_FALSE(AnythingMovedAside());
    // The faulty disk went out of scope above, so this reads through the ordinary disk. The 501
    // earned in memory is gone and the file still says 500.
    EXPECT_EQ(Reopened(), kProgress) << "with space again, the progress is all there";
  }
}

// A damaged file whose readable values cannot be copied into a new one (the
// disk is full) stays where it is, to be tried again at the next start.
TEST_F(KeyValueStoreFaultTest, ADamagedStoreOnAFullDiskStaysWhereItIs) {
  std::ofstream(File()) << "this is not a database";
  {
    test::FaultyDisk disk;
    disk.FailWrites(SQLITE_FULL);
    LogCapture log;
    KeyValueStore store;
    EXPECT_FALSE(store.Open(File()));
    EXPECT_EQ(store.CurrentMode(), KeyValueStore::Mode::Detached);
    // Moving the file away before its replacement is written would leave the player with neither,
    // so the failed attempt must leave the path empty.
    EXPECT_TRUE(store.MovedAside().empty());
    EXPECT_EQ(log.CountContaining("left where it was"), 1);
    store.SetInt("COINS", 1);
    EXPECT_EQ(store.GetInt("COINS"), 1);
  }
  EXPECT_FALSE(AnythingMovedAside());
  std::ifstream in(File());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "this is not a database");
  // The same file on a working disk: now Open succeeds and the damaged file is set aside, which
  // shows that only the disk had held this back.
  KeyValueStore healed;
  EXPECT_TRUE(healed.Open(File()));
  EXPECT_FALSE(healed.MovedAside().empty()) << "with space, it is moved aside as usual";
}

TEST_F(KeyValueStoreFaultTest, ADiskFillingUpMidRunDetachesOnceAndKeepsEveryValue) {
  WriteProgress();
  // Put in place while healthy, because only files opened after this go through it. FailWrites can
  // then break a store that is already open.
  test::FaultyDisk disk;
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(File()));
    // The last write that reaches the file, which is why 510 is expected at the end.
    store.SetInt("COINS", 510);
    disk.FailWrites(SQLITE_FULL);
    LogCapture log;
    store.SetInt("COINS", 511);
    // One failed save is enough to detach the store; the later writes and the deletion go to
    // memory only.
    EXPECT_EQ(store.CurrentMode(), KeyValueStore::Mode::Detached);
    EXPECT_EQ(store.GetInt("COINS"), 511) << "a failed save loses nothing this run";
    store.SetInt("COINS", 512);
    store.DeleteKey("LAST_LOGIN");
    EXPECT_EQ(store.GetInt("COINS"), 512);
    EXPECT_FALSE(store.HasKey("LAST_LOGIN"));
    EXPECT_EQ(store.GetInt("VIRTUALLEVEL"), 7);
    EXPECT_EQ(log.CountContaining(File().string()), 1) << "one warning, not one per write";
  }
  // The faulty disk is still in use in this scope, so it must work again before Reopened opens the
  // file through it.
  disk.FailWrites(SQLITE_OK);
  auto expected = kProgress;
  // Only COINS differs from the starting progress: 511 and 512 were never saved, and LAST_LOGIN is
  // still there because its deletion was not saved either.
  expected["COINS"] = "510";
  EXPECT_EQ(Reopened(), expected) << "the file keeps the last value it saved";
  EXPECT_FALSE(AnythingMovedAside());
}

TEST_F(KeyValueStoreFaultTest, AFileThatMayNotBeWrittenIsReadAndKept) {
  WriteProgress();
  const auto before = Snapshot(dir_);
  {
    test::FaultyDisk disk;
    // Has to come before Open, since the refusal takes effect when a file is opened and leaves
    // files already open as they are.
    disk.DenyWriting();
    LogCapture log;
    KeyValueStore store;
    EXPECT_FALSE(store.Open(File()));
    EXPECT_EQ(store.GetInt("COINS"), 500);
    store.SetInt("COINS", 501);
    EXPECT_EQ(store.GetInt("COINS"), 501);
    EXPECT_EQ(log.CountContaining("cannot write the store"), 1);
  }
  // Compared after the store is closed, so a journal or index file left behind would show up too.
  EXPECT_EQ(Snapshot(dir_), before) << "not a byte changed, nothing moved";
}

// Another connection in the middle of a write holds the file's write lock.
TEST_F(KeyValueStoreFaultTest, ALockedStoreIsNeverMovedAndPlaysInMemory) {
  WriteProgress();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().string().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once and not at the first change. No row has the key
  // OTHER, so the update alters no value.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE prefs SET value = 9 WHERE key = 'OTHER';", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  {
    LogCapture log;
    KeyValueStore store;
    // A short wait for the lock keeps the test quick, as the other connection doesn't let go while
    // the store is in use.
    store.SetBusyTimeout(50ms);
    store.Open(File());
    EXPECT_EQ(store.GetInt("COINS"), 500) << "the values are read while another program writes";
    store.SetInt("COINS", 501);
    EXPECT_EQ(store.GetInt("COINS"), 501);
    store.SetInt("COINS", 502);
    // Checked only after two writes, so it doesn't matter whether the store detached while opening
    // or at the first write that met the lock.
    EXPECT_EQ(store.CurrentMode(), KeyValueStore::Mode::Detached);
    EXPECT_EQ(store.GetInt("COINS"), 502);
    EXPECT_EQ(log.CountContaining(File().string()), 1);
    EXPECT_EQ(log.CountContaining("locked"), 1);
  }
  // The lock must be given up before Reopened, whose Open expects to be able to write.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(AnythingMovedAside());
  EXPECT_EQ(Reopened(), kProgress);
}

// Seen with another program holding an exclusive lock: the store was moved
// aside. Here the lock is held by another process for real.
TEST_F(KeyValueStoreFaultTest, AnotherProgramsExclusiveLockNeverMovesTheStore) {
  WriteProgress();
  // Two pipes keep the processes in step: the child reports on the first that it has the lock,
  // then waits on the second until the parent is done.
  int locked[2], release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  // No SQLite connection is open at this point, because WriteProgress closed its own. SQLite
  // connections must not be carried across a fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    char byte = 0;
    // With a write-ahead journal, BEGIN EXCLUSIVE alone still lets others read. The exclusive
    // locking mode shuts readers out as well, so the store can't even load the values.
    const bool ok = sqlite3_open(File().string().c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db,
                                 "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                 " UPDATE prefs SET value = 9 WHERE key = 'OTHER';",
                                 nullptr, nullptr, nullptr) == SQLITE_OK;
    // A failure is reported too, so the parent's read returns and the test fails instead of
    // waiting.
    byte = ok ? 'y' : 'n';
    (void)!write(locked[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    // Skips destructors and exit handlers, which would otherwise run the test program's own
    // shutdown a second time in the child.
    _exit(0);  // dies holding the lock, its write never committed
  }
  char byte = 0;
  // Blocks until the child has answered, so the store is never opened before the lock is in place.
  ASSERT_EQ(read(locked[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y') << "the other process took the lock";
  {
    LogCapture log;
    KeyValueStore store;
    store.SetBusyTimeout(50ms);
    EXPECT_FALSE(store.Open(File()));
    EXPECT_EQ(store.CurrentMode(), KeyValueStore::Mode::Detached);
    EXPECT_EQ(log.CountContaining("locked by another program"), 1);
    EXPECT_TRUE(store.MovedAside().empty());
    // The file could not be read, so the run starts without the saved 500 and has only what it
    // sets itself.
    store.SetInt("COINS", 3);
    EXPECT_EQ(store.GetInt("COINS"), 3) << "the run goes on in memory";
  }
  EXPECT_FALSE(AnythingMovedAside());
  (void)!write(release[1], "x", 1);
  int status = 0;
  // The child's lock ends with its process, so reopening has to wait for it to be gone.
  waitpid(child, &status, 0);
  EXPECT_EQ(Reopened(), kProgress) << "once the lock is gone the progress is all there";
}

// A kill at any write of a batch leaves all of the batch or none of it.
TEST_F(KeyValueStoreFaultTest, AKillInsideABatchLeavesAllOfItOrNone) {
  // Each round stops one write later. With cut 3, writes 1 and 2 pass and 3 is refused, so COINS
  // is saved but the half-done batch is not. With cut 4 the batch is complete and only LEVELCOUNT
  // is lost.
  for (int cut = 1; cut <= 4; ++cut) {
    // Removes the folder itself as well, so Open has to create it again, and no value of the
    // previous round remains.
    fs::remove_all(dir_);
    {
      KeyValueStore store;
      ASSERT_TRUE(store.Open(File()));
      // Returning false refuses the write, as if the game had been killed just before it.
      store.SetWriteHook([cut](const KeyValueStore::WriteEvent& e) { return e.number < cut; });
      store.SetInt("COINS", 10);  // write 1
      {
        KeyValueStore::Batch step(store);
        store.SetInt("VIRTUALLEVEL", 5);  // write 2
        store.SetInt("BOSSFIGHT", 1);     // write 3
      }
      store.SetInt("LEVELCOUNT", 0);  // write 4
      // Holds in every round, because write 4 is refused even with the largest cut.
      EXPECT_EQ(store.CutOff(), true) << cut;
    }
    const auto file = Reopened();
    EXPECT_EQ(file.count("COINS"), cut > 1 ? 1u : 0u) << "cut at write " << cut;
    EXPECT_EQ(file.count("VIRTUALLEVEL"), file.count("BOSSFIGHT"))
        << "cut at write " << cut << ": both or neither";
    // The batch lands only when both its writes, 2 and 3, come before the cut, which leaves cut 4
    // alone.
    EXPECT_EQ(file.count("VIRTUALLEVEL"), cut > 3 ? 1u : 0u) << "cut at write " << cut;
    EXPECT_EQ(file.count("LEVELCOUNT"), 0u);
  }
}

TEST_F(KeyValueStoreFaultTest, AFailedBatchCommitKeepsTheBatchInMemoryAndNoneOfItOnDisk) {
  WriteProgress();
  test::FaultyDisk disk;
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(File()));
    LogCapture log;
    {
      KeyValueStore::Batch step(store);
      store.SetInt("VIRTUALLEVEL", 8);
      store.SetInt("BOSSFIGHT", 1);
      // Set after both writes, so they succeed and the failure hits the commit made when step goes
      // out of scope.
      disk.FailWrites(SQLITE_FULL);  // the commit is what writes the journal
    }
    EXPECT_EQ(store.CurrentMode(), KeyValueStore::Mode::Detached);
    EXPECT_EQ(log.CountContaining("saving a batch"), 1);
    // The failed commit undoes the batch in the file but not for the running game, unlike a batch
    // left by an exception.
    EXPECT_EQ(store.GetInt("VIRTUALLEVEL"), 8);
    EXPECT_EQ(store.GetInt("BOSSFIGHT"), 1);
  }
  disk.FailWrites(SQLITE_OK);
  EXPECT_EQ(Reopened(), kProgress) << "neither write reached the file";
}

TEST_F(KeyValueStoreFaultTest, AnExceptionLeavingABatchUndoesItsWrites) {
  WriteProgress();
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(File()));
    try {
      // Must live inside the try block: the exception destroys it on the way out, and that is when
      // its writes are undone, before the checks below run.
      KeyValueStore::Batch step(store);
      store.SetInt("VIRTUALLEVEL", 8);
      store.DeleteKey("LAST_LOGIN");
      EXPECT_EQ(store.GetInt("VIRTUALLEVEL"), 8) << "a batch reads its own writes";
      throw std::runtime_error("the step failed half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(store.GetInt("VIRTUALLEVEL"), 7);
    EXPECT_TRUE(store.HasKey("LAST_LOGIN"));
    // Undoing a batch is not a disk failure, so the store stays attached and the next write is
    // saved.
    EXPECT_EQ(store.CurrentMode(), KeyValueStore::Mode::File);
    store.SetInt("COINS", 501);
  }
  auto expected = kProgress;
  expected["COINS"] = "501";
  EXPECT_EQ(Reopened(), expected);
}

TEST_F(KeyValueStoreFaultTest, NestedBatchesCommitOnceAtTheOutermostEnd) {
  KeyValueStore store;
  ASSERT_TRUE(store.Open(File()));
  // A separate connection sees only committed rows, so it can tell what is in the file from what
  // the open batch still holds.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().string().c_str(), &other), SQLITE_OK);
  auto seen = [&] {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(other, "SELECT count(*) FROM prefs", -1, &s, nullptr);
    sqlite3_step(s);
    const int n = sqlite3_column_int(s, 0);
    // Ends the read after each count; a statement left open would keep showing the older state of
    // the file.
    sqlite3_finalize(s);
    return n;
  };
  std::vector<std::int64_t> batches;
  store.SetWriteHook([&](const KeyValueStore::WriteEvent& e) {
    // Notes the batch number of each write and returns true to let it through.
    batches.push_back(e.batch);
    return true;
  });
  {
    KeyValueStore::Batch outer(store);
    store.SetInt("A", 1);
    {
      KeyValueStore::Batch inner(store);
      store.SetInt("B", 2);
    }
    EXPECT_EQ(seen(), 0) << "the inner end commits nothing";
    EXPECT_TRUE(store.InBatch());
  }
  // Both rows appear together once the outer batch ends, including the one written in the inner
  // batch.
  EXPECT_EQ(seen(), 2);
  store.SetInt("C", 3);
  EXPECT_EQ(seen(), 3);
  // Fatal, because the lines below index three entries.
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0], batches[1]) << "one batch";
  EXPECT_GT(batches[0], 0);
  EXPECT_EQ(batches[2], 0) << "outside any batch";
  sqlite3_close(other);
}

// --dump-prefs reads with OpenForReading: it must not create, change or move
// any file, whatever state the store was left in.
TEST_F(KeyValueStoreFaultTest, ReadingForADumpChangesNoFile) {
  const fs::path killed = dir_ / "killed";
  fs::create_directories(killed);
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(File()));
    store.SetInt("COINS", 500);
    store.SetString("LAST_LOGIN", "12/24/2026 10:00:00");
    // Copied while open: the files a killed game leaves, the values in the journal.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      fs::path from = File();
      // Appends to the file name itself, giving prefs.db-wal; the / operator would look for a file
      // inside prefs.db.
      from += suffix;
      ASSERT_TRUE(fs::exists(from)) << suffix;
      // Must happen while the store is open, since a clean close moves the journal into the main
      // file and deletes both side files.
      fs::copy_file(from, killed / from.filename());
    }
  }
  const fs::path garbage = dir_ / "garbage";
  fs::create_directories(garbage);
  // Text instead of a database, which a normal Open would move aside but a read for a dump must
  // leave alone.
  std::ofstream(garbage / "prefs.db") << "not a database";

  struct Case {
    const char* what;
    fs::path dir;
    bool readable;
  } cases[] = {{"closed cleanly", dir_, true}, {"left by a kill", killed, true}, {"garbage", garbage, false}};
  for (const Case& c : cases) {
    const auto before = Snapshot(c.dir);
    LogCapture log;
    KeyValueStore store;
    EXPECT_EQ(store.OpenForReading(c.dir / "prefs.db"), c.readable) << c.what;
    if (c.readable) {
      EXPECT_EQ(store.GetInt("COINS"), 500) << c.what;
      EXPECT_EQ(store.GetString("LAST_LOGIN"), "12/24/2026 10:00:00") << c.what;
      // Reading values from a leftover journal counts as normal and gives no warning.
      EXPECT_EQ(log.Lines().size(), 0u) << c.what;
    } else {
      EXPECT_EQ(log.CountContaining("cannot read the store"), 1) << c.what;
    }
    store.SetInt("COINS", 1);  // stays in memory
    // Taken while the store is still open, so even a side file that would vanish on closing is
    // noticed.
    EXPECT_EQ(Snapshot(c.dir), before) << c.what;
  }
}

}  // namespace
}  // namespace engine
