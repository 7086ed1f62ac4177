/*
 * Finds textures by name: first in a shared map, then among the built-in generated patterns, then
 * as PNG files under the content root. Find stores what it finds, and Get adds a white fallback
 * for unknown names, so each is warned about once until Clear. A validator registered at start-up
 * checks the PNG files separately, without touching the map.
 */
#include "engine/render/TextureLibrary.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"

namespace engine {
namespace {
// Built on first call, so it is ready even for code that runs during static initialisation. The
// transparent comparator allows lookup by string_view without building a string.
std::map<std::string, std::shared_ptr<Texture>, std::less<>>& Named() {
  static std::map<std::string, std::shared_ptr<Texture>, std::less<>> m;
  return m;
}

using Pixel = std::array<uint8_t, 4>;

// fn is a plain function pointer, so the pattern lambdas passed in cannot capture anything.
std::shared_ptr<Texture> Make(int w, int h, const std::string& name,
                              Pixel (*fn)(int x, int y, int w, int h)) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Pixel p = fn(x, y, w, h);
      std::copy(p.begin(), p.end(), px.begin() + (static_cast<size_t>(y) * w + x) * 4);
    }
  return Texture::Create(w, h, px.data(), name);
}

// Repeatable noise from the pixel position alone, so a pattern looks the same on every run. The
// arithmetic is unsigned because it is meant to wrap.
uint8_t Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<uint8_t>(h >> 24);
}

std::shared_ptr<Texture> Procedural(std::string_view name) {
  const std::string n(name);
  if (name == "White") return Texture::WhiteShared();
  if (name == "Checker")
    return Make(64, 64, n, [](int x, int y, int, int) -> Pixel {
      // Squares of 8 pixels: (8, 0) gives 1 + 0, odd, so 255; (8, 8) gives 1 + 1, even, so 190.
      uint8_t v = ((x / 8 + y / 8) % 2) ? 255 : 190;
      return {v, v, v, 255};
    });
  if (name == "Stripes")
    return Make(64, 64, n, [](int, int y, int, int) -> Pixel {
      uint8_t v = (y / 8) % 2 ? 255 : 170;
      return {v, v, v, 255};
    });
  if (name == "SoftDot")
    return Make(32, 32, n, [](int x, int y, int w, int h) -> Pixel {
      // Maps pixel centres to -1..1, so the dot is symmetric about the middle of the image.
      float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
      float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      // A smooth step from rim to centre: halfway out a is 0.5, and 0.25 * 2 = 0.5 gives alpha
      // 127. The corners have a = 0 and are fully clear.
      return {255, 255, 255, static_cast<uint8_t>(255 * a * a * (3 - 2 * a))};
    });
  // Road: light asphalt with a dashed centre line and edge lines (v runs along the road).
  auto road = [](int x, int y, int w, int h, uint8_t base) -> Pixel {
    // Adds 0 to 11 of grain, so base 150 gives 150 to 161; the base must stay low enough that the
    // extra 4 for blue fits in a byte.
    uint8_t n = static_cast<uint8_t>(base + (Hash(x, y) % 12));
    // At 64 pixels wide this is 3 columns on each side: 0 to 2 and 61 to 63.
    bool edge = x < w / 32 + 1 || x >= w - w / 32 - 1;
    // At 64 by 64 the line covers columns 31 to 33, with 16 rows painted and 16 bare, so two
    // dashes fit and the pattern tiles along v.
    bool centre = std::abs(x - w / 2) <= w / 64 && (y % (h / 2)) < h / 4;
    if (edge || centre) return {235, 235, 225, 255};
    return {n, n, static_cast<uint8_t>(n + 4), 255};
  };
  // Creates a fresh road object from its type, since capturing the local one would rule out the
  // function pointer.
  if (name == "Road")
    return Make(64, 64, n, [](int x, int y, int w, int h) { return decltype(road){}(x, y, w, h, 150); });
  if (name == "RoadDark")
    return Make(64, 64, n, [](int x, int y, int w, int h) { return decltype(road){}(x, y, w, h, 60); });
  if (name == "Noise")
    return Make(64, 64, n, [](int x, int y, int, int) -> Pixel {
      // The remainder is at most 55, so the sum tops out at 255 and cannot wrap.
      uint8_t v = static_cast<uint8_t>(200 + Hash(x, y) % 56);
      return {v, v, v, 255};
    });
  return nullptr;
}

