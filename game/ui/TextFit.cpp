/*
 * Refits a label's font size after its text or rectangle changes, measuring from the designed
 * size.
 */
#include "game/ui/TextFit.h"

#include <algorithm>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

SAWDASH_REGISTER_COMPONENT(TextFit);

void TextFit::Awake() {
  label_ = GetComponent<engine::ui::Text>();
  if (label_) designedSize_ = label_->fontSize;
}

void TextFit::LateUpdate() {
  if (!label_) return;
  const engine::Vec2 rect = engine::ui::RectTransform::RectOf(transform()).size;
  // The initial rectangle of -1 forces a first fit even for an empty text.
  if (label_->text() != fitted_ || rect != fittedRect_) Fit();
}

void TextFit::Fit() {
  if (!label_) return;
  const engine::Vec2 rect = engine::ui::RectTransform::RectOf(transform()).size;
  fitted_ = label_->text();
  fittedRect_ = rect;
  // Measuring at the designed size lets a shrunken label grow back.
  label_->fontSize = designedSize_;
  const engine::Vec2 size = label_->Layout().size();
  if (size.x <= rect.x && size.y <= rect.y) return;
  // The layout scales with the font size, so one step lands on the fit.
  const float scale =
      std::min(size.x > 0.0f ? rect.x / size.x : 1.0f, size.y > 0.0f ? rect.y / size.y : 1.0f);
  // The 0.98 leaves a small margin: size 40, text 250 wide in 200 gives 40 × 0.8 × 0.98 = 31.36.
  // At the minimum, text may still overflow.
  label_->fontSize = std::max(minFontSize, designedSize_ * scale * 0.98f);
}

void TextFit::Fields(engine::FieldVisitor& v) { v("minFontSize", minFontSize); }
