/*
 * Reads level files into a LevelLayout and checks them, along with the templates and scenes that
 * name them. Load guards the name and size and hands the text to Parse, which goes through the
 * JSON with a Reader, keeps what is usable and adds a line for what is not. Check then measures
 * the track as a spline and compares distances and template names with it and the content folder.
 * The validator at the end runs both on every level inside the content folder, then looks for
 * broken level names in the other files.
 */
#include "game/level/LevelLayout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/spline/SplinePath.h"

using engine::Vec2;
using engine::Vec3;
using nlohmann::json;

namespace {

// 4 shifted left by 20 bits is 4,194,304 bytes. Load's message spells the limit out as 4 MiB, so
// the two change together.
constexpr size_t kMaxFileBytes = 4u << 20;
// The message in Parse repeats this number as text.
constexpr size_t kMaxPlacements = 4096;

// Reads single values out of the JSON and reports the bad ones under file and field. A value is
// written to its output when it is good and left alone otherwise, so defaults survive bad input.
// It holds a reference to the error list, which must outlive it.
class Reader {
 public:
  Reader(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

  void Error(const std::string& path, const std::string& message) {
    errors_.push_back(file_ + ": " + path + ": " + message);
  }
  static std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "." + b; }

  bool Number(const json& v, const std::string& path, float& out) {
    // The type is tested first, because get<double>() throws on a value that is not a number.
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
      Error(path, "expected a number");
      return false;
    }
    // 1e38 is a finite float and 1e308 a finite double; neither is a place on a track.
    if (std::fabs(v.get<double>()) > LevelLayout::kMaxCoordinate) {
      Error(path, "expected a number between -100000 and 100000");
      return false;
    }
    out = v.get<float>();
    return true;
  }
  /// An optional number field; keeps `out` when absent or bad.
  void OptionalNumber(const json& obj, const char* key, const std::string& path, float& out) {
    // With an empty path Join gives the bare key, so a field at the top is reported as "finish"
    // and not ".finish".
    if (auto it = obj.find(key); it != obj.end()) Number(*it, Join(path, key), out);
  }
  bool Vector(const json& v, const std::string& path, Vec3& out) {
    if (!v.is_array() || v.size() != 3) {
      Error(path, "expected [x, y, z]");
      return false;
    }
    // Read into a local first: in [1, 2, "a"] the third value fails, and `out` must not keep the
    // first two.
    Vec3 r;
    for (int i = 0; i < 3; ++i)
      if (!Number(v[static_cast<size_t>(i)], path + "[" + std::to_string(i) + "]", r[i])) return false;
    out = r;
    return true;
  }
  void UnknownKeys(const json& obj, const std::string& path, std::initializer_list<const char*> known) {
    for (const auto& item : obj.items()) {
      // A named copy of the key: lambdas cannot capture structured bindings before C++20's clang 16.
      const std::string& key = item.key();
      if (std::none_of(known.begin(), known.end(), [&key](const char* n) { return key == n; }))
        Error(Join(path, key), "unknown field");
    }
  }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
};

