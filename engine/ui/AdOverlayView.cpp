/*
 * Draws desktop ads and keeps their clock. Create builds a banner strip and a full-screen cover,
 * both hidden, and later calls switch them on and off. Show stores the ad's options and callback
 * and restarts the count; Update adds real time and refreshes the countdown. A click or a scripted
 * outcome leads to Finish, which hides the cover and reports the result.
 */
#include "engine/ui/AdOverlayView.h"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

SAWDASH_REGISTER_COMPONENT(AdOverlayView);

namespace {

RectTransform* Node(const char* name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                    Vec2 sizeDelta, Vec2 position = Vec2(0.0f)) {
  GameObject* go = GameObject::Create(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->sizeDelta = sizeDelta;
  rt->SetAnchoredPosition(position);
  return rt;
}

Text* Label(const char* name, Transform* parent, Vec2 position, float size, const char* text) {
  RectTransform* rt = Node(name, parent, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(1000, size * 2), position);
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->fontSize = size;
  t->SetText(text);
  return t;
}

}  // namespace

// The root survives scene loads, so an ad that is up keeps its state and pending callback across
// one. Build runs before the view is returned because Show and ShowBanner use the objects it
// makes.
AdOverlayView* AdOverlayView::Create() {
  GameObject* root = GameObject::Create("AdOverlay");
  DontDestroyOnLoad(root);
  auto* view = root->AddComponent<AdOverlayView>();
  view->Build();
  return view;
}

void AdOverlayView::Build() {
  Transform* root = transform();
  auto* canvas = gameObject()->AddComponent<Canvas>();
  canvas->sortingOrder = kSortingOrder;
  canvas_ = canvas;

  RectTransform* banner = Node("Banner", root, Vec2(0, 0), Vec2(1, 0), Vec2(0.5f, 0), Vec2(0, 160));
  banner_ = banner->gameObject()->AddComponent<Image>();
  banner_->color = Color(0.12f, 0.12f, 0.16f, 0.95f);
  RectTransform* bannerLabel = Node("BannerText", banner->transform(), Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0));
  bannerText_ = bannerLabel->gameObject()->AddComponent<Text>();
  bannerText_->fontSize = 44;
  bannerText_->color = Color(0.85f, 0.85f, 0.9f, 1);
  bannerText_->SetText("Advertisement");
  banner->gameObject()->SetActive(false);

  RectTransform* cover = Node("FullScreen", root, Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0));
  cover_ = cover->gameObject()->AddComponent<Image>();
  cover_->color = Color(0.04f, 0.05f, 0.09f, 0.97f);
  title_ = Label("Title", cover->transform(), Vec2(0, 220), 80, "Advertisement");
  countdown_ = Label("Countdown", cover->transform(), Vec2(0, -20), 60, "");
  countdown_->color = Color(1.0f, 0.85f, 0.3f, 1);

  // Held by its centre, 100 units in from the cover's top right corner on both axes; at 120 wide
  // it leaves a gap of 40 to the edges.
  RectTransform* close =
      Node("Close", cover->transform(), Vec2(1), Vec2(1), Vec2(0.5f), Vec2(120), Vec2(-100, -100));
  auto* closeImage = close->gameObject()->AddComponent<Image>();
  closeImage->SetSprite("Circle");
  closeImage->color = Color(0.92f, 0.92f, 0.95f, 1);
  close_ = close->gameObject()->AddComponent<Button>();
  close_->targetGraphic = closeImage;
  close_->onClick.Add(this, &AdOverlayView::Close);
  RectTransform* x = Node("X", close->transform(), Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0));
  auto* xText = x->gameObject()->AddComponent<Text>();
  xText->fontSize = 64;
  xText->color = Color(0.1f, 0.1f, 0.12f, 1);
  xText->SetText("X");
  cover->gameObject()->SetActive(false);
}

void AdOverlayView::ShowBanner(bool visible, BannerPosition position, const std::string& unitId) {
  Image* banner = banner_.get();
  if (!banner) return;
  auto* rt = banner->GetComponent<RectTransform>();
  // One number sets anchors and pivot together, which keeps the strip inside the screen at either
  // edge: with 1 it hangs down from the top, with 0 it stands on the bottom.
  const float edge = position == BannerPosition::Top ? 1.0f : 0.0f;
  rt->anchorMin = Vec2(0, edge);
  rt->anchorMax = Vec2(1, edge);
  rt->pivot = Vec2(0.5f, edge);
  rt->SetAnchoredPosition(Vec2(0.0f));
  bannerText_->SetText(unitId.empty() ? "Advertisement" : "Advertisement  " + unitId);
  banner->gameObject()->SetActive(visible);
}

