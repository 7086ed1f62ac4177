#include "engine/services/KeyValueStore.h"

#include <sqlite3.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <exception>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Quoted.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)";

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

// Later rows win over earlier ones of the same key, as later writes would have.
constexpr const char* kRebuild =
    "BEGIN;"
    "CREATE TABLE prefs_rebuilt (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
    "INSERT OR REPLACE INTO prefs_rebuilt (key, kind, value) SELECT key, kind, value FROM prefs"
    " WHERE key IS NOT NULL AND kind IS NOT NULL AND value IS NOT NULL ORDER BY rowid;"
    "DROP TABLE prefs;"
    "ALTER TABLE prefs_rebuilt RENAME TO prefs;"
    "COMMIT;";

constexpr const char* kReadAll = "SELECT key, kind, value FROM prefs NOT INDEXED ORDER BY rowid";

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

void BindKey(sqlite3_stmt* stmt, int index, std::string_view key) {
  sqlite3_bind_text(stmt, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Shortest text of a float ("0.1") or, for a stored value no float holds, of the double.
template <class F>
std::string FloatText(F v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// A stored double as a float, if it is one: the file may hold any double
// (1e300), and converting one beyond the float range is undefined.
bool StoredFloat(double v, float& out) {
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
  out = static_cast<float>(v);
  return true;
}

bool IntFromDouble(double d, int& out) {
  if (!std::isfinite(d) || std::trunc(d) != d || d < INT_MIN || d > INT_MAX) return false;
  out = static_cast<int>(d);
  return true;
}

// A whole stored text read as an int only when it says exactly one ("12", "-3", "3.0").
bool IntFromText(std::string_view text, int& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  long long whole = 0;
  if (auto [end, ec] = std::from_chars(first, last, whole); ec == std::errc() && end == last) {
    if (whole < INT_MIN || whole > INT_MAX) return false;
    out = static_cast<int>(whole);
    return true;
  }
  double d = 0;
  auto [end, ec] = std::from_chars(first, last, d);
  return ec == std::errc() && end == last && IntFromDouble(d, out);
}

bool FloatFromText(std::string_view text, float& out) {
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(text.data(), last, out);
  return ec == std::errc() && end == last && std::isfinite(out);
}

// Column text that reads NULL (a looser table than ours) as empty.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// A file name as an SQLite URI (its '?', '#' and '%' would otherwise be read as URI syntax).
std::string Uri(const fs::path& file, const char* query) {
  std::string uri = "file:";
  for (char c : file.string()) {
    if (c == '?' || c == '#' || c == '%')
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else
      uri += c;
  }
  return uri + "?" + query;
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
  fs::path p = file;
  p += suffix;
  return p;
}

std::string Message(sqlite3* db, int rc) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

}  // namespace

// Reading rows out of a prefs table, whole or, from a damaged file, as many as still can be.
struct StoreRows {
  using Value = KeyValueStore::Value;
  using Values = KeyValueStore::Values;

  // The value in columns 1 (kind) and 2 (value); false for a row no store of
  // ours could hold (a NULL kind or value in a looser table).
  static bool Read(sqlite3_stmt* s, Value& v) {
    if (sqlite3_column_type(s, 1) == SQLITE_NULL) return false;
    v.kind = sqlite3_column_int(s, 1);
    switch (sqlite3_column_type(s, 2)) {
      case SQLITE_INTEGER:
        v.storage = Value::Storage::Integer;
        v.integer = sqlite3_column_int64(s, 2);
        return true;
      case SQLITE_FLOAT:
        v.storage = Value::Storage::Real;
        v.real = sqlite3_column_double(s, 2);
        return true;
      case SQLITE_TEXT:
        v.storage = Value::Storage::Text;
        v.text = ColumnText(s, 2);
        return true;
      case SQLITE_BLOB: {
        v.storage = Value::Storage::Blob;
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 2));
        v.text.assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        return true;
      }
      default:
        return false;
    }
  }

  // Steps `s` (key, kind, value) to its end or its first error, adding rows
  // to `out`; `overwrite` lets a later row of a key replace an earlier one.
  // Returns the last step's code: SQLITE_DONE when every row was read.
  static int Scan(sqlite3_stmt* s, Values& out, bool overwrite) {
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      if (sqlite3_column_type(s, 0) == SQLITE_NULL) continue;
      Value v;
      if (!Read(s, v)) continue;
      std::string key = ColumnText(s, 0);
      if (overwrite)
        out.insert_or_assign(std::move(key), std::move(v));
      else
        out.emplace(std::move(key), std::move(v));
    }
    return rc;
  }

  static int Scan(sqlite3* db, const char* sql, Values& out, bool overwrite) {
    Statement s;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    return rc != SQLITE_OK ? rc : Scan(s.stmt, out, overwrite);
  }

  // Every row of a damaged table that can still be read: in rowid order up
  // to the damage, backwards from the end down to it, then each key the key
  // index still lists, looked up one by one.
  static void Salvage(sqlite3* db, Values& out) {
    // A file shorter than its header says is refused as a whole unless the
    // schema is "writable"; reading it then gives the pages that are there.
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    if (Scan(db, kReadAll, out, true) == SQLITE_DONE) return;
    Scan(db, "SELECT key, kind, value FROM prefs NOT INDEXED ORDER BY rowid DESC", out, false);
    Statement keys, one;
    if (sqlite3_prepare_v2(db, "SELECT key FROM prefs INDEXED BY sqlite_autoindex_prefs_1 ORDER BY key", -1,
                           &keys.stmt, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs WHERE key = ?1", -1, &one.stmt, nullptr) !=
            SQLITE_OK)
      return;
    while (sqlite3_step(keys.stmt) == SQLITE_ROW) {
      const std::string key = ColumnText(keys.stmt, 0);
      if (out.count(key)) continue;
      sqlite3_reset(one.stmt);
      BindKey(one.stmt, 1, key);
      Scan(one.stmt, out, false);
    }
  }

  // Runs an integrity or quick check; `ok` tells whether it found nothing wrong.
  static int Check(sqlite3* db, const char* pragma, bool& ok) {
    ok = false;
    Statement s;
    int rc = sqlite3_prepare_v2(db, pragma, -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.stmt);
    if (rc != SQLITE_ROW) return rc;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    ok = text && std::string_view(text) == "ok";
    return SQLITE_OK;
  }

  static int Bind(sqlite3_stmt* s, std::string_view key, const Value& v) {
    BindKey(s, 1, key);
    sqlite3_bind_int(s, 2, v.kind);
    switch (v.storage) {
      case Value::Storage::Integer:
        return sqlite3_bind_int64(s, 3, v.integer);
      case Value::Storage::Real:
        return sqlite3_bind_double(s, 3, v.real);
      case Value::Storage::Text:
        return sqlite3_bind_text(s, 3, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      case Value::Storage::Blob:
        return sqlite3_bind_blob(s, 3, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
  }

  // The value as --dump-prefs and the write hook show it.
  static std::string Text(const Value& v) {
    switch (v.storage) {
      case Value::Storage::Integer:
        return std::to_string(v.integer);
      case Value::Storage::Real: {
        float f;
        return StoredFloat(v.real, f) && static_cast<double>(f) == v.real ? FloatText(f) : FloatText(v.real);
      }
      default:
        return v.text;
    }
  }

  static const char* Describe(const Value& v) {
    switch (v.storage) {
      case Value::Storage::Integer:
        return "a whole number";
      case Value::Storage::Real:
        return "a number";
      case Value::Storage::Text:
        return "a text";
      case Value::Storage::Blob:
        return "binary data";
    }
    return "a value";
  }
};

// ------------------------------------------------------------ opening

KeyValueStore::KeyValueStore() = default;
KeyValueStore::KeyValueStore(Runtime&) : KeyValueStore() {}
KeyValueStore::~KeyValueStore() { CloseFile(); }

void KeyValueStore::SetBusyTimeout(std::chrono::milliseconds timeout) {
  busyTimeout_ = timeout;
  if (db_) sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
}

void KeyValueStore::CloseFile() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  upsert_ = erase_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  transactionOpen_ = false;
}

KeyValueStore::Verdict KeyValueStore::Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_ERROR:  // our own statements fail so only on a table of another shape
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
      return Verdict::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Verdict::Locked;
    default:
      return Verdict::Unwritable;  // full, I/O, permission, read-only, cannot open, out of memory
  }
}

