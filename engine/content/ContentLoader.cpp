/*
 * Reads JSON from the content folder and builds GameObjects from it, either as templates in the
 * Runtime's template store or as the objects of a scene. Text is parsed under a depth limit, then
 * FileBuilder creates the objects, and only after that are component fields read, because they may
 * refer to other objects of the file. Faults collect in a ContentErrors, and a file that adds an
 * error has its objects destroyed. InstallScenes gives the Runtime its build list and scene
 * loader, and ValidateAll puts the templates and listed scenes through the same loading code.
 */
#include "engine/content/ContentLoader.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/JsonFields.h"
#include "engine/content/Resources.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/core/Runtime.h"

#ifndef SAWDASH_DEFAULT_CONTENT
#define SAWDASH_DEFAULT_CONTENT "content"
#endif

namespace engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The environment is read once, on the first call: SAWDASH_CONTENT names the folder itself,
// SAWDASH_ROOT its parent, and the compiled-in default comes last. SetRoot overwrites the result.
fs::path& RootPath() {
  static fs::path root = [] {
    if (const char* c = std::getenv("SAWDASH_CONTENT")) return fs::path(c);
    if (const char* r = std::getenv("SAWDASH_ROOT")) return fs::path(r) / "content";
    return fs::path(SAWDASH_DEFAULT_CONTENT);
  }();
  return root;
}

