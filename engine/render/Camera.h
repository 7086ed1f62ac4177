#pragma once
// Camera: a perspective camera. Looks along its transform's forward (+Z) with
// its up (+Y); +X of the world shows to the right of a camera looking down +Z.
//
// Screen points are pixels of the Screen size with the origin at the top left
// and y down (the interface's convention); z is the distance in front of the
// camera along its view direction (negative behind it). Viewport points are
// the same divided by the screen size: (0, 0) top left, (1, 1) bottom right.
//
// The main camera is the first enabled camera on an object tagged
// "MainCamera", else the first enabled camera at all.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

struct CameraView;

struct CameraRay {
  Vec3 origin{0.0f};
  Vec3 direction{0, 0, 1};  ///< normalised
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera final : public Behaviour {
  SAWDASH_COMPONENT(Camera)
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";
  /// The main camera of the current runtime, or nullptr.
  static Camera* main();

  float fieldOfView = 60.0f;  ///< vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  /// Draw the scene's sky material behind everything (else clear to backgroundColor).
  bool clearWithSky = true;
  int depth = 0;  ///< among several enabled cameras the lowest draws first (only the main one draws now)

  /// Size of the picture in pixels (the Screen size).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;

  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  /// `screen.z` is the distance in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  CameraRay ScreenPointToRay(const Vec2& screen) const;

  /// The matrices for a picture of `width`×`height` pixels.
  CameraView View(int width, int height) const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
