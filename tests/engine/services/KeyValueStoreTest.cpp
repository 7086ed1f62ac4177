/*
 * Checks a key-value store of ints, floats and strings that keeps its data in a SQLite file, or in
 * memory when no file is open. Several tests write through one store and then open a second on the
 * same path, which proves that the data reached the disk. Others first prepare a bad file, as
 * plain text, through the raw SQLite API or by patching bytes, and check whether Open repairs it
 * in place or moves it aside. Where log messages are counted, the LogCapture starts after the
 * preparation, so the counts leave out what that step logged.
 */
#include "engine/services/KeyValueStore.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/Prefs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class KeyValueStoreTest : public ::testing::Test {
 protected:
  // The folder carries the running test's name, so tests of this fixture don't share files. It is
  // removed before the test as well as after, because a run that was killed never reaches TearDown
  // and would leave an old database for the next one to open.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("sawdash-kv-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // SetUp doesn't create "sub", so a test that calls Open straight away also requires the store to
  // create missing folders. Tests that write the file themselves must call create_directories
  // first.
  fs::path File() const { return dir_ / "sub" / "prefs.db"; }
  fs::path dir_;
};

TEST_F(KeyValueStoreTest, ValuesSurviveReopeningTheFile) {
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(File()));
    store.SetInt("COINS", 1250);
    store.SetFloat("SPEED", 2.75f);
    store.SetString("LASTTIME", "2026-12-23 04:00:00");
  }
  // The first store has gone out of scope by now, so these values can only come from the file.
  KeyValueStore again;
  ASSERT_TRUE(again.Open(File()));
  EXPECT_EQ(again.GetInt("COINS"), 1250);
  EXPECT_FLOAT_EQ(again.GetFloat("SPEED"), 2.75f);
  EXPECT_EQ(again.GetString("LASTTIME"), "2026-12-23 04:00:00");
  EXPECT_TRUE(again.MovedAside().empty());
}

TEST_F(KeyValueStoreTest, AbsentKeysReadAsTheDefault) {
  KeyValueStore store;
  // Open is not called here, so this also covers a store that lives in memory alone.
  store.SetInt("LEVEL", 3);
  EXPECT_EQ(store.GetInt("MISSING", 7), 7);
  EXPECT_FLOAT_EQ(store.GetFloat("MISSING", 0.5f), 0.5f);
  EXPECT_EQ(store.GetString("MISSING", "none"), "none");
  EXPECT_TRUE(store.HasKey("LEVEL"));
  EXPECT_FALSE(store.HasKey("MISSING"));
}