bool ReadFile(const fs::path& file, std::string& text, std::string& error) {
  std::error_code ec;
  // The size is checked before reading, so an oversized file is never pulled into memory. A
  // missing file already fails here.
  const auto size = fs::file_size(file, ec);
  if (ec) {
    error = "cannot read the file";
    return false;
  }
  if (size > ContentLoader::kMaxFileBytes) {
    error = "the file is larger than 8 MiB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

// The parser gives the outermost object or array depth 0, so exactly kMaxDepth levels are accepted
// and the next one is refused. Comments in the JSON are allowed.
bool Parse(const std::string& text, const std::string& display, json& out, ContentErrors& errors) {
  int depth = 0;
  bool tooDeep = false;
  auto cb = [&](int d, json::parse_event_t ev, json&) {
    if (ev == json::parse_event_t::object_start || ev == json::parse_event_t::array_start) {
      depth = d;
      if (d >= ContentLoader::kMaxDepth) tooDeep = true;
    }
    return !tooDeep;
  };
  try {
    out = json::parse(text, cb, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    errors.Add(display + ": " + (tooDeep ? std::string("nesting deeper than 64 levels") : e.what()));
    return false;
  }
  // A callback that refuses a value makes the parser leave it out, not fail, so the flag has to be
  // tested after a parse that returned normally.
  if (tooDeep) {
    errors.Add(display + ": nesting deeper than 64 levels");
    return false;
  }
  (void)depth;
  return true;
}

// Builds the objects of one file, then applies fields once every object exists
// (so references can point forward).
class FileBuilder {
 public:
  FileBuilder(std::string display, Scene* scene, bool sceneFile, ContentErrors& errors)
      : display_(std::move(display)), scene_(scene), sceneFile_(sceneFile), errors_(errors) {}

  // Makes one object and, by recursion, its children; `path` is the place shown in messages, such
  // as objects[2].children[0]. A bad value is reported and the build goes on, so one run can show
  // several faults. Null comes back only when there is no object to fill.
  GameObject* Build(const json& obj, Transform* parent, const std::string& path) {
    if (!obj.is_object()) {
      Error(path, "expected an object");
      return nullptr;
    }
    GameObject* go = nullptr;
    if (auto t = obj.find("template"); t != obj.end()) {
      go = BuildInstance(obj, *t, parent, path);
      // An instance keeps the template's name unless the scene renames it.
      if (go && obj.contains("name")) go->SetName(Str(obj, "name", path, go->name()));
    } else {
      go = Runtime::Current().CreateObject(Str(obj, "name", path, "GameObject"), parent,
                                           parent ? nullptr : scene_);
    }
    if (!go) return nullptr;
    // Recorded as soon as it exists, so that DestroyAll can reach it if something later in the
    // file fails.
    created_.push_back(go);
    if (obj.contains("tag")) go->SetTag(Str(obj, "tag", path, go->tag()));
    if (auto l = obj.find("layer"); l != obj.end()) {
      if (l->is_number_integer() && l->get<int>() >= 0 && l->get<int>() <= 31)
        go->SetLayer(l->get<int>());
      else
        Error(Join(path, "layer"), "expected integer 0..31");
    }
    ReadTransform(obj, go, path);
    if (auto a = obj.find("active"); a != obj.end()) {
      if (a->is_boolean())
        go->SetActive(a->get<bool>());
      else
        Error(Join(path, "active"), "expected boolean");
    }
    if (auto cs = obj.find("components"); cs != obj.end()) {
      if (!cs->is_array()) {
        Error(Join(path, "components"), "expected a list");
      } else {
        for (size_t i = 0; i < cs->size(); ++i)
          AddComponent((*cs)[i], go, Join(path, "components") + Index(i));
      }
    }
    if (auto ch = obj.find("children"); ch != obj.end()) {
      if (!ch->is_array()) {
        Error(Join(path, "children"), "expected a list");
      } else {
        for (size_t i = 0; i < ch->size(); ++i)
          Build((*ch)[i], go->transform(), Join(path, "children") + Index(i));
      }
    }
    // Unknown keys are errors, so a misspelt field does not silently leave the default in place.
    // The key "comment" is accepted and read by nothing here.
    for (auto& item : obj.items()) {
      static const char* known[] = {"name",  "tag",        "layer",    "active",   "position",  "rotation",
                                    "scale", "components", "children", "template", "overrides", "comment"};
      // A named key, not a structured binding: clang before 16 cannot capture those in a lambda.
      const std::string& k = item.key();
      if (std::find_if(std::begin(known), std::end(known), [&](const char* n) { return k == n; }) ==
          std::end(known))
        Error(Join(path, k), "unknown field");
    }
    return go;
  }

  void AddRoot(GameObject* go, const std::string& name) { roots_.emplace_back(name, go); }

  // Call this after every root has been added, since Resolve searches roots_. Entries are read in
  // the order they were queued, so an instance's overrides come before the components its own file
  // entry adds.
  void ApplyFields() {
    for (auto& p : pending_) {
      JsonFieldReader reader(
          *p.node, display_, p.path, [this](const json& v, std::string& err) { return Resolve(v, err); },
          errors_.messages, &errors_.warnings);
      p.component->Fields(reader);
      // AddComponent has already used type and enabled, so the field reader must not take them for
      // unknown keys.
      if (p.strict) reader.ReportUnknownKeys({"type", "enabled", "comment"});
    }
  }

  // Goes from newest to oldest and destroys only objects without a parent; the others are left to
  // go with their root. Objects already destroyed are skipped.
  void DestroyAll() {
    for (auto it = created_.rbegin(); it != created_.rend(); ++it)
      if ((*it)->IsAlive() && !(*it)->transform()->parent()) Runtime::Current().DestroyImmediate(*it);
  }

 private:
  // A component whose fields are still to be read. `node` points into the parsed JSON, so that
  // document must stay alive and unchanged until ApplyFields has run.
  struct Pending {
    Component* component;
    const json* node;
    std::string path;
    bool strict;
  };

  // An empty base gives the bare name, so a field at the top of a template is reported as "tag"
  // and not as ".tag".
  static std::string Join(const std::string& base, const std::string& name) {
    return base.empty() ? name : base + "." + name;
  }
  static std::string Index(size_t i) { return "[" + std::to_string(i) + "]"; }
  void Error(const std::string& path, const std::string& m) {
    errors_.Add(display_ + ": " + path + ": " + m);
  }

  // A missing key gives the fallback without a message; a value of the wrong type gives it too,
  // but with an error.
  std::string Str(const json& obj, const char* key, const std::string& path, std::string fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_string()) {
      Error(Join(path, key), "expected string");
      return fallback;
    }
    return it->get<std::string>();
  }

  void ReadTransform(const json& obj, GameObject* go, const std::string& path) {
    std::vector<std::string> errs;
    JsonFieldReader r(obj, display_, path, nullptr, errs);
    Transform* t = go->transform();
    // The object's present values are the starting point, because an instance already carries the
    // transform its template gave it. No resolver is passed above, as none of the three fields is
    // a reference.
    Vec3 p = t->localPosition(), s = t->localScale();
    Quat q = t->localRotation();
    r.Visit("position", p);
    r.Visit("rotation", q);
    r.Visit("scale", s);
    for (auto& e : errs) errors_.Add(e);
    t->SetLocalPosition(p);
    t->SetLocalRotation(q);
    t->SetLocalScale(s);
  }

  // Copies the named template and queues the entry's overrides. They are not applied here because
  // an override may refer to an object that comes later in the file.
  GameObject* BuildInstance(const json& obj, const json& name, Transform* parent, const std::string& path) {
    if (!name.is_string()) {
      Error(Join(path, "template"), "expected string");
      return nullptr;
    }
    GameObject* tpl = Resources::Load(name.get<std::string>());
    if (!tpl) {
      Error(Join(path, "template"), "unknown template " + Quoted(name.get<std::string>()));
      return nullptr;
    }
    GameObject* go = parent ? Instantiate(tpl, parent) : InstantiateInto(tpl);
    // A validation pass builds no root instances, so their overrides have nothing to land on.
    if (!go) return nullptr;
    if (auto ov = obj.find("overrides"); ov != obj.end()) {
      if (!ov->is_object()) {
        Error(Join(path, "overrides"), "expected an object");
      } else {
        for (auto& [key, fields] : ov->items())
          ApplyOverride(go, key, fields, Join(Join(path, "overrides"), key));
      }
    }
    return go;
  }

  GameObject* InstantiateInto(GameObject* tpl) {
    GameObject* go = Instantiate(tpl, nullptr);
    if (go && go->scene() != scene_ && scene_ && scene_->kind() == SceneKind::Templates) {
      // A template that nests another template: rebuild the copy inside the store.
      Runtime::Current().DestroyImmediate(go);
      return nullptr;
    }
    return go;
  }

  // The key is a component type, with an optional child in front of a colon: "Blade:AudioSource"
  // means the AudioSource on the child Blade, and "AudioSource" alone the one on the instance
  // itself. The first colon splits the key. When an object has two components of the type, the
  // first one is taken.
  void ApplyOverride(GameObject* go, const std::string& key, const json& fields, const std::string& path) {
    std::string child, type = key;
    if (auto colon = key.find(':'); colon != std::string::npos) {
      child = key.substr(0, colon);
      type = key.substr(colon + 1);
    }
    Transform* t = child.empty() ? go->transform() : go->transform()->Find(child);
    if (!t) {
      Error(path, "no child " + Quoted(child));
      return;
    }
    for (auto& c : t->gameObject()->components())
      if (type == c->TypeName()) {
        if (!fields.is_object()) {
          Error(path, "expected an object");
          return;
        }
        pending_.push_back({c.get(), &fields, path, true});
        return;
      }
    Error(path, "no component " + Quoted(type));
  }

  // Adds the component at once but only queues its fields, so that it exists before any field is
  // read.
  void AddComponent(const json& c, GameObject* go, const std::string& path) {
    if (!c.is_object()) {
      Error(path, "expected an object");
      return;
    }
    auto t = c.find("type");
    if (t == c.end() || !t->is_string()) {
      Error(Join(path, "type"), "expected a component type name");
      return;
    }
    const std::string type = t->get<std::string>();
    if (type == "Transform") {
      Error(Join(path, "type"), "the Transform is given by position/rotation/scale");
      return;
    }
    Component* comp = go->AddComponentByName(type);
    if (!comp) {
      Error(Join(path, "type"), "unknown component type " + Quoted(type));
      return;
    }
    if (auto e = c.find("enabled"); e != c.end()) {
      // Only a Behaviour can be switched off; on other components a boolean is accepted and has no
      // effect.
      auto* b = dynamic_cast<Behaviour*>(comp);
      if (!e->is_boolean())
        Error(Join(path, "enabled"), "expected boolean");
      else if (b)
        b->SetEnabled(e->get<bool>());
    }
    pending_.push_back({comp, &c, path, true});
  }

  // Turns a reference value into an object: {"template": "X"} means the template X, {"ref": "A/B"}
  // an object of this file. Null with `err` untouched means the value has neither form; null with
  // `err` set means the form was right but nothing was found.
  Object* Resolve(const json& v, std::string& err) {
    if (!v.is_object()) return nullptr;
    if (auto t = v.find("template"); t != v.end() && v.size() == 1) {
      if (!t->is_string()) return nullptr;
      GameObject* g = Resources::Load(t->get<std::string>());
      if (!g) err = "unknown template " + Quoted(t->get<std::string>());
      return g;
    }
    auto r = v.find("ref");
    if (r == v.end() || !r->is_string()) return nullptr;
    const std::string path = r->get<std::string>();
    GameObject* found = nullptr;
    if (sceneFile_) {
      // In a scene the first part of the path names a root and the rest is searched below it.
      // "Player/Blade" tries each root called Player until one has a Blade, so roots may share a
      // name.
      const size_t slash = path.find('/');
      const std::string head = path.substr(0, slash);
      for (auto& [name, root] : roots_) {
        if (root->name() != head) continue;
        if (slash == std::string::npos) {
          found = root;
        } else if (Transform* t = root->transform()->Find(path.substr(slash + 1))) {
          found = t->gameObject();
        }
        if (found) break;
      }
    } else if (!roots_.empty()) {
      // In a template the path starts below the root: "Blade" is searched from the root, and an
      // empty path is the root itself.
      GameObject* root = roots_.front().second;
      if (path.empty())
        found = root;
      else if (Transform* t = root->transform()->Find(path))
        found = t->gameObject();
    }
    if (!found) err = "no object at " + Quoted(path);
    return found;
  }

  std::string display_;
  Scene* scene_;
  bool sceneFile_;
  ContentErrors& errors_;
  std::vector<std::pair<std::string, GameObject*>> roots_;
  std::vector<GameObject*> created_;
  std::vector<Pending> pending_;
};

// Used when the caller passed no list of its own, so that the faults end up in the log and are not
// lost.
void Report(const ContentErrors& e) {
  for (auto& m : e.warnings) Log::Warning(m);
  for (auto& m : e.messages) Log::Warning(m);
}

}  // namespace

void ContentLoader::SetRoot(fs::path root) { RootPath() = std::move(root); }
const fs::path& ContentLoader::Root() { return RootPath(); }

// Looks at the text alone, not at the disk: "Level1" passes, while "a/b", an empty name and even
// "x..y" do not.
bool ContentLoader::IsPlainName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Both paths are made absolute and their links followed before they are compared, so a link inside
// the folder that leads out of it counts as outside. The file itself need not exist. A filesystem
// error gives false.
bool ContentLoader::InsideRoot(const fs::path& file) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::absolute(Root(), ec), ec);
  if (ec) return false;
  const fs::path real = fs::weakly_canonical(fs::absolute(file, ec), ec);
  if (ec) return false;
  // Component by component, so that "content2/x" is not taken to be inside "content".
  auto r = root.begin(), f = real.begin();
  for (; r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // the empty last element of a root ending in a separator
    if (f == real.end() || *r != *f) return false;
  }
  return true;
}

