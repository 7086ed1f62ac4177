#pragma once
// Prefs: the game's stored values, read and written through the current
// Runtime's KeyValueStore (in memory in tests, the data folder's file in the
// game). A thin static face so that game code reads like
//   Prefs::SetInt(StoredKeys::kVirtualLevel.name, level + 1);
#include <string>
#include <string_view>

#include "engine/services/KeyValueStore.h"

namespace engine {

class Prefs {
 public:
  /// Makes the writes of one game step a single commit of the current store:
  /// a kill, a crash or a full disk keeps all of them or none. Use one for
  /// every step that writes more than one key:
  ///   {
  ///     engine::Prefs::Batch step;
  ///     levels->SetLevel(level + 1);
  ///     engine::Prefs::SetInt(StoredKeys::kBossFight.name, nextIsBoss ? 1 : 0);
  ///   }  // both values reach the file here, together
  /// Reads inside the scope already see the step's writes. Batches nest (an
  /// inner one joins the outer, which commits). An exception leaving the
  /// scope undoes the step's writes. Keep a batch inside one call: it must
  /// not outlive the Runtime whose store it writes.
  class Batch : public KeyValueStore::Batch {
   public:
    Batch();
  };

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