// A value of another type than the one read (a hand-edited file, another
// build) converts when the conversion is exact, and otherwise reads as the
// default with one warning that names the key and the value; the value stays
// stored until the key is written.
TEST_F(KeyValueStoreTest, OtherTypesConvertWhenExactAndOtherwiseWarnOnceKeepingTheValue) {
  // One row of the conversion table. Results are compared as text so that int, float and string
  // reads fit one table; std::to_string prints a float with six decimals, hence "3.000000" for 3.
  // The defaults (-1 or "none") differ from the convertible values, so a fallback can't pass for a
  // conversion.
  struct Case {
    const char* what;
    std::function<void(KeyValueStore&)> store;
    std::function<std::string(KeyValueStore&)> read;
    std::string expected;
    bool warns;
  } cases[] = {
      {"whole text as int", [](auto& s) { s.SetString("K", "12"); },
       [](auto& s) { return std::to_string(s.GetInt("K", -1)); }, "12", false},
      {"negative text as int", [](auto& s) { s.SetString("K", "-7"); },
       [](auto& s) { return std::to_string(s.GetInt("K", -1)); }, "-7", false},
      {"3.0 text as int", [](auto& s) { s.SetString("K", "3.0"); },
       [](auto& s) { return std::to_string(s.GetInt("K", -1)); }, "3", false},
      {"3.0 float as int", [](auto& s) { s.SetFloat("K", 3.0f); },
       [](auto& s) { return std::to_string(s.GetInt("K", -1)); }, "3", false},
      {"2.5 float as int", [](auto& s) { s.SetFloat("K", 2.5f); },
       [](auto& s) { return std::to_string(s.GetInt("K", -1)); }, "-1", true},
      {"word as int", [](auto& s) { s.SetString("K", "abc"); },
       [](auto& s) { return std::to_string(s.GetInt("K", -1)); }, "-1", true},
      {"text beyond 32 bits as int", [](auto& s) { s.SetString("K", "99999999999"); },
       [](auto& s) { return std::to_string(s.GetInt("K", -1)); }, "-1", true},
      {"int as float", [](auto& s) { s.SetInt("K", 3); },
       [](auto& s) { return std::to_string(s.GetFloat("K", -1)); }, "3.000000", false},
      {"0.5 text as float", [](auto& s) { s.SetString("K", "0.5"); },
       [](auto& s) { return std::to_string(s.GetFloat("K", -1)); }, "0.500000", false},
      {"word as float", [](auto& s) { s.SetString("K", "fast"); },
       [](auto& s) { return std::to_string(s.GetFloat("K", -1)); }, "-1.000000", true},
      {"int as text", [](auto& s) { s.SetInt("K", 12); }, [](auto& s) { return s.GetString("K", "none"); },
       "12", false},
      {"float as text", [](auto& s) { s.SetFloat("K", 1.5f); },
       [](auto& s) { return s.GetString("K", "none"); }, "1.5", false},
  };
  for (const Case& c : cases) {
    // A new store for each row, since whether a key has already warned is remembered between
    // reads.
    KeyValueStore store;
    c.store(store);
    const auto before = store.Entries();
    LogCapture log;
    EXPECT_EQ(c.read(store), c.expected) << c.what;
    // The second read must give the same result without a second warning; the count below covers
    // both reads.
    EXPECT_EQ(c.read(store), c.expected) << c.what << " (read again)";
    EXPECT_EQ(log.CountContaining("\"K\""), c.warns ? 1 : 0) << c.what << ": one warning, naming the key";
    ASSERT_EQ(store.Entries().size(), 1u);
    EXPECT_EQ(store.Entries()[0].value, before[0].value) << c.what << ": the stored value is kept";
  }
  // The value is replaced when the game writes the key, and a later bad value warns again.
  KeyValueStore store;
  store.SetString("COINS", "abc");
  LogCapture log;
  EXPECT_EQ(store.GetInt("COINS", 5), 5);
  EXPECT_EQ(log.CountContaining("\"abc\""), 1) << "the warning quotes the value";
  // A write ends the silence for this key. "abc" warns once, 6 reads cleanly, and "def" warns
  // again, which makes the two messages counted at the end.
  store.SetInt("COINS", 6);
  EXPECT_EQ(store.GetInt("COINS"), 6);
  store.SetString("COINS", "def");
  EXPECT_EQ(store.GetInt("COINS", 5), 5);
  EXPECT_EQ(log.CountContaining("\"COINS\""), 2);
}

TEST_F(KeyValueStoreTest, AWarningQuotesAtMost64CharactersOfAStoredValue) {
  KeyValueStore store;
  // 1 << 20 is 1048576 sevens, and the "x" makes 1048577 bytes, the size the warning must report.
  store.SetString("VIRTUALLEVEL", std::string(1 << 20, '7') + "x");  // a megabyte, and not a number
  LogCapture log;
  EXPECT_EQ(store.GetInt("VIRTUALLEVEL", 0), 0);
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string& line = log.Lines()[0].text;
  EXPECT_NE(line.find('"' + std::string(64, '7') + "\"… (1048577 bytes)"), std::string::npos) << line;
  // A run of 65 sevens would mean that the cut came too late or that the value was also printed
  // elsewhere in the line.
  EXPECT_EQ(line.find(std::string(65, '7')), std::string::npos);
  EXPECT_LT(line.size(), 400u);
}