KeyValueStore::Attempt KeyValueStore::OpenFile(const fs::path& file) {
  Attempt a;
  sqlite3* db = nullptr;
  auto fail = [&](Verdict verdict, const std::string& what, int rc) {
    a.verdict = verdict;
    a.reason = what + ": " + Message(db, rc);
    if (verdict == Verdict::Damaged && db) StoreRows::Salvage(db, a.rows);
    sqlite3_close_v2(db);
    return a;
  };
  auto failed = [](int rc) { return rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW; };
  auto damaged = [&](const char* what) {
    a.verdict = Verdict::Damaged;
    a.reason = what;
    StoreRows::Salvage(db, a.rows);
    sqlite3_close_v2(db);
    return a;
  };

  int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return fail(Classify(rc), "opening", rc);
  sqlite3_busy_timeout(db, static_cast<int>(busyTimeout_.count()));
  // A file the process may not write opens read-only without a word.
  if (sqlite3_db_readonly(db, "main") == 1) return fail(Verdict::Unwritable, "opening", SQLITE_READONLY);

  // integrity_check reads every page, so a torn or foreign file fails here
  // rather than on some later read; unlike quick_check it also matches each
  // index against its table. A key index that lost rows reads those keys as
  // absent and fails every later write ("malformed"), so damage is repaired
  // where it can be, in order of how much each repair rewrites.
  bool intact = false;
  rc = StoreRows::Check(db, "PRAGMA integrity_check", intact);
  if (failed(rc) && Classify(rc) != Verdict::Damaged) return fail(Classify(rc), "checking", rc);
  if (!intact) {
    struct Repair {
      const char* sql;
      const char* done;
    };
    static constexpr Repair kRepairs[] = {
        {"REINDEX", "the store's index was damaged; rebuilt from its values"},
        {"VACUUM", "the store's file was damaged; rewritten whole, keeping its values"},
        {kRebuild, "the store's table was damaged; rebuilt with its values"},
    };
    for (const Repair& repair : kRepairs) {
      rc = sqlite3_exec(db, repair.sql, nullptr, nullptr, nullptr);
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      if (failed(rc) && Classify(rc) != Verdict::Damaged) return fail(Classify(rc), "repairing", rc);
      if (failed(rc)) continue;
      rc = StoreRows::Check(db, "PRAGMA integrity_check", intact);
      if (failed(rc) && Classify(rc) != Verdict::Damaged) return fail(Classify(rc), "checking", rc);
      if (intact) {
        Log::Warningf("{}: {}", file.string(), repair.done);
        break;
      }
    }
  }
  if (!intact) {
    // Damage no repair removed. The file is still used when SQLite's quick
    // check passes and every row reads: only a store that cannot be read is
    // moved aside.
    bool quick = false;
    rc = StoreRows::Check(db, "PRAGMA quick_check", quick);
    if (failed(rc) && Classify(rc) != Verdict::Damaged) return fail(Classify(rc), "checking", rc);
    Values probe;
    const int scan = StoreRows::Scan(db, kReadAll, probe, true);
    if (failed(rc)) return fail(Verdict::Damaged, "checking", rc);
    if (!quick) return damaged("its quick check fails and no repair helped");
    if (scan != SQLITE_DONE) return fail(Verdict::Damaged, "reading its table", scan);
    Log::Warningf(
        "{}: the store's file has damage that could not be repaired; it is used as it is, with all of "
        "its values",
        file.string());
  }

  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
  if (failed(rc)) return fail(Classify(rc), "setting up", rc);
  rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (failed(rc)) return fail(Classify(rc), "setting up", rc);
  {
    Statement probe;
    rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs LIMIT 0", -1, &probe.stmt, nullptr);
  }
  if (failed(rc)) return fail(Verdict::Damaged, "its prefs table has another shape", rc);
  // The right columns without the unique key (a hand-made or older table):
  // every write's upsert would fail, and nothing more would ever be saved.
  // Rebuild the table as ours, keeping every complete row.
  sqlite3_stmt* upsert = nullptr;
  if (sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr) != SQLITE_OK) {
    sqlite3_finalize(upsert);
    upsert = nullptr;
    rc = sqlite3_exec(db, kRebuild, nullptr, nullptr, nullptr);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (failed(rc)) return fail(Classify(rc), "rebuilding its table", rc);
    Log::Warningf("{}: the store's table had no unique key; rebuilt with its values", file.string());
    rc = sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr);
    if (failed(rc)) return fail(Classify(rc), "setting up", rc);
  }
  sqlite3_stmt* erase = nullptr;
  rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &erase, nullptr);
  if (failed(rc)) {
    sqlite3_finalize(upsert);
    return fail(Classify(rc), "setting up", rc);
  }
  rc = StoreRows::Scan(db, kReadAll, a.rows, true);
  if (failed(rc)) {
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    a.rows.clear();
    return fail(Classify(rc), "reading", rc);
  }
  db_ = db;
  upsert_ = upsert;
  erase_ = erase;
  return a;
}

