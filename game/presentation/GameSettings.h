#pragma once
// GameSettings: the player's three switches — music, sounds, haptics — kept
// in the store ("MUSIC", "SOUNDS", "HAPTICS", 1 on and 0 off, all on by
// default) and applied as soon as they change:
//   music   the audio manager's "Music" row plays (looping) or stops;
//   sounds  every other row's source plays at its table volume or at 0, and
//           so do the temporary copies made from it;
//   haptics the vibration manager fires its pulses or drops them.
// A stored value other than 0 or 1 counts as on.
class GameSettings {
 public:
  /// The audio manager's row that is the music (not a sound effect).
  static constexpr const char* kMusicSound = "Music";

  static bool MusicOn();
  static bool SoundsOn();
  static bool HapticsOn();
  static void SetMusic(bool on);
  static void SetSounds(bool on);
  static void SetHaptics(bool on);

  /// Brings the audio in line with the stored switches (at scene start and
  /// after every change): volumes, and the music started or stopped.
  static void Apply();
};
