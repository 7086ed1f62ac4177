/*
 * Keeps an image in CPU memory and mirrors it into a GL texture when it is bound. Setters only
 * mark the texture dirty, so they need no context; Bind decides whether to upload. A GL name
 * counts only together with the context generation it was made under.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>

#include <cstring>

#include "engine/render/GraphicsContext.h"

namespace engine {

std::shared_ptr<Texture> Texture::Create(int width, int height, const uint8_t* rgba, std::string name) {
  // The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<Texture> t(new Texture());
  t->name_ = std::move(name);
  t->SetPixels(width, height, rgba);
  return t;
}

std::shared_ptr<Texture> Texture::Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a, std::string name) {
  const uint8_t px[4] = {r, g, b, a};
  return Create(1, 1, px, std::move(name));
}

std::shared_ptr<Texture> Texture::WhiteShared() {
  static const std::shared_ptr<Texture> white = Solid(255, 255, 255, 255, "white");
  return white;
}

const Texture* Texture::White() { return WhiteShared().get(); }

Texture::~Texture() {
  // A name from an earlier context is not deleted, since the same number may now belong to another
  // texture.
  if (glName_ && glGeneration_ == GraphicsContext::Generation() && GraphicsContext::Current()) {
    GLuint n = glName_;
    glDeleteTextures(1, &n);
  }
}

// Copies the pixels, so the caller may free its buffer afterwards; it must hold width * height * 4
// bytes. A null pointer gives the white pixel as well.
void Texture::SetPixels(int width, int height, const uint8_t* rgba) {
  if (width < 1 || height < 1 || !rgba) {
    width_ = height_ = 1;
    pixels_.assign({255, 255, 255, 255});
  } else {
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    std::memcpy(pixels_.data(), rgba, pixels_.size());
  }
  dirty_ = true;
}

void Texture::SetLinearFilter(bool linear) {
  linear_ = linear;
  // Filter and wrap modes reach GL only in Upload, so changing one sends the pixels again too.
  dirty_ = true;
}

void Texture::SetRepeat(bool repeat) {
  repeat_ = repeat;
  dirty_ = true;
}

// Works on the active texture unit, which Bind selects first. It is const because the GL state is
// a mutable cache of the image.
void Texture::Upload() const {
  if (glGeneration_ != GraphicsContext::Generation()) glName_ = 0;  // made under a context that is gone
  if (!glName_) {
    GLuint n = 0;
    glGenTextures(1, &n);
    glName_ = n;
    glGeneration_ = GraphicsContext::Generation();
  }
  glBindTexture(GL_TEXTURE_2D, glName_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  GLint filter = linear_ ? GL_LINEAR : GL_NEAREST;
  GLint wrap = repeat_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  // No mipmaps are made, and GL's default minifying filter expects them; without this setting the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  dirty_ = false;
}

unsigned Texture::Bind(int unit) const {
  if (!GraphicsContext::Current()) return 0;
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  if (dirty_ || !glName_ || glGeneration_ != GraphicsContext::Generation()) {
    Upload();
  } else {
    glBindTexture(GL_TEXTURE_2D, glName_);
  }
  return glName_;
}

}  // namespace engine