bool KeyValueStore::ReadOnlyCopy(const fs::path& file, bool createNothing, bool allowImmutable, Values& out,
                                 std::string& reason) const {
  // A read-only connection still creates the journal's index file (-shm)
  // and an empty journal; readonly_shm uses an index that exists without
  // writing it, and immutable reads the file alone, which holds every value
  // when no journal lies beside it.
  std::error_code ec;
  const bool journal = fs::exists(WithSuffix(file, "-wal"), ec);
  const bool index = fs::exists(WithSuffix(file, "-shm"), ec);
  std::vector<const char*> queries;
  if (!createNothing)
    queries.push_back("mode=ro");
  else if (journal && index)
    queries.push_back("mode=ro&readonly_shm=1");
  if (allowImmutable) queries.push_back("immutable=1");
  out.clear();
  reason = "no way to read it without changing it";
  for (const char* query : queries) {
    const bool immutable = std::string_view(query) == "immutable=1";
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(Uri(file, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Values rows;
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, static_cast<int>(busyTimeout_.count()));
      rc = StoreRows::Scan(db, kReadAll, rows, true);
      if (rc != SQLITE_DONE) StoreRows::Salvage(db, rows);
    }
    reason = Message(db, rc);
    sqlite3_close_v2(db);
    if (rc == SQLITE_DONE) {
      out = std::move(rows);
      if (!immutable || !journal) return true;
      reason = "the latest values, in its journal, cannot be read without changing files";
      return false;
    }
    if (rows.size() > out.size()) out = std::move(rows);
  }
  return false;
}