// Reads the track with a different strictness for each part: the points are taken all or none, a
// bad width keeps the default, and bad ground stretches are dropped one by one.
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
    // Goes on after a bad point, so one run reports all of them.
    for (size_t i = 0; i < p->size(); ++i) {
      Vec3 v;
      if (!r.Vector((*p)[i], "track.points[" + std::to_string(i) + "]", v)) ok = false;
      points.push_back(v);
    }
    // The count is tested when all points were good, so a bad point does not bring a second
    // message.
    if (ok && points.size() < 2) {
      r.Error("track.points", "a track needs at least two points");
      ok = false;
    }
    // Otherwise the points stay as they were; if that is empty, Parse puts in the fallback track.
    if (ok) out.points = std::move(points);
  }
  // A number can be well formed and still out of range, so it goes through a local: 0.5 is
  // refused, 0.6 taken.
  float width = out.width;
  if (auto w = track.find("width"); w != track.end() && r.Number(*w, "track.width", width)) {
    if (width <= 0.5f)
      r.Error("track.width", "expected a width above 0.5");
    else if (width > LevelLayout::kMaxWidth)
      r.Error("track.width", "expected a width of at most 100");
    else
      out.width = width;
  }
  if (auto g = track.find("ground"); g != track.end()) {
    if (!g->is_array()) {
      r.Error("track.ground", "expected a list of [from, to] stretches");
      return;
    }
    for (size_t i = 0; i < g->size(); ++i) {
      const std::string path = "track.ground[" + std::to_string(i) + "]";
      const json& s = (*g)[i];
      Vec2 stretch;
      // The order matters: the shape is tested before s[0] and s[1] are read, and the first
      // failure ends the chain.
      if (!s.is_array() || s.size() != 2 || !r.Number(s[0], path + "[0]", stretch.x) ||
          !r.Number(s[1], path + "[1]", stretch.y)) {
        // A bad number was already reported by Number, so this message is for a wrong shape.
        if (!s.is_array() || s.size() != 2) r.Error(path, "expected [from, to]");
        continue;
      }
      // Refuses [20, 10] and also the empty stretch [20, 20].
      if (stretch.y <= stretch.x) {
        r.Error(path, "a stretch must end after it starts");
        continue;
      }
      out.ground.push_back(stretch);
    }
    // An empty list, given or left over after bad stretches, means road everywhere, just as when
    // "ground" is absent.
    if (out.ground.empty()) r.Error("track.ground", "no usable stretch: the whole track is road");
  }
}

// Reads one placement. Without a usable distance and template it is reported and dropped, as there
// would be no place or object for it; a bad optional field is reported and keeps its default.
void ReadPlacement(Reader& r, const json& p, const std::string& path, LevelLayout& out) {
  if (!p.is_object()) {
    r.Error(path, "expected an object");
    return;
  }
  r.UnknownKeys(p, path,
                {"distance", "side", "height", "yaw", "template", "name", "overrides", "gates", "comment"});
  LevelPlacement placement;
  // Keeps the index in the file, which can differ from the index in out.placements: if
  // placements[1] is dropped, placements[2] becomes the second entry but is still reported under
  // its own number.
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
  // Kept as raw JSON of whatever type; LevelBuilder::WriteGates reports a wrong shape, since the
  // number of gates is known there.
  if (auto g = p.find("gates"); g != p.end()) placement.gates = *g;  // read by GateRule
  out.placements.push_back(std::move(placement));
}

}  // namespace

// Joins the name in as it stands, so a name taken from a file has to be tested before this path is
// used on disk.
std::filesystem::path LevelLayout::FileOf(const std::string& name) {
  return engine::ContentLoader::Root() / "levels" / (name + ".json");
}

// Fills `out` from the named level file and returns false if that added any problem. Even then
// `out` has at least two points, so the builder can go ahead with it.
bool LevelLayout::Load(const std::string& name, LevelLayout& out, std::vector<std::string>& errors) {
  const auto file = FileOf(name);
  const std::string display = engine::ContentLoader::DisplayPath(file);
  const size_t before = errors.size();
  // Starts from a fresh layout, so a reused one carries nothing over. The file's name serves as
  // the level's name until Parse finds a "name" field.
  out = LevelLayout{};
  out.file = display;
  out.name = name;
  std::string text;
  std::error_code ec;
  // The name must stay a single file in the levels folder, so separators and ".." are refused,
  // which also rules out a name like "a..b".
  const bool validName = !name.empty() && name.find('/') == std::string::npos &&
                         name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
  // The size is asked before reading, so a file over the limit is not loaded. With the error code
  // a missing file sets ec instead of throwing.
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
  // Parse does the same for the text it reads; this covers the branches that did not reach it.
  if (out.points.empty()) out.points = {Vec3(0.0f), Vec3(0, 0, kFallbackLength)};
  return errors.size() == before;
}

