/*
 * Moves field values between JSON and C++ objects through one set of visit calls: the reader
 * copies JSON into fields, the writer builds a JSON tree from them. Both keep a stack of open
 * containers whose top is where the next value is read or stored, so each successful Begin call
 * needs its matching End. A null name stands for the next element of a list. In the reader an
 * absent key or a value of the wrong type leaves the field as it was, and the latter also adds a
 * message. Keys that no visit asked for are reported when a struct ends, or by ReportUnknownKeys
 * for the root.
 */
#include "engine/content/JsonFields.h"

#include <cfloat>
#include <cmath>

namespace engine {

using nlohmann::json;

namespace {
// An empty base adds no leading dot: "" and "level" give "level", while "components[1]" and
// "level" give "components[1].level".
std::string Join(const std::string& base, const char* name) {
  if (base.empty()) return name;
  return base + "." + name;
}
bool IsNumber(const json& j) { return j.is_number(); }
// The length must match exactly. A bad element may leave `out` partly written, so callers read
// into a local array and assign the field only on success.
bool ReadFloats(const json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!IsNumber(j[i])) return false;
    // Range-checked as a double: converting one beyond the float range is undefined.
    const double d = j[i].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool ParseColor(const json& v, Vec4& out) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {0, 0, 0, 1};
    // Each pass turns two digits into one channel. For "#ff8000" there are three passes; i = 1
    // reads s[3] and s[4], "80", giving 128 / 255, about 0.5, and alpha keeps its preset 1.
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
      const int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
      if (hi < 0 || lo < 0) return false;
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Vec4(c[0], c[1], c[2], c[3]);
    return true;
  }
  float f[4] = {0, 0, 0, 1};
  if (v.is_array() && v.size() == 3 && ReadFloats(v, f, 3)) {
    out = Vec4(f[0], f[1], f[2], 1.0f);
    return true;
  }
  if (ReadFloats(v, f, 4)) {
    out = Vec4(f[0], f[1], f[2], f[3]);
    return true;
  }
  return false;
}

JsonFieldReader::JsonFieldReader(const json& object, std::string file, std::string path, RefResolver resolver,
                                 std::vector<std::string>& errors, std::vector<std::string>* warnings)
    : file_(std::move(file)), resolver_(std::move(resolver)), errors_(errors), warnings_(warnings) {
  // The root frame holds a pointer into the caller's JSON, not a copy, so that document must
  // outlive the reader.
  stack_.push_back({&object, std::move(path)});
}

void JsonFieldReader::Fail(const std::string& path, const std::string& message) {
  errors_.push_back(file_ + ": " + path + ": " + message);
}

// Looks in the innermost open container and sets `path` for messages. Null means there is nothing
// to read, which the visits treat as "keep the current value", not as an error.
const json* JsonFieldReader::Find(const char* name, std::string& path) {
  Frame& f = stack_.back();
  if (name == nullptr) {  // the next element of a list
    if (!f.node->is_array() || f.next >= f.node->size()) return nullptr;
    path = f.path + "[" + std::to_string(f.next) + "]";
    // The cursor moves on whatever the element's type, so one bad element is reported without
    // shifting those after it.
    return &(*f.node)[f.next++];
  }
  path = Join(f.path, name);
  if (!f.node->is_object()) return nullptr;
  auto it = f.node->find(name);
  if (it == f.node->end()) return nullptr;
  // Marked as seen before its type is checked, so a field of the wrong type is not reported a
  // second time as unknown.
  f.seen.emplace_back(name);
  return &*it;
}

void JsonFieldReader::Visit(const char* name, bool& v) {
  std::string p;
  if (const json* j = Find(name, p)) {
    if (j->is_boolean())
      v = j->get<bool>();
    else
      Fail(p, "expected boolean");
  }
}