// The place is tested before the file is touched, so a path outside the folder fails for that
// reason whether or not the file exists.
bool ContentLoader::ReadText(const fs::path& file, std::string& text, std::string& error) {
  if (!InsideRoot(file)) {
    error = "the file lies outside the content folder";
    return false;
  }
  return ReadFile(file, text, error);
}

// Shows a file relative to the folder that holds the root: with the root at /game/content, the
// file /game/content/scenes/a.json becomes content/scenes/a.json. A file outside that folder is
// shown as it was passed in.
std::string ContentLoader::DisplayPath(const fs::path& file) {
  std::error_code ec;
  // A root such as "content" has no parent part, so the current folder serves as the base.
  const fs::path base = RootPath().parent_path().empty() ? fs::current_path() : RootPath().parent_path();
  // The folder is resolved, the file's own name is not: a linked file is named as the content names it.
  fs::path rel = file.has_filename() && file.has_parent_path()
                     ? fs::relative(file.parent_path(), base, ec) / file.filename()
                     : fs::relative(file, base, ec);
  if (ec || rel.empty() || rel.native().starts_with("..")) return file.string();
  return rel.lexically_normal().string();
}

GameObject* ContentLoader::LoadTemplateText(const std::string& text, const std::string& display,
                                            ContentErrors* out) {
  ContentErrors local;
  ContentErrors& errors = out ? *out : local;
  // The caller's list may already hold errors from other files, so only growth counts: 3 before
  // and 3 after is a success. Warnings do not fail the file.
  const size_t before = errors.messages.size();
  json j;
  if (!Parse(text, display, j, errors)) {
    if (!out) Report(errors);
    return nullptr;
  }
  Runtime& rt = Runtime::Current();
  // Templates are built in the store: they never wake up.
  FileBuilder b(display, &rt.templateStore(), false, errors);
  // Parsing comes first so that a syntax error returns before a build is opened. From here to
  // EndBuild there is no return, which keeps the two calls paired.
  rt.BeginBuild();
  GameObject* root = nullptr;
  if (!j.is_object()) {
    errors.Add(display + ": expected an object at the top");
  } else {
    root = b.Build(j, nullptr, "");
    if (root) {
      // The root is added before the fields are read, because references within a template are
      // searched from it.
      b.AddRoot(root, root->name());
      b.ApplyFields();
    }
  }
  rt.EndBuild();
  if (errors.messages.size() != before) {
    b.DestroyAll();
    if (!out) Report(errors);
    return nullptr;
  }
  if (!out) Report(errors);  // what the file survived
  return root;
}