// Reads a level from text, with `display` as the file name in messages. It does not reset `out`:
// placements and ground are added to what is there, so callers pass a fresh layout.
bool LevelLayout::Parse(const std::string& text, const std::string& display, LevelLayout& out,
                        std::vector<std::string>& errors) {
  const size_t before = errors.size();
  out.file = display;
  Reader r(display, errors);
  json j;
  try {
    // Comments in the JSON are allowed. Exceptions are left on because their text says where the
    // syntax broke.
    j = json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    errors.push_back(display + ": " + e.what());
    j = json();
  }
  if (!j.is_object()) {
    // After a syntax error j is null and lands here too; the count keeps that from being reported
    // twice.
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
    // An absent finish is no problem here: the builder then picks a place near the end, and
    // LevelChecks asks for one.
    r.OptionalNumber(j, "finish", "", out.finish);
    if (auto p = j.find("placements"); p != j.end()) {
      if (!p->is_array()) {
        r.Error("placements", "expected a list");
      } else if (p->size() > kMaxPlacements) {
        // Too long a list is refused whole, not cut at the limit.
        r.Error("placements", "more than 4096 placements");
      } else {
        for (size_t i = 0; i < p->size(); ++i)
          ReadPlacement(r, (*p)[i], "placements[" + std::to_string(i) + "]", out);
      }
    }
  }
  // A straight track along z, so that the spline built from it has a length and a direction.
  if (out.points.empty()) out.points = {Vec3(0.0f), Vec3(0, 0, kFallbackLength)};
  return errors.size() == before;
}