void JsonFieldReader::Visit(const char* name, int& v) {
  std::string p;
  if (const json* j = Find(name, p)) {
    // Unsigned first: is_number_integer() holds for unsigned numbers too, and
    // one above INT64_MAX read as int64 wraps to a negative that passes the range test.
    if (j->is_number_unsigned()) {
      if (j->get<uint64_t>() <= INT32_MAX)
        v = static_cast<int>(j->get<uint64_t>());
      else
        Fail(p, "expected integer");
    } else if (j->is_number_integer() && j->get<int64_t>() >= INT32_MIN && j->get<int64_t>() <= INT32_MAX) {
      v = j->get<int>();
    } else {
      // Also reached by 3.0, which the JSON library stores as a floating-point number even though
      // its value is whole.
      Fail(p, "expected integer");
    }
  }
}

void JsonFieldReader::Visit(const char* name, float& v) {
  std::string p;
  if (const json* j = Find(name, p)) {
    // Finite as a float, not only as a double: 1e39 would become infinity.
    if (j->is_number() && std::isfinite(j->get<double>()) && std::fabs(j->get<double>()) <= FLT_MAX)
      v = j->get<float>();
    else
      Fail(p, "expected number");
  }
}

void JsonFieldReader::Visit(const char* name, std::string& v) {
  std::string p;
  if (const json* j = Find(name, p)) {
    if (j->is_string())
      v = j->get<std::string>();
    else
      Fail(p, "expected string");
  }
}

void JsonFieldReader::Visit(const char* name, Vec2& v) {
  std::string p;
  if (const json* j = Find(name, p)) {
    float f[2];
    if (ReadFloats(*j, f, 2))
      v = Vec2(f[0], f[1]);
    else
      Fail(p, "expected [x, y]");
  }
}

void JsonFieldReader::Visit(const char* name, Vec3& v) {
  std::string p;
  if (const json* j = Find(name, p)) {
    float f[3];
    if (ReadFloats(*j, f, 3))
      v = Vec3(f[0], f[1], f[2]);
    else
      Fail(p, "expected [x, y, z]");
  }
}

void JsonFieldReader::Visit(const char* name, Vec4& v) {
  std::string p;
  if (const json* j = Find(name, p)) {
    if (!ParseColor(*j, v)) Fail(p, "expected a colour [r, g, b, a] or \"#rrggbb\"");
  }
}

