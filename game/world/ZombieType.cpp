/*
 * Shows one zombie skin, chosen by an index kept in the preferences, and hides the others on
 * waking. Awake and GetZombie both go through GetZombieIndex, so either can write a repaired index
 * back.
 */
#include "game/world/ZombieType.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/services/Prefs.h"
#include "game/framework/StoredKeys.h"
#include "game/world/Sliceable.h"

SAWDASH_REGISTER_COMPONENT(ZombieType);

namespace keys = Norvel::StoredKeys;

int ZombieType::GetZombieIndex() {
  const int index = engine::Prefs::GetInt(keys::kZombieTypeIndex.name, keys::kZombieTypeIndex.defaultValue);
  // A stored index that names no skin (also a negative one) is repaired.
  if (index < 0 || index >= static_cast<int>(zombies.size())) {
    // With three skins, a stored 3 becomes 0.
    engine::Prefs::SetInt(keys::kZombieTypeIndex.name, 0);
    return 0;
  }
  return index;
}

Sliceable* ZombieType::GetZombie() {
  const int index = GetZombieIndex();
  // An empty list still gives index 0, so this check returns null instead of reading past the end.
  return index < static_cast<int>(zombies.size()) ? zombies[static_cast<size_t>(index)].get() : nullptr;
}

void ZombieType::Awake() {
  const int index = GetZombieIndex();
  for (size_t i = 0; i < zombies.size(); ++i)
    if (Sliceable* skin = zombies[i].get()) skin->gameObject()->SetActive(static_cast<int>(i) == index);
}

void ZombieType::Fields(engine::FieldVisitor& v) { v("zombies", zombies); }
