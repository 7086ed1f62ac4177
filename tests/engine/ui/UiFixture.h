#pragma once
// A runtime with a 1080×1920 screen (one canvas unit per pixel) and helpers that build elements.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui::test {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    Screen::Set(1080, 1920);
    GameObject* go = GameObject::Create("Canvas");
    canvas = go->AddComponent<Canvas>();
  }

  /// An element centred at canvas point `center` (origin at the canvas centre, y up).
  GameObject* Element(const char* name, Vec2 center, Vec2 size, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent ? parent : canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    go->transform()->SetLocalPosition(Vec3(center, 0.0f));
    return go;
  }
  /// Canvas point → screen pixel on the 1080×1920 screen.
  static Vec2 Px(Vec2 canvasPoint) { return Vec2(540.0f + canvasPoint.x, 960.0f - canvasPoint.y); }

  Runtime rt_;
  Canvas* canvas = nullptr;
};

}  // namespace engine::ui::test
