/*
 * Copies an object tree in two passes. CloneTree first builds the objects and components and notes
 * in a CloneContext which copy belongs to which original; then CopyFields moves the field values
 * across, redirecting references through that map. A Recorder reads a component's fields into a
 * flat list and an Applier plays the list back into the copy. The whole job runs between
 * BeginBuild and EndBuild of the runtime.
 */
#include "engine/core/Instantiate.h"

#include <unordered_map>
#include <variant>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {

using Value = std::variant<bool, int, float, std::string, Vec2, Vec3, Vec4, Quat, Object*, size_t>;

// Records a component's fields in visit order...
class Recorder final : public FieldVisitor {
 public:
  // Field names are not kept, so position is the only link between source and copy: Fields has to
  // visit the same members in the same order on both.
  std::vector<Value> values;
  void Visit(const char*, bool& v) override { values.emplace_back(v); }
  void Visit(const char*, int& v) override { values.emplace_back(v); }
  void Visit(const char*, float& v) override { values.emplace_back(v); }
  void Visit(const char*, std::string& v) override { values.emplace_back(v); }
  void Visit(const char*, Vec2& v) override { values.emplace_back(v); }
  void Visit(const char*, Vec3& v) override { values.emplace_back(v); }
  void Visit(const char*, Vec4& v) override { values.emplace_back(v); }
  void Visit(const char*, Quat& v) override { values.emplace_back(v); }
  void VisitRef(const char*, RefBase& r, const RefType&) override { values.emplace_back(r.GetObject()); }
  // The count is stored ahead of the elements, so on playback the list's size is known before its
  // first element is visited.
  bool BeginList(const char*, size_t& count) override {
    values.emplace_back(count);
    return true;
  }
  void EndList() override {}
  bool BeginStruct(const char*) override { return true; }
  void EndStruct() override {}
};

// ...and plays them back into a fresh component of the same type.
class Applier final : public FieldVisitor {
 public:
  Applier(const std::vector<Value>& v, Object* (*remap)(Object*, void*), void* ctx)
      : values_(v), remap_(remap), ctx_(ctx) {}
  void Visit(const char*, bool& v) override { Take(v); }
  void Visit(const char*, int& v) override { Take(v); }
  void Visit(const char*, float& v) override { Take(v); }
  void Visit(const char*, std::string& v) override { Take(v); }
  void Visit(const char*, Vec2& v) override { Take(v); }
  void Visit(const char*, Vec3& v) override { Take(v); }
  void Visit(const char*, Vec4& v) override { Take(v); }
  void Visit(const char*, Quat& v) override { Take(v); }
  // A null reference stays null. Otherwise the target is remapped first and only then resolved, so
  // that type.resolve works on the copy's object and not on the original's.
  void VisitRef(const char*, RefBase& r, const RefType& type) override {
    Object* o = nullptr;
    Take(o);
    if (o && remap_) o = remap_(o, ctx_);
    r.Reset(o ? type.resolve(o) : nullptr);
  }
  bool BeginList(const char*, size_t& count) override {
    Take(count);
    return true;
  }
  void EndList() override {}
  bool BeginStruct(const char*) override { return true; }
  void EndStruct() override {}

 private:
  // A missing value or one of another type leaves the field as it was. next_ advances in either
  // case, so one mismatch doesn't shift the values after it.
  template <class T>
  void Take(T& out) {
    if (next_ < values_.size())
      if (const T* p = std::get_if<T>(&values_[next_])) out = *p;
    ++next_;
  }
  const std::vector<Value>& values_;
  size_t next_ = 0;
  Object* (*remap_)(Object*, void*);
  void* ctx_;
};

// The map holds objects, transforms and components alike, since a reference may point at any of
// them. The pairs in components wait for the field pass.
struct CloneContext {
  std::unordered_map<const Object*, Object*> map;
  std::vector<std::pair<Component*, Component*>> components;
};

// A target outside the copied tree isn't in the map and comes back unchanged, so the copy shares
// it with the original.
Object* RemapThroughContext(Object* o, void* ctx) {
  auto& map = static_cast<CloneContext*>(ctx)->map;
  auto it = map.find(o);
  return it == map.end() ? o : it->second;
}