TEST_F(KeyValueStoreTest, OverwriteChangesTypeAndDeleteRemoves) {
  KeyValueStore store;
  store.SetInt("K", 1);
  store.SetFloat("K", 1.5f);
  // Had the key kept its first value, this would read 1. The stored 1.5 has no exact int, so the
  // default -9 comes back.
  EXPECT_EQ(store.GetInt("K", -9), -9);
  EXPECT_FLOAT_EQ(store.GetFloat("K"), 1.5f);
  store.SetInt("OTHER", 2);
  store.DeleteKey("K");
  EXPECT_FALSE(store.HasKey("K"));
  EXPECT_TRUE(store.HasKey("OTHER"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("OTHER"));
}

TEST_F(KeyValueStoreTest, KeysAndTextsAreDataNeverSql) {
  KeyValueStore store;
  // Pasted into a statement, the quote would end the text literal and the rest would run as a
  // command on the prefs table. The value must come back unchanged, and later writes must still
  // work.
  const std::string hostile = "x'); DROP TABLE prefs; --";
  store.SetString(hostile, hostile);
  store.SetInt("SAFE", 5);
  EXPECT_EQ(store.GetString(hostile), hostile);
  EXPECT_EQ(store.GetInt("SAFE"), 5);
  // The length is passed because a string built from the bare literal would end at the NUL and
  // hold just "a".
  const std::string withNul("a\0b", 3);
  store.SetString("NUL", withNul);
  EXPECT_EQ(store.GetString("NUL"), withNul);
}

TEST_F(KeyValueStoreTest, GarbageFileIsMovedAsideWithOneWarning) {
  fs::create_directories(File().parent_path());
  // The stream is a temporary, so the text is flushed and the file closed at the end of this
  // statement, before Open looks at it.
  std::ofstream(File()) << "this is not a database, it is a note left by someone";
  LogCapture log;
  KeyValueStore store;
  ASSERT_TRUE(store.Open(File()));
  EXPECT_EQ(log.CountContaining("moved aside"), 1);
  EXPECT_EQ(log.CountContaining(File().string()), 1);
  ASSERT_FALSE(store.MovedAside().empty());
  EXPECT_TRUE(fs::exists(store.MovedAside()));
  store.SetInt("COINS", 3);
  // The first store is still open here, so the write must be visible to a second connection
  // without waiting for a close.
  KeyValueStore again;
  ASSERT_TRUE(again.Open(File()));
  EXPECT_EQ(again.GetInt("COINS"), 3);
}

TEST_F(KeyValueStoreTest, TruncatedDatabaseIsMovedAside) {
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(File()));
    // 500 values of 200 bytes take at least 100000 bytes, so the table covers many pages and half
    // the file still holds a good number of rows.
    for (int i = 0; i < 500; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
  }
  // Cut the file in half (and drop the journal), as a torn copy would.
  const auto size = fs::file_size(File());
  // SQLite page sizes are powers of two from 512 up, so the extra 7 bytes make the cut fall inside
  // a page, not on a boundary.
  fs::resize_file(File(), size / 2 + 7);
  // A leftover write-ahead log could supply the pages that were just cut off. Using += appends to
  // the file name, giving "prefs.db-wal", where / would name a child path.
  fs::remove(fs::path(File()) += "-wal");
  KeyValueStore store;
  LogCapture log;
  ASSERT_TRUE(store.Open(File()));
  EXPECT_EQ(log.CountContaining("moved aside"), 1);
  store.SetInt("K", 1);
  EXPECT_EQ(store.GetInt("K"), 1);
  // Every row on the pages that are left was copied into the new store first.
  EXPECT_EQ(store.GetString("key0"), std::string(200, 'v'));
  const size_t kept = store.Entries().size();
  EXPECT_GT(kept, 200u);
  // With nothing lost there would be 501 entries, the 500 keys plus the new "K", so a smaller
  // count shows that the cut did cost rows.
  EXPECT_LT(kept, 501u);
  KeyValueStore again;
  ASSERT_TRUE(again.Open(File()));
  EXPECT_EQ(again.Entries().size(), kept) << "the copied rows are in the new file";
}

