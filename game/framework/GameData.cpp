/*
 * Reads and writes the coin balance and level number through the persistent store, keeping copies
 * in memory. Setters update the copy, then the store, then raise the change event, so a listener
 * that reads back gets the new value. The two earning methods update their scene counter and pass
 * the new balance to SetCoins.
 */
#include "game/framework/GameData.h"

#include "engine/core/Fields.h"
#include "engine/core/Singleton.h"
#include "engine/services/Prefs.h"
#include "game/framework/Saturating.h"
#include "game/framework/StoredKeys.h"

namespace Norvel {

SAWDASH_REGISTER_COMPONENT(GameData);

engine::Ref<GameData> GameData::instance;
engine::Event<> GameData::onInitialized;

int GameData::Coins() const { return engine::Prefs::GetInt(StoredKeys::kCoins.name, coins); }

void GameData::SetCoins(int value) {
  coins = value;
  engine::Prefs::SetInt(StoredKeys::kCoins.name, value);
  onCoinsChanged.Invoke();
}

int GameData::Level() const {
  return engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name, StoredKeys::kVirtualLevel.defaultValue);
}

void GameData::SetLevel(int value) {
  level = value;
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, value);
  onLvlChanged.Invoke();
}

void GameData::AddLevelCoins(int amount) {
  levelCoins = SaturatingAdd(levelCoins, amount);
  SetCoins(BalanceAfter(Coins(), amount));
}

// With a balance of 50, an amount of -20 lowers arcadeCoins by 20 and stores 30. The counter
// changes first, so listeners of onCoinsChanged see both values up to date.
void GameData::AddArcadeCoins(int amount) {
  arcadeCoins = SaturatingAdd(arcadeCoins, amount);
  SetCoins(BalanceAfter(Coins(), amount));
}

bool GameData::HasCoins(int amount) const { return Coins() >= amount; }

// While no balance is stored, Coins returns the field itself and the designer's value survives.
// The level has no such fallback: its field is overwritten by the key's default.
void GameData::LoadData() {
  coins = Coins();
  level = Level();
}

void GameData::SaveData() { LoadData(); }

void GameData::Awake() {
  // A second GameData removes its object but still loads, as the first does.
  engine::ClaimInstance(instance, this);
  if (IsFirstTime()) LoadData();
  LoadData();
  initialized = true;
  // Taken before onInitialized, so its listeners can already rely on startCoins.
  startCoins = Coins();
  onInitialized.Invoke();
}

void GameData::Fields(engine::FieldVisitor& v) {
  v("coins", coins);
  v("level", level);
}

}  // namespace Norvel