// Builds structure only. Fields can't be copied here, because a reference may point at a sibling
// or child that has no copy yet.
GameObject* CloneTree(const GameObject* src, Transform* parent, Scene* scene, CloneContext& ctx) {
  Runtime& rt = Runtime::Current();
  GameObject* dst = rt.CreateObject(src->name(), parent, scene);
  dst->SetTag(src->tag());
  dst->SetLayer(src->layer());
  const Transform* st = src->transform();
  Transform* dt = dst->transform();
  dt->SetLocalPosition(st->localPosition());
  dt->SetLocalRotation(st->localRotation());
  dt->SetLocalScale(st->localScale());
  // A new object starts with its own flag on, so only the off state has to be carried over.
  if (!src->activeSelf()) dst->SetActive(false);
  ctx.map[src] = dst;
  ctx.map[st] = dt;
  for (auto& c : src->components()) {
    // CreateObject has already given the copy its Transform, whose pose and map entry are handled
    // above; adding it again here would make a second one.
    if (!c->IsAlive() || dynamic_cast<const Transform*>(c.get())) continue;
    Component* copy = dst->AddComponentByName(c->TypeName());
    if (!copy) {
      Log::Warning(std::string("Instantiate: component type \"") + c->TypeName() +
                   "\" is not registered; skipped");
      continue;
    }
    // The enabled flag is carried over by hand, apart from the field pass.
    if (auto* sb = dynamic_cast<Behaviour*>(c.get()))
      if (auto* db = dynamic_cast<Behaviour*>(copy); db && !sb->Enabled()) db->SetEnabled(false);
    ctx.map[c.get()] = copy;
    ctx.components.emplace_back(c.get(), copy);
  }
  for (Transform* ch : st->children())
    if (ch->IsAlive()) CloneTree(ch->gameObject(), dt, scene, ctx);
  return dst;
}

GameObject* InstantiateImpl(const GameObject* original, Transform* parent, const Vec3* pos, const Quat* rot) {
  // Tested before BeginBuild, so that this early return leaves no build open.
  if (!original || !original->IsAlive()) {
    Log::Warning("Instantiate: the original is missing");
    return nullptr;
  }
  Runtime& rt = Runtime::Current();
  rt.BeginBuild();
  CloneContext ctx;
  // Copies of templates land in the active scene; copies of live objects next to them.
  Scene* scene = original->IsTemplateTree() ? &rt.activeScene() : original->scene();
  // The copy is built detached (in its parent's scene, so that a copy made
  // inside the template store never registers as live) and parented once
  // complete: a parent inside the original's own tree would otherwise make
  // the copy copy itself, without end.
  GameObject* copy = CloneTree(original, nullptr, parent ? parent->gameObject()->scene() : scene, ctx);
  // Keeps the local pose CloneTree set, so the copy sits relative to its new parent as the
  // original does to its own.
  if (parent) copy->transform()->SetParent(parent, /*worldPositionStays=*/false);
  // Runs once the tree is complete, when the map knows each copy a reference could need.
  for (auto& [src, dst] : ctx.components) CopyFields(*src, *dst, &RemapThroughContext, &ctx);
  // World values, so they come after parenting: set earlier, they would be taken as local to the
  // parent by the SetParent call above.
  if (pos) copy->transform()->SetPosition(*pos);
  if (rot) copy->transform()->SetRotation(*rot);
  // Closed last, so that Awake and OnEnable of the copies find fields, references and pose in
  // place.
  rt.EndBuild();
  return copy;
}

}  // namespace

// Without a remap function the references are copied as they are. src isn't const because Fields
// hands out mutable references, though the Recorder only reads them.
void CopyFields(Component& src, Component& dst, Object* (*remap)(Object*, void*), void* ctx) {
  Recorder rec;
  src.Fields(rec);
  Applier app(rec.values, remap, ctx);
  dst.Fields(app);
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
  return InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
  return InstantiateImpl(original, parent, &position, &rotation);
}

}  // namespace engine