// Exists consults this list and Procedural its own comparisons, so a new pattern has to be added
// to both.
constexpr std::string_view kProceduralNames[] = {"White", "Checker",  "Stripes", "SoftDot",
                                                 "Road",  "RoadDark", "Noise"};
constexpr int kMaxTextureSide = 8192;

std::filesystem::path FileOf(std::string_view name) {
  return ContentLoader::Root() / "textures" / (std::string(name) + ".png");
}

// A missing file gives null, so that Get can report the name as unknown. A file that exists but
// cannot be used gives white with its own warning, and Find then stores that white under the name.
std::shared_ptr<Texture> FromFile(std::string_view name) {
  if (!ContentLoader::IsPlainName(name)) return nullptr;
  const auto file = FileOf(name);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return nullptr;
  int w = 0, h = 0, comp = 0;
  // The final 4 asks for RGBA whatever the file holds, which is the layout Texture::Create
  // expects.
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &comp, 4);
  if (!data || w > kMaxTextureSide || h > kMaxTextureSide) {
    Log::Warningf("{}: not a readable PNG image; using white", ContentLoader::DisplayPath(file));
    if (data) stbi_image_free(data);
    return Texture::WhiteShared();
  }
  auto t = Texture::Create(w, h, data, std::string(name));
  stbi_image_free(data);
  return t;
}

// `sawdash --check-content` decodes every picture of content/textures/ (its size read first).
const bool kTexturesValidated = ContentLoader::AddValidator([](ContentErrors& errors) {
  // With an error code, a missing textures folder yields no entries instead of throwing.
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(ContentLoader::Root() / "textures", ec))
    if (e.path().extension() == ".png") files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the error list the same from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string shown = ContentLoader::DisplayPath(file);
    std::string bytes, problem;
    if (!ContentLoader::ReadText(file, bytes, problem)) {
      errors.Add(shown + ": " + problem);
      continue;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    // Reads only the header, so an oversized picture is reported without being decoded.
    if (!stbi_info_from_memory(data, size, &w, &h, &comp)) {
      errors.Add(shown + ": not a readable PNG image");
    } else if (w > kMaxTextureSide || h > kMaxTextureSide) {
      // The number in this text is written by hand and has to follow kMaxTextureSide.
      errors.Add(shown + ": larger than 8192 pixels on a side");
    } else if (stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &comp, 4)) {
      stbi_image_free(pixels);
    } else {
      errors.Add(shown + ": not a readable PNG image (" + stbi_failure_reason() + ")");
    }
  }
});
}  // namespace

bool TextureLibrary::Exists(std::string_view name) {
  // An unknown name asked for before is in the map too, as the white fallback under another name.
  if (auto it = Named().find(name); it != Named().end() && it->second && it->second->name() == name)
    return true;
  for (std::string_view p : kProceduralNames)
    if (p == name) return true;
  std::error_code ec;
  return ContentLoader::IsPlainName(name) && std::filesystem::is_regular_file(FileOf(name), ec);
}

// Misses are not stored, so a file added later is still found. Generated patterns come before
// files, so a PNG named Noise is not reached.
std::shared_ptr<Texture> TextureLibrary::Find(std::string_view name) {
  auto& named = Named();
  if (auto it = named.find(name); it != named.end()) return it->second;
  std::shared_ptr<Texture> t = Procedural(name);
  if (!t) t = FromFile(name);
  if (t) named.emplace(std::string(name), t);
  return t;
}

std::shared_ptr<Texture> TextureLibrary::Get(std::string_view name) {
  if (auto t = Find(name)) return t;
  Log::Warningf("render: unknown texture {}; using white", Quoted(name));
  // From now on Find returns white for this name as well, until Register replaces it or Clear
  // empties the map.
  Named().emplace(std::string(name), Texture::WhiteShared());
  return Texture::WhiteShared();
}

// Replaces an entry of the same name; whoever already holds the old texture keeps it.
void TextureLibrary::Register(const std::shared_ptr<Texture>& texture) {
  if (texture) Named()[texture->name()] = texture;
}

std::string TextureLibrary::NameOf(const std::shared_ptr<Texture>& texture) {
  if (!texture) return {};
  for (auto& [n, t] : Named())
    if (t == texture) return n;
  return {};
}

// Drops only the map's references; textures still held elsewhere live on.
void TextureLibrary::Clear() { Named().clear(); }

}  // namespace engine