// The names are file stems, as FileOf expects them. They are sorted because a directory is listed
// in no fixed order, and reports should come out the same each time. A missing folder gives an
// empty list.
std::vector<std::string> LevelLayout::AllNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(engine::ContentLoader::Root() / "levels", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Tests what needs the finished track or the content folder, which Parse does not look at. A
// negative finish passes here and is left to LevelChecks.
bool LevelLayout::Check(const LevelLayout& layout, std::vector<std::string>& errors) {
  const size_t before = errors.size();
  engine::Runtime& rt = engine::Runtime::Current();
  // Measured as the builder lays it: the spline through the points, not the polyline.
  engine::GameObject* probe = rt.CreateObject("LevelCheck", nullptr, &rt.templateStore());
  auto* path = probe->AddComponent<engine::SplinePath>();
  path->SetPoints(layout.points);
  const float length = path->Length();
  // The probe was needed for the length alone, so it goes before any test runs.
  rt.DestroyImmediate(probe);
  const std::string lengthText = std::to_string(static_cast<int>(length));
  auto error = [&](const std::string& field, const std::string& message) {
    errors.push_back(layout.file + ": " + field + ": " + message);
  };
  if (layout.finish > length) error("finish", "beyond the end of the track (" + lengthText + ")");
  // Just the start is tested: on a track 100 long [90, 120] passes, while [100, 120] covers
  // nothing and is reported.
  for (size_t i = 0; i < layout.ground.size(); ++i)
    if (layout.ground[i].x >= length)
      error("track.ground[" + std::to_string(i) + "]",
            "starts beyond the end of the track (" + lengthText + ")");
  // A placement beside the road is LevelChecks' to report (with the side it has).
  for (const LevelPlacement& p : layout.placements) {
    if (p.distance > length) error(p.path + ".distance", "beyond the end of the track (" + lengthText + ")");
    std::error_code ec;
    const auto file = engine::ContentLoader::Root() / "templates" / (p.templateName + ".json");
    // The name is judged before the disk is asked, so one with folders in it is reported as such
    // and not looked up.
    if (!engine::ContentLoader::IsPlainName(p.templateName))
      error(p.path + ".template",
            "\"" + p.templateName + "\" is not a template name (no folders, no \"..\")");
    else if (!std::filesystem::is_regular_file(file, ec))
      error(p.path + ".template", "unknown template \"" + p.templateName + "\"");
  }
  return errors.size() == before;
}

namespace {

// Every LevelBuilder of a template or scene file names a level file: walks the
// file's objects (components, children and overrides) for the "level" fields.
void CheckLevelReferences(const json& j, const std::string& path, const std::string& display,
                          std::vector<std::string>& errors, int depth = 0) {
  // Each step into a list or an object counts, so a nested child costs two levels: one for
  // "children" and one for its entry.
  if (depth > engine::ContentLoader::kMaxDepth) return;
  auto check = [&](const json& level, const std::string& field) {
    if (!level.is_string()) return;  // the content loader reports the type
    const std::string name = level.get<std::string>();
    std::error_code ec;
    // The tests go from the name itself to the file and then to where it lies, and the first that
    // fails gives the one message for this field.
    if (!engine::ContentLoader::IsPlainName(name))
      errors.push_back(display + ": " + field + ": the level \"" + name + "\" leaves content/levels/");
    else if (!std::filesystem::is_regular_file(LevelLayout::FileOf(name), ec))
      errors.push_back(display + ": " + field + ": no level file \"" + name + ".json\" in content/levels/");
    else if (!engine::ContentLoader::InsideRoot(LevelLayout::FileOf(name)))
      errors.push_back(display + ": " + field + ": the level \"" + name +
                       "\" lies outside the content folder");
  };
  auto join = [&](const std::string& key) { return path.empty() ? key : path + "." + key; };
  if (j.is_array()) {
    // Entries are walked with their index in the path, giving names such as
    // "objects[0].components[2].level".
    for (size_t i = 0; i < j.size(); ++i)
      CheckLevelReferences(j[i], path + "[" + std::to_string(i) + "]", display, errors, depth + 1);
    return;
  }
  if (!j.is_object()) return;
  // A "type" that is not a string compares unequal and is passed over without an exception.
  if (auto t = j.find("type"); t != j.end() && *t == "LevelBuilder")
    if (auto l = j.find("level"); l != j.end()) check(*l, join("level"));
  if (auto o = j.find("overrides"); o != j.end() && o->is_object())
    for (const auto& item : o->items()) {
      const std::string& key = item.key();
      // An override key names the builder alone or after a child path. ":LevelBuilder" has 13
      // characters, so the size test asks for a path in front of the colon.
      const bool builder = key == "LevelBuilder" || (key.size() > 13 && key.ends_with(":LevelBuilder"));
      if (builder && item.value().is_object())
        if (auto l = item.value().find("level"); l != item.value().end())
          check(*l, join("overrides." + key + ".level"));
    }
  // Descends into these three keys and no others; other nested data is not searched.
  for (const char* key : {"objects", "components", "children"})
    if (auto c = j.find(key); c != j.end()) CheckLevelReferences(*c, join(key), display, errors, depth + 1);
}

// Checks the .json files directly in one folder, without its subfolders, in sorted order so the
// report is stable.
void CheckLevelReferencesIn(const std::filesystem::path& folder, std::vector<std::string>& errors) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string text, problem;
    if (!engine::ContentLoader::ReadText(file, text, problem)) continue;  // the content loader reports it
    // Parsed without exceptions: broken JSON gives a discarded value, which the next line skips.
    const json j = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (!j.is_discarded()) CheckLevelReferences(j, "", engine::ContentLoader::DisplayPath(file), errors);
  }
}

// `sawdash --check-content` reads the level files too, and what names them.
const bool kLevelsValidated = engine::ContentLoader::AddValidator([](engine::ContentErrors& errors) {
  std::vector<std::string> problems;
  for (const std::string& name : LevelLayout::AllNames()) {
    // Tested before loading, so a file that lies elsewhere is reported but not read.
    if (!engine::ContentLoader::InsideRoot(LevelLayout::FileOf(name))) {
      problems.push_back(engine::ContentLoader::DisplayPath(LevelLayout::FileOf(name)) +
                         ": the file lies outside the content folder");
      continue;
    }
    LevelLayout layout;
    LevelLayout::Load(name, layout, problems);
    // Runs even after a failed Load, on whatever was kept, so reading problems and misplaced
    // distances show up in one go.
    LevelLayout::Check(layout, problems);
  }
  CheckLevelReferencesIn(engine::ContentLoader::Root() / "templates", problems);
  CheckLevelReferencesIn(engine::ContentLoader::Root() / "scenes", problems);
  for (auto& p : problems) errors.Add(std::move(p));
});
}  // namespace