bool KeyValueStore::MoveAside(const fs::path& file, fs::path& aside, std::string& reason) {
  std::error_code ec;
  for (int n = 1;; ++n) {
    aside = WithSuffix(file, (".corrupt-" + std::to_string(n)).c_str());
    if (!fs::exists(aside, ec) && !fs::exists(WithSuffix(aside, "-wal"), ec)) break;
  }
  fs::rename(file, aside, ec);
  if (ec) {
    reason = ec.message();
    return false;
  }
  // The journal belongs to the old file: beside a new one SQLite would replay
  // it into that. It goes with the old file, for whoever looks at it later.
  const fs::path journal = WithSuffix(file, "-wal");
  if (fs::exists(journal, ec)) {
    fs::rename(journal, WithSuffix(aside, "-wal"), ec);
    if (ec) fs::remove(journal, ec);
    if (ec) {
      reason = "its journal cannot be moved: " + ec.message();
      fs::rename(aside, file, ec);
      return false;
    }
  }
  fs::remove(WithSuffix(file, "-shm"), ec);
  return true;
}

bool KeyValueStore::Seed(const Values& rows) {
  if (rows.empty()) return true;
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  for (const auto& [key, value] : rows) {
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    StoreRows::Bind(upsert_, key, value);
    if (sqlite3_step(upsert_) != SQLITE_DONE) {
      sqlite3_reset(upsert_);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  sqlite3_reset(upsert_);
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

bool KeyValueStore::Open(const fs::path& file) {
  CloseFile();
  values_.clear();
  warnedKeys_.clear();
  undo_.clear();
  batchDepth_ = 0;
  movedAside_.clear();
  file_ = file;
  mode_ = Mode::Detached;
  const std::string name = file.string();
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

  Attempt a = OpenFile(file);
  if (a.verdict == Verdict::Usable) {
    values_ = std::move(a.rows);
    mode_ = Mode::File;
    return true;
  }
  auto played = [this](bool read) {
    return read || !values_.empty() ? fmt::format("its {} value(s) read", values_.size())
                                    : std::string("without its values, which cannot be read");
  };
  if (a.verdict == Verdict::Locked || a.verdict == Verdict::Unwritable) {
    std::string readReason;
    const bool read = ReadOnlyCopy(file, false, a.verdict == Verdict::Unwritable, values_, readReason);
    Log::Warningf(
        "{}: {} ({}); the game plays {} in memory this run and saves nothing, and the file is left as it "
        "is{}",
        name,
        a.verdict == Verdict::Locked ? "the store is locked by another program" : "cannot write the store",
        a.reason, played(read), read ? "" : " (" + readReason + ")");
    return false;
  }

  // Truly not a store: keep what can be read, move the file aside for a human.
  fs::path aside;
  std::string moveReason;
  if (!MoveAside(file, aside, moveReason)) {
    values_ = std::move(a.rows);
    Log::Warningf(
        "{}: not a readable store ({}) and it cannot be moved aside ({}); the game plays {} in memory "
        "this run and saves nothing",
        name, a.reason, moveReason, played(false));
    return false;
  }
  movedAside_ = aside;
  Attempt fresh = OpenFile(file);
  if (fresh.verdict == Verdict::Usable && Seed(a.rows)) {
    values_ = std::move(a.rows);
    mode_ = Mode::File;
    Log::Warningf(
        "{}: not a readable store ({}); moved aside to {} and started afresh with the {} value(s) that "
        "could still be read",
        name, a.reason, aside.string(), values_.size());
    return true;
  }
  // Without a new file holding the copied values, the old one is still the
  // best there is: it goes back, to be tried again at the next start.
  CloseFile();
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(WithSuffix(file, suffix), ec);
  fs::rename(aside, file, ec);
  if (!ec && fs::exists(WithSuffix(aside, "-wal"), ec))
    fs::rename(WithSuffix(aside, "-wal"), WithSuffix(file, "-wal"), ec);
  if (!ec) movedAside_.clear();
  values_ = std::move(a.rows);
  Log::Warningf(
      "{}: not a readable store ({}), and a new store cannot be started ({}); the file is left {}, and the "
      "game plays the {} value(s) that could still be read in memory this run",
      name, a.reason, fresh.verdict == Verdict::Usable ? "copying failed" : fresh.reason,
      movedAside_.empty() ? "where it was" : "moved aside to " + aside.string(), values_.size());
  return false;
}

bool KeyValueStore::OpenForReading(const fs::path& file) {
  CloseFile();
  values_.clear();
  warnedKeys_.clear();
  movedAside_.clear();
  file_ = file;
  mode_ = Mode::Detached;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    Log::Warningf("{}: no store file to read", file.string());
    return false;
  }
  std::string reason;
  if (ReadOnlyCopy(file, true, true, values_, reason)) return true;
  if (values_.empty()) {
    Log::Warningf("{}: cannot read the store ({})", file.string(), reason);
    return false;
  }
  Log::Warningf("{}: only part of the store could be read ({}); {} value(s) shown", file.string(), reason,
                values_.size());
  return true;
}

void KeyValueStore::Detach(const std::string& what, int rc) {
  const std::string message = Message(db_, rc);
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  CloseFile();
  mode_ = Mode::Detached;
  Log::Warningf(
      "{}: {} failed ({}); the game goes on with its values in memory and saves nothing more this run, and "
      "the file is kept as it was",
      Where(), what, message);
}

std::string KeyValueStore::Where() const { return file_.empty() ? std::string("store") : file_.string(); }

// ------------------------------------------------------------ reading

const KeyValueStore::Value* KeyValueStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void KeyValueStore::WarnMismatch(std::string_view key, const Value& v, const char* wanted) const {
  if (warnedKeys_.find(key) != warnedKeys_.end()) return;
  warnedKeys_.emplace(key);
  Log::Warningf(
      "{}: {} holds {} ({}), not {}; the game uses the default, and the stored value is kept until the "
      "game writes {} again",
      Where(), Quoted(key), Quoted(StoreRows::Text(v)), StoreRows::Describe(v), wanted, Quoted(key));
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  const Value* v = Find(key);
  if (!v) return defaultValue;
  int out = 0;
  bool exact = false;
  switch (v->storage) {
    case Value::Storage::Integer:
      exact = v->integer >= INT_MIN && v->integer <= INT_MAX;
      out = static_cast<int>(v->integer);
      break;
    case Value::Storage::Real:
      exact = IntFromDouble(v->real, out);
      break;
    case Value::Storage::Text:
      exact = IntFromText(v->text, out);
      break;
    case Value::Storage::Blob:
      break;
  }
  if (exact) return out;
  WarnMismatch(key, *v, "a 32-bit whole number");
  return defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = Find(key);
  if (!v) return defaultValue;
  float out = 0;
  bool exact = false;
  switch (v->storage) {
    case Value::Storage::Real:
      exact = StoredFloat(v->real, out);
      break;
    case Value::Storage::Integer:
      // Whole numbers up to 2^24 are floats exactly; larger ones only some.
      if (v->integer >= -(INT64_C(1) << 53) && v->integer <= (INT64_C(1) << 53)) {
        out = static_cast<float>(v->integer);
        exact = static_cast<double>(out) == static_cast<double>(v->integer);
      }
      break;
    case Value::Storage::Text:
      exact = FloatFromText(v->text, out);
      break;
    case Value::Storage::Blob:
      break;
  }
  if (exact) return out;
  WarnMismatch(key, *v, "a float");
  return defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = Find(key);
  if (!v) return std::string(defaultValue);
  if (v->storage != Value::Storage::Blob) return StoreRows::Text(*v);
  WarnMismatch(key, *v, "a text");
  return std::string(defaultValue);
}

bool KeyValueStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::vector<KeyValueStore::Entry> KeyValueStore::Entries() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, v] : values_)
    out.push_back({key, v.kind == 0 ? "int" : v.kind == 1 ? "float" : "string", StoreRows::Text(v)});
  return out;
}

