#pragma once
// KeyValueStore: the persistent typed key-value store (ints, floats, texts)
// on an SQLite file. Every write is committed at once (WAL journal,
// synchronous=FULL), so a crash or a power loss never loses a written value.
//
// Keys and values always travel as bound parameters, never inside SQL text.
// A file that cannot be read as a store (not a database, corrupt, wrong
// schema) is moved aside to "<file>.corrupt-<n>" with one warning and a fresh
// store is started: the game keeps running with defaults. A value stored
// under one type reads as absent under another (GetInt of a text key gives
// the default).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Runtime;

class KeyValueStore {
public:
  /// An in-memory store (tests, and the game before a data folder is known).
  KeyValueStore();
  /// Created by Runtime::System<KeyValueStore>(): in memory until Open().
  explicit KeyValueStore(Runtime& runtime);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// Opens (creating) the store file, creating its folder. Values written to
  /// the in-memory store before are kept only in memory. Returns false with
  /// a warning if the file cannot be opened even afresh (the store then stays
  /// in memory).
  bool Open(const std::filesystem::path& file);
  /// The open file, empty while in memory.
  const std::filesystem::path& File() const { return file_; }
  /// Where a corrupt file was moved at the last Open, empty if none.
  const std::filesystem::path& MovedAside() const { return movedAside_; }

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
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

private:
  enum class Kind { Int = 0, Float = 1, Text = 2 };
  bool OpenDatabase(const std::string& name);
  void CloseDatabase();
  void Write(std::string_view key, Kind kind, const void* value);
  sqlite3_stmt* Prepare(const char* sql) const;

  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  std::filesystem::path movedAside_;
};

}  // namespace engine
