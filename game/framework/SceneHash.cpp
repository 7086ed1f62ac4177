/*
 * Feeds scene, player, coins and store into one StateHash in a fixed sequence.
 */
#include "game/framework/SceneHash.h"

#include "engine/app/StateHash.h"
#include "engine/core/Runtime.h"
#include "engine/services/KeyValueStore.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/PlayerController.h"

namespace Norvel {

std::string SceneHash::Current() {
  engine::Runtime& rt = engine::Runtime::Current();
  engine::StateHash h;
  h.AddScene(rt);
  const PlayerController* player = GlobalVariables::Player();
  // Without a player -1 goes in, so the number of added values stays the same; coins do likewise.
  h.Add(player ? player->chainsawsPicked : -1);
  h.Add(GameData::instance ? GameData::instance->Coins() : -1);
  h.AddStore(rt.System<engine::KeyValueStore>());
  return h.Hex();
}

}  // namespace Norvel
