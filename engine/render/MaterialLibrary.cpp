/*
 * Keeps two tables of materials: one by name, which owns them, and one by id, which only observes
 * them. JSON text is parsed into a list of materials and problems, then the materials are
 * registered by name and the problems logged. Lookups by name first trigger a single lazy load of
 * the content file. NameOf and Resolve turn a pointer into a string and back, using the name table
 * for shared materials and the id table for private ones.
 */
#include "engine/render/MaterialLibrary.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "engine/content/ContentLoader.h"
#include "engine/content/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/render/TextureLibrary.h"

namespace engine {
namespace {
using json = nlohmann::json;

// The named table keeps its materials alive, while live holds weak pointers so that a private copy
// still dies with its last holder.
struct State {
  // The transparent comparator lets a string_view be looked up without building a std::string.
  std::map<std::string, std::shared_ptr<Material>, std::less<>> named;
  std::unordered_map<uint64_t, std::weak_ptr<Material>> live;
  bool contentLoaded = false;
  size_t trackedSinceSweep = 0;
};
// Built on first use, so code running during static initialisation can call the library in any
// order.
State& S() {
  static State s;
  return s;
}

// A missing key counts as success and leaves `out` alone. Callers fill `out` with the current
// value first, so an absent field keeps its default.
bool ReadColor(const json& def, const char* key, Color& out, const std::string& where,
               std::vector<std::string>& problems) {
  auto it = def.find(key);
  if (it == def.end()) return true;
  if (!ParseColor(*it, out)) {
    problems.push_back(where + "." + key + ": expected a colour ([r, g, b, a] or \"#rrggbb\")");
    return false;
  }
  return true;
}

bool ReadVec2(const json& def, const char* key, Vec2& out, const std::string& where,
              std::vector<std::string>& problems) {
  auto it = def.find(key);
  if (it == def.end()) return true;
  // Each a finite float: 1e308 is a JSON number but no texture scale.
  auto number = [](const json& n) {
    // The type test must come first, because get<double>() throws on a JSON value that is not a
    // number. The limit applies to both signs: -1000000 passes and -1000001 does not.
    return n.is_number() && std::isfinite(n.get<double>()) && std::fabs(n.get<double>()) <= 1e6;
  };
  if (!it->is_array() || it->size() != 2 || !number((*it)[0]) || !number((*it)[1])) {
    problems.push_back(where + "." + key + ": expected [x, y] (numbers up to 1000000)");
    return false;
  }
  out = Vec2((*it)[0].get<float>(), (*it)[1].get<float>());
  return true;
}

bool ReadBool(const json& def, const char* key, bool& out, const std::string& where,
              std::vector<std::string>& problems) {
  auto it = def.find(key);
  if (it == def.end()) return true;
  if (!it->is_boolean()) {
    problems.push_back(where + "." + key + ": expected true or false");
    return false;
  }
  out = it->get<bool>();
  return true;
}
}  // namespace

void MaterialLibrary::Track(const std::shared_ptr<Material>& material) {
  if (!material) return;
  State& s = S();
  // Tracking the same material again only overwrites its entry, so repeated calls are harmless,
  // though they do count towards the sweep, which runs on the 1025th call.
  s.live[material->id()] = material;
  // Sweep dead entries now and then so the map does not grow with every private copy.
  if (++s.trackedSinceSweep > 1024) {
    s.trackedSinceSweep = 0;
    for (auto it = s.live.begin(); it != s.live.end();)
      it = it->second.expired() ? s.live.erase(it) : std::next(it);
  }
}

std::shared_ptr<Material> MaterialLibrary::Find(std::string_view name) {
  EnsureContentLoaded();
  State& s = S();
  auto it = s.named.find(name);
  return it == s.named.end() ? nullptr : it->second;
}

std::shared_ptr<Material> MaterialLibrary::Get(std::string_view name) {
  if (auto m = Find(name)) return m;
  if (!name.empty()) Log::Warningf("render: unknown material {}; using a white one", Quoted(name));
  auto m = Material::Create(std::string(name));
  S().named.emplace(std::string(name), m);
  return m;
}

void MaterialLibrary::Register(const std::shared_ptr<Material>& material) {
  if (!material) return;
  // Content first, so a material registered by code is never replaced later
  // by the lazy load of content/materials.json.
  EnsureContentLoaded();
  // The key is the name at this moment. If a material registered as "Road" is later renamed
  // "Path", Get("Road") still returns it, but NameOf finds no "Path" entry and gives an "@<id>"
  // handle.
  S().named[material->name()] = material;
}

void MaterialLibrary::Clear() {
  S().named.clear();
  // The next lookup by name reads the content file again. The id table is kept, so handles to
  // materials still in use go on resolving.
  S().contentLoaded = false;
}

// Compares pointers as well as names, because a private clone may carry the same name as a library
// material and must not be mistaken for it.
std::string MaterialLibrary::NameOf(const std::shared_ptr<Material>& material) {
  if (!material) return {};
  State& s = S();
  auto it = s.named.find(material->name());
  if (it != s.named.end() && it->second == material) return material->name();
  Track(material);
  return "@" + std::to_string(material->id());
}

std::shared_ptr<Material> MaterialLibrary::Resolve(std::string_view name) {
  if (name.empty()) return nullptr;
  // A leading '@' always means a handle, so a library material whose name starts with '@' cannot
  // be reached through here.
  if (name[0] == '@') {
    uint64_t id = 0;
    auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), id);
    if (ec == std::errc()) {
      auto it = S().live.find(id);
      // An entry can outlast its material until the next sweep, so finding the id is not enough;
      // lock() decides whether the material still exists.
      if (it != S().live.end())
        if (auto m = it->second.lock()) return m;
    }
    Log::Warningf("render: material handle {} no longer exists", Quoted(name));
    return nullptr;
  }
  return Get(name);
}