// Adds the objects of the file to `scene`. The top of the file must hold an "objects" list, which
// may be empty. All roots are built before any field is read, so a reference in the first object
// can name the last.
bool ContentLoader::LoadSceneText(const std::string& text, const std::string& display, Scene& scene,
                                  ContentErrors* out) {
  ContentErrors local;
  ContentErrors& errors = out ? *out : local;
  const size_t before = errors.messages.size();
  json j;
  if (!Parse(text, display, j, errors)) {
    if (!out) Report(errors);
    return false;
  }
  Runtime& rt = Runtime::Current();
  FileBuilder b(display, &scene, true, errors);
  rt.BeginBuild();
  auto objs = j.is_object() ? j.find("objects") : j.end();
  if (!j.is_object() || objs == j.end() || !objs->is_array()) {
    errors.Add(display + ": objects: expected a list of objects");
  } else {
    for (size_t i = 0; i < objs->size(); ++i)
      if (GameObject* g = b.Build((*objs)[i], nullptr, "objects[" + std::to_string(i) + "]"))
        b.AddRoot(g, g->name());
    b.ApplyFields();
  }
  const bool ok = errors.messages.size() == before;
  // This runs before EndBuild, so the objects of a failed file are gone by the time the build
  // closes.
  if (!ok) b.DestroyAll();
  rt.EndBuild();
  if (!out) Report(errors);  // the errors of a failed file, or what a loaded one survived
  return ok;
}