bool AdOverlayView::bannerVisible() const { return banner_ && banner_->gameObject()->activeSelf(); }

void AdOverlayView::Show(AdFormat format, const std::string& unitId, const AdOverlayOptions& options,
                         std::function<void(bool completed)> closed) {
  // One full-screen ad at a time: a new one ends the old one unrewarded.
  if (showing_) Finish(false);
  format_ = format;
  options_ = options;
  elapsed_ = 0;
  closed_ = std::move(closed);
  showing_ = true;
  const std::string kind = format == AdFormat::RewardedVideo ? "Rewarded video" : "Advertisement";
  title_->SetText(unitId.empty() ? kind : kind + "\n<size=50%>" + unitId + "</size>");
  cover_->gameObject()->SetActive(true);
  // Brings text and close button in line at once; the last ad may have left the button on, and an
  // interstitial must not offer it yet.
  Refresh();
}

namespace {
// Frame times add up with rounding; a countdown within this of its end is over.
constexpr float kSlack = 1e-3f;
}  // namespace

float AdOverlayView::Countdown() const {
  return format_ == AdFormat::RewardedVideo ? options_.rewardedSeconds : options_.interstitialCloseDelay;
}

bool AdOverlayView::CountdownOver() const { return elapsed_ + kSlack >= Countdown(); }

// Rounds up, so a 5 second countdown opens at 5, and 0 appears just when CountdownOver holds. At
// 1.9995 elapsed, 5 - 1.9995 - 0.001 is 2.9985 and shows 3; without the slack it would show 4.
int AdOverlayView::secondsLeft() const {
  return CountdownOver() ? 0 : std::max(1, static_cast<int>(std::ceil(Countdown() - elapsed_ - kSlack)));
}

// Looks at the whole hierarchy because Finish hides the cover and leaves the button's own flag as
// it was.
bool AdOverlayView::closeButtonShown() const { return close_ && close_->gameObject()->activeInHierarchy(); }

void AdOverlayView::Refresh() {
  const int left = secondsLeft();
  if (format_ == AdFormat::RewardedVideo) {
    countdown_->SetText(left > 0 ? fmt::format("Reward in {}", left) : std::string("Reward earned"));
    close_->gameObject()->SetActive(true);
  } else {
    countdown_->SetText(left > 0 ? fmt::format("Close in {}", left) : std::string());
    close_->gameObject()->SetActive(left == 0);
  }
}

// A rewarded video closed at 3 of 5 seconds reports false, and at the end true; an interstitial
// ignores the call until its countdown is over.
void AdOverlayView::Close() {
  if (!showing_) return;
  if (format_ == AdFormat::RewardedVideo)
    Finish(CountdownOver());
  else if (CountdownOver())
    Finish(true);
}

void AdOverlayView::Finish(bool completed) {
  // Cleared before the callback runs, so that a Show made from it starts afresh instead of
  // finishing this ad again.
  showing_ = false;
  if (cover_) cover_->gameObject()->SetActive(false);
  // Taken out first: the callback may put up the next ad.
  auto closed = std::move(closed_);
  closed_ = nullptr;
  if (closed) closed(completed);
}

void AdOverlayView::Update() {
  if (!showing_) return;
  elapsed_ += Time::unscaledDeltaTime();
  using Outcome = AdOverlayOptions::Outcome;
  // After Finish the method returns at once, since the callback may have put up another ad, which
  // Show has already refreshed.
  if (options_.reward != Outcome::Player) {
    // Scripted runs close the ad themselves, as a player would.
    if (format_ == AdFormat::RewardedVideo) {
      // With the default options a scripted skip closes at 1 second, well before the 5 second
      // countdown ends, and reports no reward.
      if (options_.reward == Outcome::Skipped && elapsed_ + kSlack >= options_.skipAfter && !CountdownOver())
        return Finish(false);
      if (options_.reward == Outcome::Earned && CountdownOver()) return Finish(true);
    } else if (CountdownOver()) {
      return Finish(true);
    }
  }
  Refresh();
}

void AdOverlayView::Fields(FieldVisitor&) {}

}  // namespace engine::ui
