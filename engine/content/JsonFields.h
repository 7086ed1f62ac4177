#pragma once
// Field visitors over JSON: JsonFieldReader applies a JSON object to a
// component's Fields (the content loader), JsonFieldWriter dumps them (debug).
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

class JsonFieldReader final : public FieldVisitor {
 public:
  /// Resolves {"ref": path} / {"template": name}; returns nullptr and sets `error` when it cannot.
  using RefResolver = std::function<Object*(const nlohmann::json& value, std::string& error)>;

  /// With `warnings`, a {"template": name} reference that does not resolve is
  /// left empty with a warning there; without, it is an error like any other.
  JsonFieldReader(const nlohmann::json& object, std::string file, std::string path, RefResolver resolver,
                  std::vector<std::string>& errors, std::vector<std::string>* warnings = nullptr);

  void Visit(const char* name, bool& v) override;
  void Visit(const char* name, int& v) override;
  void Visit(const char* name, float& v) override;
  void Visit(const char* name, std::string& v) override;
  void Visit(const char* name, Vec2& v) override;
  void Visit(const char* name, Vec3& v) override;
  void Visit(const char* name, Vec4& v) override;
  void Visit(const char* name, Quat& v) override;
  void VisitRef(const char* name, RefBase& r, const RefType& type) override;
  bool BeginList(const char* name, size_t& count) override;
  void EndList() override;
  bool BeginStruct(const char* name) override;
  void EndStruct() override;

  /// Reports keys of the top object that no field claimed (except `ignore`).
  void ReportUnknownKeys(const std::vector<std::string>& ignore);

 private:
  struct Frame {
    const nlohmann::json* node;
    std::string path;
    size_t next = 0;  // next element, inside a list
    std::vector<std::string> seen;
  };
  const nlohmann::json* Find(const char* name, std::string& path);
  void Fail(const std::string& path, const std::string& message);

  std::vector<Frame> stack_;
  std::string file_;
  RefResolver resolver_;
  std::vector<std::string>& errors_;
  std::vector<std::string>* warnings_;
};

/// Parses a colour: [r, g, b] / [r, g, b, a] in 0..1 or "#rrggbb" / "#rrggbbaa".
bool ParseColor(const nlohmann::json& v, Vec4& out);

class JsonFieldWriter final : public FieldVisitor {
 public:
  nlohmann::json result = nlohmann::json::object();
  JsonFieldWriter();

  void Visit(const char* name, bool& v) override { Put(name, v); }
  void Visit(const char* name, int& v) override { Put(name, v); }
  void Visit(const char* name, float& v) override { Put(name, v); }
  void Visit(const char* name, std::string& v) override { Put(name, v); }
  void Visit(const char* name, Vec2& v) override { Put(name, nlohmann::json::array({v.x, v.y})); }
  void Visit(const char* name, Vec3& v) override { Put(name, nlohmann::json::array({v.x, v.y, v.z})); }
  void Visit(const char* name, Vec4& v) override { Put(name, nlohmann::json::array({v.x, v.y, v.z, v.w})); }
  void Visit(const char* name, Quat& v) override {
    const Vec3 e = math::EulerAngles(v);
    Put(name, nlohmann::json::array({e.x, e.y, e.z}));
  }
  void VisitRef(const char* name, RefBase& r, const RefType& type) override;
  bool BeginList(const char* name, size_t& count) override;
  void EndList() override;
  bool BeginStruct(const char* name) override;
  void EndStruct() override;

 private:
  void Put(const char* name, nlohmann::json v);
  std::vector<std::pair<std::string, nlohmann::json>> stack_;
};

}  // namespace engine
