#pragma once
// AudioDevice: the process's one OpenAL device and context, opened on first
// use. When no sound device can be opened (a machine without sound, CI
// without ALSOFT_DRIVERS=null) there is one warning and the game runs silent:
// sources still keep time and report playing and stopped, nothing is heard.
#include <cstdint>
#include <string>

namespace engine {

class AudioDevice {
 public:
  /// The device, opened on the first call.
  static AudioDevice& Get();
  /// Whether Get() has made the device and it is not yet torn down at exit
  /// (for destructors that run late).
  static bool Exists();

  bool IsOpen() const { return device_ != nullptr; }
  /// The device's name, empty when silent.
  const std::string& name() const { return name_; }
  /// Bumped whenever a device is opened; OpenAL names made under an older one are stale.
  uint64_t generation() const { return generation_; }

  /// Closes the device and opens `deviceName` (nullptr: the default device).
  /// Returns whether a device is open afterwards.
  bool Reopen(const char* deviceName = nullptr);
  void Close();

  ~AudioDevice();

 private:
  AudioDevice() = default;
  bool Open(const char* deviceName);

  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  std::string name_;
  uint64_t generation_ = 0;
  bool warned_ = false;
};

}  // namespace engine