// ------------------------------------------------------------ writing

bool KeyValueStore::Admit(std::string_view key, std::string_view valueText, bool deletion) {
  if (cutOff_) return false;
  ++writes_;
  if (!hook_) return true;
  WriteEvent e;
  e.number = writes_;
  e.key = key;
  e.value = valueText;
  e.deletion = deletion;
  e.batch = batchDepth_ > 0 ? batchNumber_ : 0;
  if (hook_(e)) return true;
  // What a kill here leaves: the committed writes, not the open batch.
  cutOff_ = true;
  if (batchDepth_ > 0) UndoBatch();
  Log::Warningf("{}: cut off by its write hook at write {}; later writes are dropped", Where(), writes_);
  return false;
}

void KeyValueStore::Remember(std::string_view key) {
  if (batchDepth_ == 0) return;
  Undo u;
  u.key = std::string(key);
  if (const Value* v = Find(key)) {
    u.existed = true;
    u.previous = *v;
  }
  undo_.push_back(std::move(u));
}

bool KeyValueStore::BeginTransaction() {
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Detach("starting a batch of writes", rc);
    return false;
  }
  transactionOpen_ = true;
  return true;
}

bool KeyValueStore::Persist(std::string_view key, const Value* value) {
  if (!db_) return false;
  if (batchDepth_ > 0 && !transactionOpen_ && !BeginTransaction()) return false;
  sqlite3_stmt* s = value ? upsert_ : erase_;
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (value)
    StoreRows::Bind(s, key, *value);
  else
    BindKey(s, 1, key);
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc == SQLITE_DONE) return true;
  Detach((value ? "writing " : "deleting ") + Quoted(key), rc);
  return false;
}

