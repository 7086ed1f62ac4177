// UIManager: the on-screen joystick is a floating stick. While the arena
// shows it, nothing is drawn until a finger goes down; the stick then comes
// up under the finger, the handle follows the finger, and lifting the finger
// hides it again (back at its place in the layout).
#include "engine/input/Joystick.h"
#include "engine/ui/Canvas.h"
#include "game/framework/GlobalVariables.h"
#include "game/ui/UIManager.h"

namespace Norvel {

void UIManager::EnableJoystickUI(bool enable) {
  if (enable && !joystickUIEnabled_ && joystickBackground)
    joystickRestPosition_ = joystickBackground->transform()->position();
  joystickUIEnabled_ = enable;
  for (engine::ui::Image* image : {dynamicJoystick.get(), joystickBackground.get(), joystickHandle.get()})
    if (image) image->SetEnabled(enable);
  PlaceJoystick();
}

void UIManager::LateUpdate() {
  if (joystickUIEnabled_) PlaceJoystick();
}

void UIManager::PlaceJoystick() {
  engine::ui::Image* background = joystickBackground.get();
  engine::ui::Image* handle = joystickHandle.get();
  if (!background) return;
  const GlobalVariables* globals = GlobalVariables::instance.get();
  const auto* stick = globals ? dynamic_cast<const engine::Joystick*>(globals->joystick.get()) : nullptr;
  const engine::ui::Canvas* canvas = GetComponent<engine::ui::Canvas>();
  const bool held = joystickUIEnabled_ && stick && stick->IsHeld() && canvas;
  background->SetEnabled(held);
  if (handle) handle->SetEnabled(held);
  if (!held) {
    background->transform()->SetPosition(joystickRestPosition_);
    if (handle) handle->transform()->SetPosition(joystickRestPosition_);
    return;
  }
  background->transform()->SetPosition(engine::Vec3(canvas->ScreenToCanvasPoint(stick->Center()), 0.0f));
  if (handle)
    handle->transform()->SetPosition(
        engine::Vec3(canvas->ScreenToCanvasPoint(stick->HandlePosition()), 0.0f));
}

}  // namespace Norvel