void JsonFieldReader::Visit(const char* name, Quat& v) {
  std::string p;
  if (const json* j = Find(name, p)) {
    // The element count picks the form: three are Euler degrees, four a quaternion. JSON puts w
    // last but the Quat constructor takes it first, hence f[3] leading. The squared length must
    // exceed 1e-12 because a zero quaternion cannot be normalised.
    float f[4];
    if (j->is_array() && j->size() == 3 && ReadFloats(*j, f, 3))
      v = math::Euler(f[0], f[1], f[2]);
    else if (ReadFloats(*j, f, 4) && (f[0] * f[0] + f[1] * f[1] + f[2] * f[2] + f[3] * f[3]) > 1e-12f)
      v = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
    else
      Fail(p, "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
  }
}

void JsonFieldReader::VisitRef(const char* name, RefBase& r, const RefType& type) {
  std::string p;
  const json* j = Find(name, p);
  if (!j) return;
  // An explicit null clears the reference, unlike an absent key, which keeps it.
  if (j->is_null()) {
    r.Reset();
    return;
  }
  std::string error;
  Object* o = resolver_ ? resolver_(*j, error) : nullptr;
  if (!o) {
    // Only an object whose sole key is "template", with a string value and a message from the
    // resolver, counts as a missing template. It becomes a warning if the caller gave a warnings
    // list; otherwise it is an error like other failed references.
    const bool templateRef = j->is_object() && j->size() == 1 && j->contains("template") &&
                             (*j)["template"].is_string() && !error.empty();
    if (templateRef && warnings_) {
      r.Reset();
      warnings_->push_back(file_ + ": " + p + ": " + error + "; the reference is left empty");
      return;
    }
    Fail(p, error.empty() ? "expected {\"ref\": path} or {\"template\": name}" : error);
    return;
  }
  // The object found need not be of the type the field wants; `type.resolve` yields the one to
  // store, or null if there is none.
  Object* fit = type.resolve(o);
  if (!fit) {
    Fail(p, std::string("the referenced object has no ") + type.name);
    return;
  }
  r.Reset(fit);
}

// On success `count` is the number of elements, to be read with null names. On false nothing was
// pushed and `count` is untouched, so EndList must not be called.
bool JsonFieldReader::BeginList(const char* name, size_t& count) {
  std::string p;
  const json* j = Find(name, p);
  if (!j) return false;
  if (!j->is_array()) {
    Fail(p, "expected a list");
    return false;
  }
  count = j->size();
  stack_.push_back({j, p});
  return true;
}

void JsonFieldReader::EndList() { stack_.pop_back(); }

bool JsonFieldReader::BeginStruct(const char* name) {
  std::string p;
  const json* j = Find(name, p);
  if (!j) return false;
  if (!j->is_object()) {
    Fail(p, "expected an object");
    return false;
  }
  stack_.push_back({j, p});
  return true;
}

void JsonFieldReader::EndStruct() {
  // The frame is moved out before the pop because its path and seen keys are still needed for the
  // check below.
  Frame f = std::move(stack_.back());
  stack_.pop_back();
  for (auto& [k, v] : f.node->items())
    if (std::find(f.seen.begin(), f.seen.end(), k) == f.seen.end())
      Fail(Join(f.path, k.c_str()), "unknown field");
}

// Checks the bottom frame, which no End call closes. `ignore` names keys that are accepted without
// having been visited.
void JsonFieldReader::ReportUnknownKeys(const std::vector<std::string>& ignore) {
  const Frame& f = stack_.front();
  if (!f.node->is_object()) return;
  for (auto& [k, v] : f.node->items()) {
    if (std::find(ignore.begin(), ignore.end(), k) != ignore.end()) continue;
    if (std::find(f.seen.begin(), f.seen.end(), k) == f.seen.end())
      Fail(Join(f.path, k.c_str()), "unknown field");
  }
}

// ---------------------------------------------------------------- writer

JsonFieldWriter::JsonFieldWriter() { stack_.emplace_back("", json::object()); }

// An array on top takes the value as its next element and ignores the name. `result` is copied
// from the root each time, so a nested container shows up there only once its End call has stored
// it in its parent.
void JsonFieldWriter::Put(const char* name, json v) {
  json& top = stack_.back().second;
  if (top.is_array())
    top.push_back(std::move(v));
  else
    top[name ? name : ""] = std::move(v);
  result = stack_.front().second;
}

void JsonFieldWriter::VisitRef(const char* name, RefBase& r, const RefType&) {
  Object* o = r.GetObject();
  // An empty reference is written as null, which the reader turns back into an empty one.
  if (!o) return Put(name, nullptr);
  const GameObject* go = dynamic_cast<GameObject*>(o);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
  Put(name, json{{"ref", go ? go->name() : std::string("?")}});
}

bool JsonFieldWriter::BeginList(const char* name, size_t&) {
  stack_.emplace_back(name ? name : "", json::array());
  return true;
}
void JsonFieldWriter::EndList() {
  // Popped before Put, so that the finished container lands in its parent rather than in itself.
  auto [n, v] = std::move(stack_.back());
  stack_.pop_back();
  Put(n.c_str(), std::move(v));
}
bool JsonFieldWriter::BeginStruct(const char* name) {
  stack_.emplace_back(name ? name : "", json::object());
  return true;
}
// The stored value already knows whether it is an object or an array, so closing either takes the
// same steps.
void JsonFieldWriter::EndStruct() { EndList(); }

}  // namespace engine