void KeyValueStore::Put(std::string_view key, Value value) {
  if (!Admit(key, hook_ ? StoreRows::Text(value) : std::string(), false)) return;
  Remember(key);
  auto it = values_.find(key);
  if (it == values_.end())
    it = values_.emplace(std::string(key), std::move(value)).first;
  else
    it->second = std::move(value);
  if (auto w = warnedKeys_.find(key); w != warnedKeys_.end()) warnedKeys_.erase(w);
  Persist(key, &it->second);
}

void KeyValueStore::Erase(std::string_view key) {
  if (!Admit(key, "", true)) return;
  Remember(key);
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  if (auto w = warnedKeys_.find(key); w != warnedKeys_.end()) warnedKeys_.erase(w);
  Persist(key, nullptr);
}

void KeyValueStore::SetInt(std::string_view key, int value) {
  Value v;
  v.storage = Value::Storage::Integer;
  v.kind = 0;
  v.integer = value;
  Put(key, std::move(v));
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
  Value v;
  v.storage = Value::Storage::Real;
  v.kind = 1;
  v.real = value;
  Put(key, std::move(v));
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Value v;
  v.storage = Value::Storage::Text;
  v.kind = 2;
  v.text = std::string(value);
  Put(key, std::move(v));
}

void KeyValueStore::DeleteKey(std::string_view key) { Erase(key); }

