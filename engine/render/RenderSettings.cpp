/*
 * Fetches the lighting settings as a system of the current runtime.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Runtime.h"

namespace engine {

RenderSettings::RenderSettings(Runtime&) {}

RenderSettings& RenderSettings::Current() { return Runtime::Current().System<RenderSettings>(); }

}  // namespace engine
