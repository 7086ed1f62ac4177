/*
 * Forwards static calls to the current Runtime's store, which Store() looks up afresh on each
 * call, so nothing is cached here and a change of Runtime redirects the next call.
 */
#include "engine/services/Prefs.h"

#include "engine/core/Runtime.h"
#include "engine/services/KeyValueStore.h"

namespace engine {

// The store is looked up once, here: the base holds a reference, so the batch stays with this
// store even if another Runtime becomes current meanwhile.
Prefs::Batch::Batch() : KeyValueStore::Batch(Store()) {}

KeyValueStore& Prefs::Store() { return Runtime::Current().System<KeyValueStore>(); }
int Prefs::GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
float Prefs::GetFloat(std::string_view key, float defaultValue) {
  return Store().GetFloat(key, defaultValue);
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}
void Prefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Prefs::DeleteAll() { Store().DeleteAll(); }

}  // namespace engine
