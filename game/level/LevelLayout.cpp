#include "game/level/LevelLayout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/content/ContentLoader.h"

using engine::Vec2;
using engine::Vec3;
using nlohmann::json;

namespace {

constexpr size_t kMaxFileBytes = 4u << 20;
constexpr size_t kMaxPlacements = 4096;

class Reader {
 public:
  Reader(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

  void Error(const std::string& path, const std::string& message) {
    errors_.push_back(file_ + ": " + path + ": " + message);
  }
  static std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "." + b; }

  bool Number(const json& v, const std::string& path, float& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
      Error(path, "expected a number");
      return false;
    }
    out = v.get<float>();
    return true;
  }
  /// An optional number field; keeps `out` when absent or bad.
  void OptionalNumber(const json& obj, const char* key, const std::string& path, float& out) {
    if (auto it = obj.find(key); it != obj.end()) Number(*it, Join(path, key), out);
  }
  bool Vector(const json& v, const std::string& path, Vec3& out) {
    if (!v.is_array() || v.size() != 3) {
      Error(path, "expected [x, y, z]");
      return false;
    }
    Vec3 r;
    for (int i = 0; i < 3; ++i)
      if (!Number(v[static_cast<size_t>(i)], path + "[" + std::to_string(i) + "]", r[i])) return false;
    out = r;
    return true;
  }
  void UnknownKeys(const json& obj, const std::string& path, std::initializer_list<const char*> known) {
    for (auto& [k, v] : obj.items())
      if (std::none_of(known.begin(), known.end(), [&](const char* n) { return k == n; }))
        Error(Join(path, k), "unknown field");
  }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
};

void ReadTrack(Reader& r, const json& track, LevelLayout& out) {
  if (!track.is_object()) {
    r.Error("track", "expected an object");
    return;
  }
  r.UnknownKeys(track, "track", {"points", "width", "ground", "comment"});
  if (auto p = track.find("points"); p == track.end() || !p->is_array()) {
    r.Error("track.points", "expected a list of [x, y, z] points");
  } else {
    std::vector<Vec3> points;
    bool ok = true;
    for (size_t i = 0; i < p->size(); ++i) {
      Vec3 v;
      if (!r.Vector((*p)[i], "track.points[" + std::to_string(i) + "]", v)) ok = false;
      points.push_back(v);
    }
    if (ok && points.size() < 2) {
      r.Error("track.points", "a track needs at least two points");
      ok = false;
    }
    if (ok) out.points = std::move(points);
  }
  float width = out.width;
  r.OptionalNumber(track, "width", "track", width);
  if (width > 0.5f)
    out.width = width;
  else
    r.Error("track.width", "expected a width above 0.5");
  if (auto g = track.find("ground"); g != track.end()) {
    if (!g->is_array()) {
      r.Error("track.ground", "expected a list of [from, to] stretches");
      return;
    }
    for (size_t i = 0; i < g->size(); ++i) {
      const std::string path = "track.ground[" + std::to_string(i) + "]";
      const json& s = (*g)[i];
      Vec2 stretch;
      if (!s.is_array() || s.size() != 2 || !r.Number(s[0], path + "[0]", stretch.x) ||
          !r.Number(s[1], path + "[1]", stretch.y)) {
        if (!s.is_array() || s.size() != 2) r.Error(path, "expected [from, to]");
        continue;
      }
      if (stretch.y <= stretch.x) {
        r.Error(path, "a stretch must end after it starts");
        continue;
      }
      out.ground.push_back(stretch);
    }
    if (out.ground.empty()) r.Error("track.ground", "no usable stretch: the whole track is road");
  }
}

