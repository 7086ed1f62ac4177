/*
 * Opens one OpenAL device and context on first use and closes them during static destruction. Each
 * successful open raises the generation, by which clips and sources tell whether an OpenAL name
 * they hold belongs to the current device. A failed open leaves device_ null, and callers test
 * IsOpen and go on silently.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Plain flags, valid through the whole of static destruction.
bool gCreated = false;
bool gDestroyed = false;
}  // namespace

bool AudioDevice::Exists() { return gCreated && !gDestroyed; }

AudioDevice& AudioDevice::Get() {
  static AudioDevice device;
  // The second static makes this open run once, so a machine without sound does not try again on
  // each Get.
  static const bool opened = [] {
    gCreated = true;
    return device.Open(nullptr);
  }();
  (void)opened;
  return device;
}

AudioDevice::~AudioDevice() {
  Close();
  gDestroyed = true;
}

bool AudioDevice::Open(const char* deviceName) {
  ALCdevice* dev = alcOpenDevice(deviceName);
  ALCcontext* ctx = dev ? alcCreateContext(dev, nullptr) : nullptr;
  // The context can fail after the device was opened, so whatever was made is released, context
  // first.
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    if (dev) alcCloseDevice(dev);
    if (!warned_) {
      // Once per process: a machine without sound says so and then stays quiet.
      Log::Warning("Audio: no sound device could be opened; the game runs silent");
      warned_ = true;
    }
    return false;
  }
  device_ = dev;
  context_ = ctx;
  const ALCchar* n = alcGetString(dev, ALC_DEVICE_SPECIFIER);
  name_ = n ? n : "";
  ++generation_;
  Log::Debugf("Audio: opened device \"{}\"", name_);
  return true;
}

void AudioDevice::Close() {
  if (!device_) return;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
  device_ = context_ = nullptr;
  name_.clear();
}

bool AudioDevice::Reopen(const char* deviceName) {
  Close();
  return Open(deviceName);
}

}  // namespace engine
