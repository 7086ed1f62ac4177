#pragma once
// Prefs: the game's stored values, read and written through the current
// Runtime's KeyValueStore (in memory in tests, the data folder's file in the
// game). A thin static face so that game code reads like
//   Prefs::SetInt(StoredKeys::kVirtualLevel.name, level + 1);
#include <string>
#include <string_view>

namespace engine {

class KeyValueStore;

class Prefs {
public:
  static KeyValueStore& Store();
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
};

}  // namespace engine
