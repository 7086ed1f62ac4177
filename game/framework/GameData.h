#pragma once
// GameData: the one owner of the player's coin balance and the stored level
// number. Both live in the persistent store ("COINS", "VIRTUALLEVEL"); every
// read goes to the store and every write reaches it at once, so there is no
// save step to forget. It also counts, for the loaded scene only, the coins
// earned on the track and in the arcade stage (the result panels show them).
//
// Balance on a fresh install: until "COINS" is first written, the balance is
// the designer-set `coins` of the scene (a scene with coins 50 reads 50, and
// AddLevelCoins(1) then stores 51).
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/framework/ExtendedBehaviour.h"

namespace Norvel {

class GameData : public ExtendedBehaviour {
  SAWDASH_COMPONENT(GameData)
 public:
  /// The data owner of the loaded scene (absent once its scene is gone).
  static engine::Ref<GameData> instance;
  /// Raised once at creation, after the stored values are loaded.
  static engine::Event<> onInitialized;

  /// Set at creation once the stored values are loaded.
  bool initialized = false;
  /// Raised after every write of the balance (also when the value is unchanged).
  engine::Event<> onCoinsChanged;
  /// Raised after every write of the level number.
  engine::Event<> onLvlChanged;

  /// In-memory copy of the balance, and the balance while "COINS" was never stored.
  int coins = 0;
  /// In-memory copy of the level number.
  int level = 0;
  /// The balance as it was at creation.
  int startCoins = 0;
  /// Coins earned on the track in this scene.
  int levelCoins = 0;
  /// Net coins earned and spent in the arcade stage in this scene.
  int arcadeCoins = 0;

  /// The stored balance ("COINS", or `coins` while absent).
  int Coins() const;
  /// Writes the balance: `coins`, the store, then onCoinsChanged.
  void SetCoins(int value);
  /// The stored level number ("VIRTUALLEVEL", 0 while absent).
  int Level() const;
  /// Writes the level number: `level`, the store, then onLvlChanged.
  void SetLevel(int value);

  /// Track earnings: levelCoins += amount, then the balance grows by amount.
  /// Both sums stop at the 32-bit limits (see BalanceAfter in Saturating.h).
  void AddLevelCoins(int amount);
  /// Arcade earnings (negative: spending, with no floor): arcadeCoins += amount,
  /// then the balance changes by amount. Callers test HasCoins first. Both
  /// sums stop at the 32-bit limits, and a balance already below zero is
  /// never lowered further.
  void AddArcadeCoins(int amount);
  /// The balance is at least `amount`.
  bool HasCoins(int amount) const;

  /// Both refresh the in-memory copies from the store.
  void LoadData();
  void SaveData();

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;
};

}  // namespace Norvel
