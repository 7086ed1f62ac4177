#include "engine/services/KeyValueStore.h"

#include <sqlite3.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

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

// Column text that reads NULL (a looser table than ours) as empty.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

}  // namespace

KeyValueStore::KeyValueStore() { OpenDatabase(":memory:"); }
KeyValueStore::KeyValueStore(Runtime&) : KeyValueStore() {}
KeyValueStore::~KeyValueStore() { CloseDatabase(); }

void KeyValueStore::CloseDatabase() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool KeyValueStore::OpenDatabase(const std::string& name) {
  CloseDatabase();
  if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    CloseDatabase();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  // integrity_check reads every page, so a torn or foreign file fails here
  // rather than on some later read; unlike quick_check it also matches each
  // index against its table. A key index that lost rows reads those keys as
  // absent and fails every later write ("malformed"): it is rebuilt from the
  // table's rows, which keeps the player's values.
  auto intact = [this] {
    Statement check;
    return sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check.stmt, nullptr) == SQLITE_OK &&
           sqlite3_step(check.stmt) == SQLITE_ROW && sqlite3_column_text(check.stmt, 0) &&
           std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0))) == "ok";
  };
  if (!intact()) {
    if (sqlite3_exec(db_, "REINDEX", nullptr, nullptr, nullptr) != SQLITE_OK || !intact()) {
      CloseDatabase();
      return false;
    }
    Log::Warningf("{}: the store's index was damaged; rebuilt from its values", name);
  }
  if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    CloseDatabase();
    return false;
  }
  // A table of the right name but another shape is as good as corrupt.
  Statement probe;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs LIMIT 0", -1, &probe.stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(probe.stmt);
    probe.stmt = nullptr;
    CloseDatabase();
    return false;
  }
  // The right columns without the unique key (a hand-made or older table):
  // every write's upsert would fail, and nothing more would ever be saved.
  // Rebuild the table as ours, keeping every complete row.
  Statement upsert;
  if (sqlite3_prepare_v2(db_, kUpsert, -1, &upsert.stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(upsert.stmt);
    upsert.stmt = nullptr;
    if (sqlite3_exec(db_, kRebuild, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      CloseDatabase();
      return false;
    }
    Log::Warningf("{}: the store's table had no unique key; rebuilt with its values", name);
  }
  return true;
}

bool KeyValueStore::Open(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  movedAside_.clear();
  if (OpenDatabase(file.string())) {
    file_ = file;
    return true;
  }
  // Move the unreadable file (and its journal) aside, keeping it for a human.
  std::filesystem::path aside;
  for (int n = 1;; ++n) {
    aside = file;
    aside += ".corrupt-" + std::to_string(n);
    if (!std::filesystem::exists(aside, ec)) break;
  }
  std::filesystem::rename(file, aside, ec);
  if (!ec) {
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::path side = file;
      side += suffix;
      std::error_code ignored;
      std::filesystem::remove(side, ignored);
    }
  }
  if (!ec && OpenDatabase(file.string())) {
    Log::Warningf("{}: not a readable store; moved aside to {} and started afresh", file.string(), aside.string());
    file_ = file;
    movedAside_ = aside;
    return true;
  }
  Log::Warningf("{}: cannot open the store ({}); values are kept in memory only", file.string(),
                ec ? ec.message() : std::string("open failed"));
  OpenDatabase(":memory:");
  file_.clear();
  return false;
}

sqlite3_stmt* KeyValueStore::Prepare(const char* sql) const {
  sqlite3_stmt* stmt = nullptr;
  if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  Statement s{Prepare("SELECT value FROM prefs WHERE key = ?1 AND kind = 0")};
  if (!s.stmt) return defaultValue;
  BindKey(s.stmt, 1, key);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return defaultValue;
  return sqlite3_column_int(s.stmt, 0);
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  Statement s{Prepare("SELECT value FROM prefs WHERE key = ?1 AND kind = 1")};
  if (!s.stmt) return defaultValue;
  BindKey(s.stmt, 1, key);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return defaultValue;
  float v;
  return StoredFloat(sqlite3_column_double(s.stmt, 0), v) ? v : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  Statement s{Prepare("SELECT value FROM prefs WHERE key = ?1 AND kind = 2")};
  if (!s.stmt) return std::string(defaultValue);
  BindKey(s.stmt, 1, key);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::string(defaultValue);
  return ColumnText(s.stmt, 0);
}

void KeyValueStore::Write(std::string_view key, Kind kind, const void* value) {
  Statement s{Prepare(kUpsert)};
  if (!s.stmt) {
    Log::Warningf("{}: cannot write {}", file_.empty() ? std::string("store") : file_.string(), key);
    return;
  }
  BindKey(s.stmt, 1, key);
  sqlite3_bind_int(s.stmt, 2, static_cast<int>(kind));
  switch (kind) {
    case Kind::Int: sqlite3_bind_int(s.stmt, 3, *static_cast<const int*>(value)); break;
    case Kind::Float: sqlite3_bind_double(s.stmt, 3, *static_cast<const float*>(value)); break;
    case Kind::Text: {
      auto text = *static_cast<const std::string_view*>(value);
      sqlite3_bind_text(s.stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    }
  }
  if (sqlite3_step(s.stmt) != SQLITE_DONE)
    Log::Warningf("{}: writing {} failed: {}", file_.empty() ? std::string("store") : file_.string(), key,
                  sqlite3_errmsg(db_));
}

void KeyValueStore::SetInt(std::string_view key, int value) { Write(key, Kind::Int, &value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Write(key, Kind::Float, &value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { Write(key, Kind::Text, &value); }

bool KeyValueStore::HasKey(std::string_view key) const {
  Statement s{Prepare("SELECT 1 FROM prefs WHERE key = ?1")};
  if (!s.stmt) return false;
  BindKey(s.stmt, 1, key);
  return sqlite3_step(s.stmt) == SQLITE_ROW;
}

void KeyValueStore::DeleteKey(std::string_view key) {
  Statement s{Prepare("DELETE FROM prefs WHERE key = ?1")};
  if (!s.stmt) return;
  BindKey(s.stmt, 1, key);
  sqlite3_step(s.stmt);
}

void KeyValueStore::DeleteAll() {
  if (db_) sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
}

std::vector<KeyValueStore::Entry> KeyValueStore::Entries() const {
  std::vector<Entry> out;
  Statement s{Prepare("SELECT key, kind, value FROM prefs ORDER BY key")};
  if (!s.stmt) return out;
  while (sqlite3_step(s.stmt) == SQLITE_ROW) {
    Entry e;
    e.key = ColumnText(s.stmt, 0);  // our table forbids NULL keys; a looser one may not
    switch (sqlite3_column_int(s.stmt, 1)) {
      case 0: e.type = "int"; e.value = std::to_string(sqlite3_column_int(s.stmt, 2)); break;
      case 1: {
        e.type = "float";
        const double d = sqlite3_column_double(s.stmt, 2);
        float f;
        e.value = StoredFloat(d, f) ? FloatText(f) : FloatText(d);
        break;
      }
      default: {
        e.type = "string";
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 2));
        e.value = text ? text : "";
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace engine