void MaterialLibrary::EnsureContentLoaded() {
  State& s = S();
  if (s.contentLoaded) return;
  // Set before the read, so a file that fails to load is not tried again at every lookup.
  s.contentLoaded = true;
  std::error_code ec;
  const auto file = ContentLoader::Root() / "materials.json";
  if (std::filesystem::exists(file, ec)) LoadFile(file);
}

bool MaterialLibrary::LoadFile(const std::filesystem::path& file) {
  const std::string shown = ContentLoader::DisplayPath(file);
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // The size is checked before anything is read into memory. The "(too large)" note appears only
  // if the size could be read.
  if (ec || size > ContentLoader::kMaxFileBytes) {
    Log::Warningf("{}: cannot read the materials file{}", shown, ec ? "" : " (too large)");
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // Catches a file that did not open. An empty file passes, since the copy then marks `ss` and not
  // `in` as failed; the parser reports it instead.
  if (!in) {
    Log::Warningf("{}: cannot read the materials file", shown);
    return false;
  }
  return LoadText(ss.str(), shown);
}

namespace {
// Reads the definitions of a materials file. With `out` set the materials are
// made (textures included); without, only the problems are listed, so that the
// content check changes nothing that is loaded. False when the file is unusable.
bool ParseDefinitions(const std::string& text, const std::string& displayName,
                      std::vector<std::string>& problems, std::vector<std::shared_ptr<Material>>* out) {
  // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    problems.push_back(displayName + ": expected a JSON object of materials by name");
    return false;
  }
  for (auto& [name, def] : root.items()) {
    const std::string where = displayName + ": " + name;
    auto m = Material::Create(name);
    if (!def.is_object()) {
      problems.push_back(where + ": expected an object");
      // A definition that is not an object still yields a default white material, so its name is
      // known and later lookups do not warn about it.
      if (out) out->push_back(m);
      continue;
    }
    // Each field is read into a local seeded with the material's own value and stored only on
    // success, so one bad field keeps its default and does not stop the others.
    Color c = m->color();
    if (ReadColor(def, "color", c, where, problems)) m->SetColor(c);
    c = m->horizonColor();
    if (ReadColor(def, "horizonColor", c, where, problems)) m->SetHorizonColor(c);
    c = m->groundColor();
    if (ReadColor(def, "groundColor", c, where, problems)) m->SetGroundColor(c);
    Vec2 v = m->mainTextureOffset();
    if (ReadVec2(def, "textureOffset", v, where, problems)) m->SetMainTextureOffset(v);
    v = m->mainTextureScale();
    if (ReadVec2(def, "textureScale", v, where, problems)) m->SetMainTextureScale(v);
    bool b = m->transparent();
    if (ReadBool(def, "transparent", b, where, problems)) m->SetTransparent(b);
    b = m->unlit();
    if (ReadBool(def, "unlit", b, where, problems)) m->SetUnlit(b);
    if (auto it = def.find("texture"); it != def.end()) {
      if (it->is_string()) {
        const std::string texture = it->get<std::string>();
        if (out)
          m->SetMainTexture(TextureLibrary::Get(texture));
        else if (!TextureLibrary::Exists(texture))
          problems.push_back(where + ".texture: unknown texture \"" + texture + "\"");
      } else if (!it->is_null()) {
        // An explicit null is accepted and means no texture.
        problems.push_back(where + ".texture: expected a texture name");
      }
    }
    // The readers above treat a misspelt key as absent, so this loop is what reports a "colour"
    // written for "color".
    for (auto& [key, value] : def.items()) {
      static const char* known[] = {"color",        "horizonColor", "groundColor", "textureOffset",
                                    "textureScale", "transparent",  "unlit",       "texture"};
      bool ok = false;
      for (const char* k : known) ok = ok || key == k;
      if (!ok) problems.push_back(where + "." + key + ": unknown field");
    }
    if (out) out->push_back(m);
  }
  return true;
}

// `sawdash --check-content` reads content/materials.json too (it is optional).
const bool kMaterialsValidated = ContentLoader::AddValidator([](ContentErrors& errors) {
  const auto file = ContentLoader::Root() / "materials.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  const std::string shown = ContentLoader::DisplayPath(file);
  std::string text, problem;
  if (!ContentLoader::ReadText(file, text, problem)) {
    errors.Add(shown + ": " + problem);
    return;
  }
  std::vector<std::string> problems;
  ParseDefinitions(text, shown, problems, nullptr);
  for (auto& p : problems) errors.Add(std::move(p));
});
}  // namespace

bool MaterialLibrary::LoadText(const std::string& text, const std::string& displayName) {
  // Must be set before the Register calls below, which would otherwise start the lazy load in the
  // middle of this one.
  S().contentLoaded = true;  // an explicit load replaces the lazy one
  std::vector<std::string> problems;
  std::vector<std::shared_ptr<Material>> made;
  const bool usable = ParseDefinitions(text, displayName, problems, &made);
  // Entries are replaced by name, but a renderer that already holds the old pointer keeps the old
  // material.
  for (auto& m : made) Register(m);
  for (auto& p : problems) Log::Warning(p);
  // One bad field is enough to return false, even though every material made has been registered
  // by then.
  return usable && problems.empty();
}

}  // namespace engine