TEST_F(KeyValueStoreTest, ForeignSchemaIsMovedAside) {
  fs::create_directories(File().parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().string().c_str(), &db), SQLITE_OK);
  // The table has the expected name but not the key, kind and value columns, so its rows can't be
  // read as preferences.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  LogCapture log;
  KeyValueStore store;
  ASSERT_TRUE(store.Open(File()));
  EXPECT_EQ(log.CountContaining("moved aside"), 1);
  store.SetInt("COINS", 11);
  EXPECT_EQ(store.GetInt("COINS"), 11);
}

// A prefs table of the right columns but a looser definition (edited by
// hand, or by another build) opens keeping the player's values. Without its
// unique key every later write used to fail; its odd rows (a NULL key, a
// double no float holds) must not crash the readers.
TEST_F(KeyValueStoreTest, LooseTableIsRebuiltKeepingItsValues) {
  fs::create_directories(File().parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().string().c_str(), &db), SQLITE_OK);
  // The columns have no types or constraints, so SQLite accepts the NULL key, the NULL text and
  // the repeated LEVEL. Kind 0 marks an int, 1 a float and 2 a string. Of these six rows three
  // entries must remain: COINS, HUGE and one LEVEL.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE prefs (key, kind, value);"
                         "INSERT INTO prefs VALUES (NULL, 0, 5), ('HUGE', 1, 1e300), ('COINS', 0, 40),"
                         " ('NOTEXT', 2, NULL), ('LEVEL', 0, 2), ('LEVEL', 0, 3);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    LogCapture log;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(File()));
    EXPECT_EQ(log.CountContaining("rebuilt"), 1);
    // Repairing the table must happen in the same file; an empty path shows that nothing was moved
    // aside.
    EXPECT_TRUE(store.MovedAside().empty());
    EXPECT_EQ(store.GetInt("COINS"), 40) << "the player's coins stay";
    EXPECT_EQ(store.GetInt("LEVEL"), 3) << "the later row of a key wins";
    EXPECT_EQ(store.GetFloat("HUGE", 1.5f), 1.5f) << "a double beyond the float range reads as the default";
    EXPECT_FALSE(store.HasKey("NOTEXT"));
    const auto entries = store.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].key, "HUGE");
    // The listing shows the stored double, although GetFloat can't return it.
    EXPECT_EQ(entries[1].value, "1e+300");
    store.SetInt("COINS", 41);
    EXPECT_EQ(log.CountContaining("cannot write"), 0);
  }
  KeyValueStore again;
  ASSERT_TRUE(again.Open(File()));
  EXPECT_EQ(again.GetInt("COINS"), 41) << "writes reach the file";
}