// A file that cannot be read is reported as a parse fault would be: into `out` when it is given,
// otherwise to the log.
GameObject* ContentLoader::LoadTemplateFile(const fs::path& file, ContentErrors* out) {
  std::string text, err;
  const std::string display = DisplayPath(file);
  if (!ReadFile(file, text, err)) {
    if (out)
      out->Add(display + ": " + err);
    else
      Log::Warning(display + ": " + err);
    return nullptr;
  }
  return LoadTemplateText(text, display, out);
}

bool ContentLoader::LoadSceneFile(const fs::path& file, Scene& scene, ContentErrors* out) {
  std::string text, err;
  const std::string display = DisplayPath(file);
  if (!ReadFile(file, text, err)) {
    if (out)
      out->Add(display + ": " + err);
    else
      Log::Warning(display + ": " + err);
    return false;
  }
  return LoadSceneText(text, display, scene, out);
}

// Reads build.json and installs the scene loader. The loader is set even when the file is
// unreadable or malformed; the Runtime then keeps the build list it had.
bool ContentLoader::InstallScenes(Runtime& rt, ContentErrors* out) {
  ContentErrors local;
  ContentErrors& errors = out ? *out : local;
  const fs::path file = Root() / "build.json";
  const std::string display = DisplayPath(file);
  std::string text, err;
  json j;
  if (!ReadFile(file, text, err)) {
    errors.Add(display + ": " + err);
  } else if (Parse(text, display, j, errors)) {
    auto s = j.is_object() ? j.find("scenes") : j.end();
    if (s == j.end() || !s->is_array()) {
      errors.Add(display + ": scenes: expected a list of scene names");
    } else {
      std::vector<std::string> names;
      for (size_t i = 0; i < s->size(); ++i) {
        const std::string field = display + ": scenes[" + std::to_string(i) + "]: ";
        if (!(*s)[i].is_string()) {
          errors.Add(field + "expected string");
        } else if (!IsPlainName((*s)[i].get<std::string>())) {
          // A scene is a file of scenes/: a name with folders in it could point outside the content.
          errors.Add(field + "\"" + (*s)[i].get<std::string>() +
                     "\" is not a scene name (no folders, no \"..\")");
          names.push_back("");  // keeps the build indices of the scenes after it
        } else {
          names.push_back((*s)[i].get<std::string>());
        }
      }
      rt.SetBuildList(names);
    }
  }
  // The build list and the content root are looked up on each call, so a later SetBuildList or
  // SetRoot applies to the next load. The empty name of a refused entry is treated like an index
  // out of range.
  rt.SetSceneLoader([&rt](int index, Scene& scene) {
    const auto& list = rt.BuildList();
    if (index < 0 || static_cast<size_t>(index) >= list.size() || list[static_cast<size_t>(index)].empty()) {
      Log::Warning("LoadScene: no scene at build index " + std::to_string(index));
      return false;
    }
    return LoadSceneFile(Root() / "scenes" / (list[static_cast<size_t>(index)] + ".json"), scene);
  });
  if (!out) Report(errors);
  return errors.ok();
}

