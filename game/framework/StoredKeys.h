#pragma once
// Every key the game keeps in the persistent key-value store, with its type
// and the value a read of an absent key yields. Code that reads or writes a
// stored value names it through these constants only.
#include <string>
#include <string_view>

namespace Norvel::StoredKeys {

struct IntKey {
  const char* name;
  int defaultValue;
};
struct FloatKey {
  const char* name;
  float defaultValue;
};
struct TextKey {
  const char* name;
};
/// An int key whose read default is supplied by its one reader.
struct ReaderDefaultIntKey {
  const char* name;
};

/// The coin balance; while never stored, GameData's in-memory `coins` stands in.
inline constexpr ReaderDefaultIntKey kCoins{"COINS"};
/// Index of the current normal level, from 0; advanced once per won normal level.
inline constexpr IntKey kVirtualLevel{"VIRTUALLEVEL", 0};
/// 1: the next scene load plays the boss-fight level (any other value: not).
inline constexpr IntKey kBossFight{"BOSSFIGHT", 0};
/// Level ends counted for the interstitial cadence.
inline constexpr IntKey kLevelCount{"LEVELCOUNT", -1};
/// Which zombie variant the world uses.
inline constexpr IntKey kZombieTypeIndex{"ZOMBIETYPEINDEX", 0};
/// How long an arena target resists the blade.
inline constexpr FloatKey kResistanceTime{"RESISTANCETIME", 1.0f};
/// Power level of the arcade stage.
inline constexpr FloatKey kPowerLevel{"POWERLEVEL", 1.0f};
/// Energy capacity level of the arcade stage.
inline constexpr FloatKey kEnergyCapacityLevel{"ENERGYCAPACITYLEVEL", 1.0f};
/// Which boss the next boss fight uses.
inline constexpr IntKey kBossIndex{"BOSSINDEX", 0};
/// Chainsaw count a run starts with.
inline constexpr IntKey kStartLevel{"StartLevel", 1};
/// Offline income level.
inline constexpr IntKey kOfflineIncome{"OfflineIncome", 1};
/// Moment of the last quit (local date and time as text); its presence is tested first.
inline constexpr TextKey kLastLogin{"LAST_LOGIN"};

// The settings panel's toggles, 1 on and 0 off, each applied as soon as it is
// changed (GameSettings).
/// The music plays.
inline constexpr IntKey kMusic{"MUSIC", 1};
/// The game's sound effects play.
inline constexpr IntKey kSounds{"SOUNDS", 1};
/// The game's haptic pulses are felt.
inline constexpr IntKey kHaptics{"HAPTICS", 1};

/// "is-{0}-first-start": whether a behaviour has started before (0 or 1, default 0).
inline constexpr IntKey kFirstStartPattern{"is-{0}-first-start", 0};
/// Whether arena target i is still standing (1) or gone (0).
inline constexpr IntKey kSliceableListPrefix{"sliceableList_", 1};

/// The first-start key of a behaviour, from its text form.
inline std::string FirstStartKey(std::string_view behaviourText) {
  std::string key = kFirstStartPattern.name;
  key.replace(key.find("{0}"), 3, behaviourText);
  return key;
}
/// "sliceableList_" followed by the decimal index.
inline std::string SliceableListKey(int index) {
  return std::string(kSliceableListPrefix.name) + std::to_string(index);
}

}  // namespace Norvel::StoredKeys
