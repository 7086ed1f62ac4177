#pragma once
// TextFit: keeps a label's text inside its rectangle. When the text grows
// wider (or taller) than the rectangle, the font shrinks, down to
// `minFontSize`; when it shrinks again, the font grows back to the size the
// label was designed with. A coin counter thus never hides a digit.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

namespace engine::ui {
class Text;
}

class TextFit : public engine::Behaviour {
  SAWDASH_COMPONENT(TextFit)
 public:
  /// The smallest font size the text may shrink to, canvas units.
  float minFontSize = 20.0f;

  /// Fits the label now (also done every frame after the label changed).
  void Fit();

  void Awake() override;
  void LateUpdate() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  engine::ui::Text* label_ = nullptr;
  float designedSize_ = 0.0f;
  std::string fitted_;
  engine::Vec2 fittedRect_{-1.0f};
};