namespace {
// The list is made on first use, so AddValidator can be called while other source files are still
// initialising their statics, in whatever order that happens.
std::vector<ContentLoader::Validator>& Validators() {
  static std::vector<ContentLoader::Validator> validators;
  return validators;
}
}  // namespace

// The result is always true, which lets the call initialise a variable at namespace scope.
bool ContentLoader::AddValidator(Validator validator) {
  Validators().push_back(std::move(validator));
  return true;
}

// Collects the faults of build.json, the templates and the listed scenes in one list, then runs
// the added validators; a faulty file does not stop the rest. The current Runtime is changed on
// the way, as its build list and scene loader are installed.
ContentErrors ContentLoader::ValidateAll() {
  ContentErrors errors;
  Runtime& rt = Runtime::Current();
  // This has to come first, because the scene loop below goes through the build list it sets.
  InstallScenes(rt, &errors);
  std::error_code ec;
  std::vector<fs::path> templates;
  // With the error code passed in, a missing folder gives an empty loop and not an exception.
  for (auto& e : fs::directory_iterator(Root() / "templates", ec))
    if (e.path().extension() == ".json") templates.push_back(e.path());
  // Directory order is unspecified, so the files are sorted to keep the messages in the same order
  // from run to run.
  std::sort(templates.begin(), templates.end());
  for (auto& t : templates) {
    if (!InsideRoot(t))
      errors.Add(DisplayPath(t) + ": the file lies outside the content folder");
    else
      LoadTemplateFile(t, &errors);
  }
  for (size_t i = 0; i < rt.BuildList().size(); ++i) {
    if (rt.BuildList()[i].empty()) continue;  // reported by InstallScenes
    const fs::path file = Root() / "scenes" / (rt.BuildList()[i] + ".json");
    if (!InsideRoot(file)) {
      errors.Add(DisplayPath(file) + ": the file lies outside the content folder");
      continue;
    }
    // A store-kind scratch scene: validated objects never wake up.
    Scene scratch(SceneKind::Templates, rt.BuildList()[i], static_cast<int>(i));
    LoadSceneFile(file, scratch, &errors);
    // The objects are destroyed while their scene still exists; scratch itself ends with this turn
    // of the loop.
    for (GameObject* g : scratch.GetRootGameObjects()) rt.DestroyImmediate(g);
  }
  // Validators run before the warnings are moved, so a warning that one of them adds is counted as
  // an error too.
  for (const auto& validate : Validators()) validate(errors);
  // What the game survives is still a fault of the content.
  for (auto& w : errors.warnings) errors.messages.push_back(std::move(w));
  errors.warnings.clear();
  return errors;
}

}  // namespace engine