void ReadPlacement(Reader& r, const json& p, const std::string& path, LevelLayout& out) {
  if (!p.is_object()) {
    r.Error(path, "expected an object");
    return;
  }
  r.UnknownKeys(p, path,
                {"distance", "side", "height", "yaw", "template", "name", "overrides", "gates", "comment"});
  LevelPlacement placement;
  placement.path = path;
  auto d = p.find("distance");
  if (d == p.end()) {
    r.Error(Reader::Join(path, "distance"), "missing");
    return;
  }
  if (!r.Number(*d, Reader::Join(path, "distance"), placement.distance)) return;
  if (placement.distance < 0.0f) {
    r.Error(Reader::Join(path, "distance"), "expected a distance of 0 or more");
    return;
  }
  auto t = p.find("template");
  if (t == p.end() || !t->is_string() || t->get<std::string>().empty()) {
    r.Error(Reader::Join(path, "template"), "expected a template name");
    return;
  }
  placement.templateName = t->get<std::string>();
  r.OptionalNumber(p, "side", path, placement.side);
  r.OptionalNumber(p, "height", path, placement.height);
  r.OptionalNumber(p, "yaw", path, placement.yaw);
  if (auto n = p.find("name"); n != p.end()) {
    if (n->is_string())
      placement.name = n->get<std::string>();
    else
      r.Error(Reader::Join(path, "name"), "expected a string");
  }
  if (auto o = p.find("overrides"); o != p.end()) {
    if (o->is_object())
      placement.overrides = *o;
    else
      r.Error(Reader::Join(path, "overrides"), "expected an object");
  }
  if (auto g = p.find("gates"); g != p.end()) placement.gates = *g;  // read by GateSpec
  out.placements.push_back(std::move(placement));
}

}  // namespace

std::filesystem::path LevelLayout::FileOf(const std::string& name) {
  return engine::ContentLoader::Root() / "levels" / (name + ".json");
}

bool LevelLayout::Load(const std::string& name, LevelLayout& out, std::vector<std::string>& errors) {
  const auto file = FileOf(name);
  const std::string display = engine::ContentLoader::DisplayPath(file);
  const size_t before = errors.size();
  out = LevelLayout{};
  out.file = display;
  out.name = name;
  std::string text;
  std::error_code ec;
  const bool validName = !name.empty() && name.find('/') == std::string::npos &&
                         name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
  const auto size = validName ? std::filesystem::file_size(file, ec) : 0;
  if (!validName || ec) {
    errors.push_back(display + ": cannot read the level file");
  } else if (size > kMaxFileBytes) {
    errors.push_back(display + ": the file is larger than 4 MiB");
  } else {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    Parse(text, display, out, errors);
  }
  if (out.points.empty()) out.points = {Vec3(0.0f), Vec3(0, 0, kFallbackLength)};
  return errors.size() == before;
}

bool LevelLayout::Parse(const std::string& text, const std::string& display, LevelLayout& out,
                        std::vector<std::string>& errors) {
  const size_t before = errors.size();
  out.file = display;
  Reader r(display, errors);
  json j;
  try {
    j = json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    errors.push_back(display + ": " + e.what());
    j = json();
  }
  if (!j.is_object()) {
    if (errors.size() == before) errors.push_back(display + ": expected an object at the top");
  } else {
    r.UnknownKeys(j, "", {"name", "track", "finish", "placements", "comment"});
    if (auto n = j.find("name"); n != j.end()) {
      if (n->is_string())
        out.name = n->get<std::string>();
      else
        r.Error("name", "expected a string");
    }
    if (auto t = j.find("track"); t != j.end())
      ReadTrack(r, *t, out);
    else
      r.Error("track", "missing");
    r.OptionalNumber(j, "finish", "", out.finish);
    if (auto p = j.find("placements"); p != j.end()) {
      if (!p->is_array()) {
        r.Error("placements", "expected a list");
      } else if (p->size() > kMaxPlacements) {
        r.Error("placements", "more than 4096 placements");
      } else {
        for (size_t i = 0; i < p->size(); ++i)
          ReadPlacement(r, (*p)[i], "placements[" + std::to_string(i) + "]", out);
      }
    }
  }
  if (out.points.empty()) out.points = {Vec3(0.0f), Vec3(0, 0, kFallbackLength)};
  return errors.size() == before;
}

std::vector<std::string> LevelLayout::AllNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(engine::ContentLoader::Root() / "levels", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
// `sawdash --check-content` reads the level files too.
const bool kLevelsValidated = engine::ContentLoader::AddValidator([](engine::ContentErrors& errors) {
  for (const std::string& name : LevelLayout::AllNames()) {
    LevelLayout layout;
    std::vector<std::string> problems;
    LevelLayout::Load(name, layout, problems);
    for (auto& p : problems) errors.Add(std::move(p));
  }
});
}  // namespace