// Found by the store fuzz target: a key index that lost a row (its page
// otherwise sound, so a quick check passes) hid that key from every read and
// made every write fail as "malformed". The index is rebuilt from the rows.
TEST_F(KeyValueStoreTest, DamagedKeyIndexIsRebuiltKeepingTheValues) {
  fs::create_directories(File().parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().string().c_str(), &db), SQLITE_OK);
  // This is a well-formed table, so the only damage is the one made below. A text primary key
  // makes SQLite keep a separate index, which it names sqlite_autoindex_prefs_1.
  ASSERT_EQ(sqlite3_exec(
                db,
                "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
                "INSERT INTO prefs VALUES ('COINS', 0, 1250), ('COINMULT', 1, 1.5), ('LASTTIME', 2, 'x');",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1'", -1,
                         &q, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  const int root = sqlite3_column_int(q, 0);
  // sqlite3_close refuses while a statement is unfinalized, and the connection would then stay
  // open while the file is edited.
  sqlite3_finalize(q);
  sqlite3_close(db);
  // The index's leaf page forgets its last cell (the largest key,
  // LASTTIME), whose bytes are then counted as fragments, as they would be.
  std::string bytes;
  {
    std::ifstream in(File(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // SQLite stores these numbers high byte first. The casts to uint8_t keep bytes above 127 from
  // turning negative before they are combined.
  auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]));
  };
  const size_t pageSize = u16(16);
  // Pages are numbered from 1, so page 3 of a file with 4096-byte pages starts at byte 8192.
  const size_t page = static_cast<size_t>(root - 1) * pageSize;
  ASSERT_EQ(static_cast<uint8_t>(bytes[page]), 0x0a) << "an index leaf";
  const size_t cells = u16(page + 3);
  ASSERT_EQ(cells, 3u);
  // An index leaf has an 8-byte header followed by two-byte cell offsets in key order. With three
  // cells the last offset is at page + 12 and belongs to the largest key.
  const size_t dropped = u16(page + 8 + 2 * (cells - 1));
  // The dropped cell ends where the next higher one starts, or at the page's end. With cells at
  // 4074, 4087 and 4061 and the last one dropped, next becomes 4074 and 13 bytes are freed.
  size_t next = pageSize;
  for (size_t i = 0; i + 1 < cells; ++i)
    if (const size_t at = u16(page + 8 + 2 * i); at > dropped) next = std::min(next, at);
  // The count is two bytes at offsets 3 and 4, and a count of 3 fits in the low one. Offset 7
  // holds the number of fragmented free bytes; adding the freed ones there keeps the page's space
  // accounting consistent.
  bytes[page + 4] = static_cast<char>(cells - 1);
  bytes[page + 7] = static_cast<char>(next - dropped);
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;

  {
    LogCapture log;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(File()));
    EXPECT_EQ(log.CountContaining("index was damaged"), 1);
    EXPECT_TRUE(store.MovedAside().empty());
    // LASTTIME is the key whose index entry was removed, so finding it shows that the index was
    // filled again from the table.
    EXPECT_EQ(store.GetString("LASTTIME"), "x");
    EXPECT_EQ(store.Entries().size(), 3u);
    store.SetInt("COINS", 1300);
    EXPECT_EQ(log.CountContaining("failed"), 0);
  }
  KeyValueStore again;
  ASSERT_TRUE(again.Open(File()));
  EXPECT_EQ(again.GetInt("COINS"), 1300);
}

TEST_F(KeyValueStoreTest, UnopenablePathKeepsValuesInMemory) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  LogCapture log;
  KeyValueStore store;
  EXPECT_FALSE(store.Open(dir_ / "file" / "prefs.db"));  // a file stands where the folder should be
  EXPECT_GE(log.CountContaining("in memory"), 1);
  // A failed Open must leave the store usable, with reads and writes served from memory.
  store.SetInt("COINS", 9);
  EXPECT_EQ(store.GetInt("COINS"), 9);
}

TEST_F(KeyValueStoreTest, EntriesAreSortedAndTyped) {
  KeyValueStore store;
  store.SetString("b", "text");
  store.SetFloat("c", 0.25f);
  store.SetInt("a", -4);
  // Keys were written as b, c, a, so the order a, b, c must come from Entries.
  auto entries = store.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "a");
  EXPECT_EQ(entries[0].type, "int");
  EXPECT_EQ(entries[0].value, "-4");
  EXPECT_EQ(entries[1].type, "string");
  EXPECT_EQ(entries[2].type, "float");
  EXPECT_EQ(entries[2].value, "0.25");
}

TEST_F(KeyValueStoreTest, PrefsReachTheCurrentRuntimesStore) {
  Runtime rt;
  Prefs::SetInt("VIRTUALLEVEL", 4);
  EXPECT_EQ(rt.System<KeyValueStore>().GetInt("VIRTUALLEVEL"), 4);
  EXPECT_EQ(Prefs::GetInt("VIRTUALLEVEL"), 4);
  // The first runtime is still alive, so Prefs must follow the one created last. Its store has no
  // VIRTUALLEVEL, though the older one still holds 4.
  Runtime fresh;  // a new runtime starts with an empty in-memory store
  EXPECT_FALSE(Prefs::HasKey("VIRTUALLEVEL"));
}

}  // namespace
}  // namespace engine
