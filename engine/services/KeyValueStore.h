#pragma once
// KeyValueStore: the persistent typed key-value store (ints, floats, texts)
// on an SQLite file.
//
// Reads are served from the values loaded at Open() and kept current by every
// write, so a read never waits and never fails. Every write is committed to
// the file at once (WAL journal, synchronous=FULL), unless it is made inside
// a batch: the writes of a batch are committed together when the outermost
// batch ends, so a kill or a power loss keeps all of them or none.
//
//   {
//     KeyValueStore::Batch step(store);   // or Prefs::Batch step;
//     store.SetInt("VIRTUALLEVEL", level + 1);
//     store.SetInt("BOSSFIGHT", 1);
//   }                                     // one commit
//
// A file is moved aside only when it is truly not a store: SQLite finds it
// is not a database or corrupt (its quick check fails, or its table cannot be
// read whole) and neither rebuilding its key index, nor VACUUM, nor
// rebuilding its table repairs it; or its prefs table has another shape.
// Every row that can still be read is copied into the new file first, and the
// old one (with its journal) becomes "<file>.corrupt-<n>". One warning.
//
// A file that is locked by another process (after waiting BusyTimeout()) or
// cannot be written (disk full, no permission, read-only, I/O error) is left
// where and as it is: its values are read if they can be, the game plays
// from them in memory for this run (Mode::Detached), and one warning says
// so. A write that fails later (the disk fills up, another process takes the
// lock) detaches the store in the same way, keeping every value.
//
// A value stored under another type than the one read is converted when that
// is exact ("12" or 12.0 read as an int, 3 or "0.5" as a float, 12 as a
// text). Otherwise the read yields the default, with one warning naming the
// key and the stored value (quoted, cut to 64 characters); the stored value
// stays until that key is written again.
//
// Keys and values always travel as bound parameters, never inside SQL text.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Runtime;

class KeyValueStore {
 public:
  /// Where the values live.
  enum class Mode {
    /// In memory only: no file was given (tests, the game before its data folder is known).
    Memory,
    /// The file is open and every write reaches it.
    File,
    /// A file was given but is not written: it is locked, cannot be written,
    /// or was opened for reading only. Its values, as far as they could be
    /// read, are played in memory; the file is left exactly as it was.
    Detached,
  };

  /// An in-memory store (tests, and the game before a data folder is known).
  KeyValueStore();
  /// Created by Runtime::System<KeyValueStore>(): in memory until Open().
  explicit KeyValueStore(Runtime& runtime);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// Opens (creating) the store file and its folder and loads its values;
  /// values held before are dropped. True when the file is open for writing
  /// (Mode::File); false, with one warning, when the store is detached and
  /// plays the file's readable values in memory (see the top of this file).
  bool Open(const std::filesystem::path& file);
  /// Loads the file's values for reading only (--dump-prefs): never creates,
  /// changes or moves a file, not even SQLite's journal files. The store is
  /// then detached (writes stay in memory). False with a warning when the
  /// file cannot be read at all; a partly readable file warns and gives
  /// what it could read.
  bool OpenForReading(const std::filesystem::path& file);
  Mode CurrentMode() const { return mode_; }
  /// The file given to the last Open, also while detached; empty in memory.
  const std::filesystem::path& File() const { return file_; }
  /// Where a corrupt file was moved at the last Open, empty if none.
  const std::filesystem::path& MovedAside() const { return movedAside_; }
  /// How long Open and each write wait for another connection's lock before
  /// the store detaches (default 2 s).
  void SetBusyTimeout(std::chrono::milliseconds timeout);

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  /// Whether the key holds a value of any type.
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// Every key with its value as text and its type ("int", "float", "string"),
  /// sorted by key (for --dump-prefs and the debug inspector).
  struct Entry {
    std::string key;
    std::string type;
    std::string value;
  };
  std::vector<Entry> Entries() const;

  /// Groups the writes made while it lives into one commit. Batches nest; the
  /// outermost one commits when it ends. An exception leaving the scope
  /// undoes the batch's writes instead (in memory and on disk), so a game
  /// step that fails half-way leaves no half of itself behind. If the commit
  /// fails the store detaches and keeps the batch's values in memory.
  class Batch {
   public:
    explicit Batch(KeyValueStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    KeyValueStore& store_;
    int exceptions_;
  };
  /// Whether a batch is open.
  bool InBatch() const { return batchDepth_ > 0; }

  /// One write as a write hook sees it, before the write happens.
  struct WriteEvent {
    /// 1 for this store's first write, counting every set and delete.
    std::int64_t number = 0;
    /// The key; empty for DeleteAll.
    std::string_view key;
    /// The value as text; empty for a delete.
    std::string_view value;
    bool deletion = false;
    /// The outermost batch the write belongs to (numbered from 1), 0 outside any.
    std::int64_t batch = 0;
  };
  /// Called before every write. Returning false cuts the store off there, as
  /// if the process had been killed at that moment: that write and every
  /// later one is dropped, and an open batch is undone as a killed process's
  /// open transaction would be (tests). The executable's kill test sets a
  /// hook that kills the process for real (see apps/sawdash/main.cpp).
  using WriteHook = std::function<bool(const WriteEvent&)>;
  /// Installs the hook (empty: none). A store cut off before writes again.
  void SetWriteHook(WriteHook hook) {
    hook_ = std::move(hook);
    cutOff_ = false;
  }
  /// Whether a write hook has cut the store off.
  bool CutOff() const { return cutOff_; }

 private:
  friend struct StoreRows;
  /// One stored value as SQLite holds it: its storage class decides how it
  /// converts; `kind` is the type it was written as.
  struct Value {
    enum class Storage { Integer, Real, Text, Blob };
    Storage storage = Storage::Integer;
    int kind = 0;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
  };
  using Values = std::map<std::string, Value, std::less<>>;
  struct Undo {
    std::string key;
    bool existed = false;
    Value previous;
  };
  enum class Verdict { Usable, Damaged, Locked, Unwritable };
  static Verdict Classify(int rc);
  struct Attempt {
    Verdict verdict = Verdict::Usable;
    std::string reason;
    /// The file's values when usable; the rows that could still be read when damaged.
    Values rows;
  };

  Attempt OpenFile(const std::filesystem::path& file);
  bool ReadOnlyCopy(const std::filesystem::path& file, bool createNothing, bool allowImmutable, Values& out,
                    std::string& reason) const;
  bool MoveAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& reason);
  bool Seed(const Values& rows);
  void CloseFile();
  void Detach(const std::string& what, int rc);
  void Put(std::string_view key, Value value);
  void Erase(std::string_view key);
  bool Admit(std::string_view key, std::string_view valueText, bool deletion);
  void Remember(std::string_view key);
  bool Persist(std::string_view key, const Value* value);
  bool BeginTransaction();
  void BeginBatch();
  void EndBatch(bool keep);
  void UndoBatch();
  const Value* Find(std::string_view key) const;
  void WarnMismatch(std::string_view key, const Value& v, const char* wanted) const;
  std::string Where() const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  Values values_;
  Mode mode_ = Mode::Memory;
  std::filesystem::path file_;
  std::filesystem::path movedAside_;
  std::chrono::milliseconds busyTimeout_{2000};

  int batchDepth_ = 0;
  bool batchCancelled_ = false;
  bool transactionOpen_ = false;
  std::int64_t batchNumber_ = 0;
  std::vector<Undo> undo_;

  WriteHook hook_;
  std::int64_t writes_ = 0;
  bool cutOff_ = false;
  mutable std::set<std::string, std::less<>> warnedKeys_;
};

}  // namespace engine