void KeyValueStore::DeleteAll() {
  if (!Admit("", "", true)) return;
  for (const auto& entry : values_) Remember(entry.first);
  values_.clear();
  warnedKeys_.clear();
  if (!db_ || (batchDepth_ > 0 && !transactionOpen_ && !BeginTransaction())) return;
  const int rc = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Detach("deleting every value", rc);
}

// ------------------------------------------------------------ batches

KeyValueStore::Batch::Batch(KeyValueStore& store) : store_(store), exceptions_(std::uncaught_exceptions()) {
  store_.BeginBatch();
}

KeyValueStore::Batch::~Batch() { store_.EndBatch(std::uncaught_exceptions() <= exceptions_); }

void KeyValueStore::BeginBatch() {
  if (batchDepth_++ > 0) return;
  ++batchNumber_;
  batchCancelled_ = false;
  undo_.clear();
}

void KeyValueStore::EndBatch(bool keep) {
  if (!keep) batchCancelled_ = true;
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  if (batchCancelled_ && !cutOff_) {
    UndoBatch();
    return;
  }
  undo_.clear();
  if (!transactionOpen_ || !db_) return;
  transactionOpen_ = false;
  const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Detach("saving a batch of writes", rc);
}

void KeyValueStore::UndoBatch() {
  if (transactionOpen_ && db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  transactionOpen_ = false;
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    if (it->existed)
      values_.insert_or_assign(it->key, std::move(it->previous));
    else if (auto found = values_.find(it->key); found != values_.end())
      values_.erase(found);
  }
  undo_.clear();
}

}  // namespace engine
