#include "engine/content/FieldTable.h"

#include "engine/content/Json.h"
#include "engine/content/Registry.h"
#include "engine/core/World.h"

#include <fmt/format.h>

#include <cmath>
#include <set>
#include <stdexcept>

namespace engine::content {

void ReadContext::Fail(const Json& at, std::string_view message) const {
  Raise(at, false, message);
  throw std::logic_error(std::string(message));
}

void ReadContext::FailKey(const Json& valueOfKey, std::string_view message) const {
  Raise(valueOfKey, true, message);
  throw std::logic_error(std::string(message));
}

void ReadContext::FailExpected(const Json& v, std::string_view what) const {
  Fail(v, fmt::format("expected {}, got {}", what, KindName(v)));
}

void ReadContext::CheckKeys(const Json& v, std::initializer_list<std::string_view> allowed) const {
  if (!v.is_object()) return;
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool ok = false;
    for (std::string_view a : allowed) ok = ok || it.key() == a;
    if (!ok) FailKey(it.value(), fmt::format("unknown key \"{}\"", it.key()));
  }
}

namespace {

Json Rounded(double v, double step) {
  double r = std::round(v / step) * step;
  if (std::abs(r) < step / 2) r = 0;
  return FloatJson(static_cast<float>(r));
}

std::string FormOf(const RefTarget& t) {
  switch (t.kind) {
    case RefKind::Asset: return "{\"asset\": PATH}";
    case RefKind::Any: return "{\"ref\": PATH} or {\"asset\": PATH}";
    default: return "{\"ref\": PATH}";
  }
}

}  // namespace

Json EulerJson(const Quaternion& q) {
  Vector3 e = math::EulerAngles(q);
  Json a = Json::array();
  for (int i = 0; i < 3; ++i) {
    double r = std::round(static_cast<double>(e[i]) / 1e-3) * 1e-3;
    if (r >= 360 - 5e-4) r -= 360;
    if (std::abs(r) < 5e-4) r = 0;
    a.push_back(Rounded(r, 1e-3));
  }
  return a;
}

namespace detail {

double ReadFloating(const Json& v, ReadContext& ctx) {
  if (!v.is_number()) ctx.FailExpected(v, "a number");
  return v.get<double>();
}

static double Integral(const Json& v, ReadContext& ctx) {
  if (!v.is_number()) ctx.FailExpected(v, "an integer");
  double d = v.get<double>();
  if (v.is_number_float() && d != std::floor(d)) ctx.Fail(v, fmt::format("expected an integer, got {}", v.dump()));
  return d;
}

long long ReadSigned(const Json& v, ReadContext& ctx, long long min, long long max) {
  double d = Integral(v, ctx);
  bool inRange = false;
  long long n = 0;
  if (v.is_number_unsigned()) {
    auto u = v.get<unsigned long long>();
    inRange = u <= static_cast<unsigned long long>(max);
    if (inRange) n = static_cast<long long>(u);
  } else if (v.is_number_integer()) {
    n = v.get<long long>();
    inRange = n >= min && n <= max;
  } else {
    inRange = d >= static_cast<double>(min) && d <= static_cast<double>(max) && std::abs(d) < 9.2e18;
    if (inRange) n = static_cast<long long>(d);
  }
  if (!inRange) ctx.Fail(v, fmt::format("expected an integer from {} to {}, got {}", min, max, v.dump()));
  return n;
}

unsigned long long ReadUnsigned(const Json& v, ReadContext& ctx, unsigned long long max) {
  double d = Integral(v, ctx);
  if (d < 0) ctx.Fail(v, fmt::format("expected a non-negative integer, got {}", v.dump()));
  unsigned long long u = 0;
  bool inRange = true;
  if (v.is_number_float()) {
    inRange = d < 1.8e19;
    if (inRange) u = static_cast<unsigned long long>(d);
  } else {
    u = v.get<unsigned long long>();
  }
  if (!inRange || u > max) ctx.Fail(v, fmt::format("expected an integer from 0 to {}, got {}", max, v.dump()));
  return u;
}

void ReadFloats(const Json& v, ReadContext& ctx, float* out, int minCount, int maxCount) {
  std::string what = minCount == maxCount ? fmt::format("an array of {} numbers", minCount)
                                          : fmt::format("an array of {} or {} numbers", minCount, maxCount);
  if (!v.is_array()) ctx.FailExpected(v, what);
  int n = static_cast<int>(v.size());
  if (n < minCount || n > maxCount) ctx.Fail(v, fmt::format("expected {}, got an array of {}", what, n));
  for (int i = 0; i < n; ++i) {
    const Json& e = v[static_cast<size_t>(i)];
    if (!e.is_number()) ctx.FailExpected(e, "a number");
    out[i] = e.get<float>();
  }
}

void CheckRange(const Json& v, ReadContext& ctx, const Range& range) {
  const auto check = [&](const Json& e) {
    if (!e.is_number()) return;  // the codec has said what it takes
    const double d = e.get<double>();
    const bool aboveMin = range.minExcluded ? d > range.min : d >= range.min;
    if (aboveMin && d <= range.max) return;
    if (range.minExcluded)
      ctx.Fail(e, fmt::format("expected a number above {:g} and at most {:g}, got {}", range.min, range.max, e.dump()));
    ctx.Fail(e, fmt::format("expected a number from {:g} to {:g}, got {}", range.min, range.max, e.dump()));
  };
  if (v.is_array())
    for (const Json& e : v) check(e);
  else
    check(v);
}

Json FloatsJson(const float* values, int count) {
  Json a = Json::array();
  for (int i = 0; i < count; ++i) a.push_back(FloatJson(values[i]));
  return a;
}

void WriteFloats(const float* values, int count, Json& out) { out = FloatsJson(values, count); }
void WriteFloat(float value, Json& out) { out = FloatJson(value); }
void WriteDouble(double value, Json& out) { out = value; }
void WriteSigned(long long value, Json& out) { out = value; }
void WriteUnsigned(unsigned long long value, Json& out) { out = value; }

size_t ArraySize(const Json& v, ReadContext& ctx) {
  if (!v.is_array()) ctx.FailExpected(v, "an array");
  return v.size();
}

const Json& ArrayAt(const Json& v, size_t i) { return v[i]; }
void BeginArray(Json& out) { out = Json::array(); }

Json& AppendElement(Json& out) {
  out.push_back(Json());
  return out.back();
}

long long ReadEnum(const Json& v, ReadContext& ctx, const EnumTable& names) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    for (const auto& [value, name] : names)
      if (name == s) return value;
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + std::string(n.second);
    ctx.Fail(v, fmt::format("unknown value \"{}\"; expected one of {}", s, list));
  }
  if (v.is_number()) {
    // Flag sets and values without a name are written as their integer.
    return ReadSigned(v, ctx, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
  }
  ctx.FailExpected(v, "a name");
}

Json EnumJson(long long value, const EnumTable& names) {
  for (const auto& [v, name] : names)
    if (v == value) return std::string(name);
  return value;
}

void WriteEnum(long long value, const EnumTable& names, Json& out) { out = EnumJson(value, names); }

Object* ReadRef(const Json& v, ReadContext& ctx, const RefTarget& target) {
  if (v.is_null()) return nullptr;
  if (!v.is_object()) ctx.FailExpected(v, FormOf(target));
  switch (target.kind) {
    case RefKind::Asset:
      ctx.CheckKeys(v, {"asset"});
      if (!v.contains("asset")) ctx.Fail(v, "expected {\"asset\": PATH}, got an object without \"asset\"");
      break;
    case RefKind::GameObject:
    case RefKind::Transform:
      ctx.CheckKeys(v, {"ref"});
      if (!v.contains("ref")) ctx.Fail(v, "expected {\"ref\": PATH}, got an object without \"ref\"");
      break;
    case RefKind::Component:
      ctx.CheckKeys(v, {"ref", "component"});
      if (!v.contains("ref")) ctx.Fail(v, "expected {\"ref\": PATH}, got an object without \"ref\"");
      break;
    case RefKind::Any:
      if (v.contains("asset"))
        ctx.CheckKeys(v, {"asset"});
      else
        ctx.CheckKeys(v, {"ref", "component"});
      if (!v.contains("ref") && !v.contains("asset"))
        ctx.Fail(v, "expected {\"ref\": PATH} or {\"asset\": PATH}, got an object without either");
      break;
  }
  return ctx.Resolve(v, target);
}

Json RefJson(const Object* o, const RefTarget& target) {
  if (!o) return nullptr;
  if (auto* a = dynamic_cast<const Asset*>(o)) {
    if (!a->path().empty()) return Json{{"asset", a->path()}};
    // Made in code: written out as an asset file would hold it.
    Json fields = Json::object();
    const TypeEntry* e = ComponentRegistry::Instance().FindFor(*a);
    if (e)
      for (const FieldInfo& f : *e->fields) fields[f.name] = f.Write(*a);
    return Json{{"type", QualifiedTypeName(*a)}, {"fields", fields}};
  }
  if (auto* g = dynamic_cast<const GameObject*>(o)) return Json{{"ref", g->path()}};
  if (auto* c = dynamic_cast<const Component*>(o)) {
    Json j{{"ref", c->gameObject().path()}};
    if (target.kind == RefKind::Transform) return j;
    bool first = target.kind == RefKind::Component && target.findOn && target.findOn(c->gameObject()) == c;
    if (!first) j["component"] = QualifiedTypeName(*c);
    return j;
  }
  return nullptr;
}

void WriteRef(const Object* o, const RefTarget& target, Json& out) { out = RefJson(o, target); }

}  // namespace detail

void Codec<bool>::Read(bool& out, const Json& v, ReadContext& ctx) {
  if (!v.is_boolean()) ctx.FailExpected(v, "a boolean");
  out = v.get<bool>();
}

void Codec<bool>::Write(const bool& v, Json& out) { out = v; }
Json Codec<bool>::Write(const bool& v) { return v; }

void Codec<std::string>::Read(std::string& out, const Json& v, ReadContext& ctx) {
  if (!v.is_string()) ctx.FailExpected(v, "a string");
  out = v.get<std::string>();
}

void Codec<std::string>::Write(const std::string& v, Json& out) { out = v; }
Json Codec<std::string>::Write(const std::string& v) { return v; }

void Codec<Color>::Read(Color& out, const Json& v, ReadContext& ctx) {
  float f[4] = {1, 1, 1, 1};
  detail::ReadFloats(v, ctx, f, 3, 4);
  out = Color(f[0], f[1], f[2], f[3]);
}

Json Codec<Color>::Write(const Color& c) {
  float f[4] = {c.r, c.g, c.b, c.a};
  return detail::FloatsJson(f, 4);
}

void Codec<Color>::Write(const Color& c, Json& out) { out = Write(c); }

void Codec<Quaternion>::Read(Quaternion& out, const Json& v, ReadContext& ctx) {
  float f[3];
  detail::ReadFloats(v, ctx, f, 3, 3);
  out = math::Euler(Vector3(f[0], f[1], f[2]));
}

void Codec<Quaternion>::Write(const Quaternion& q, Json& out) { out = EulerJson(q); }
Json Codec<Quaternion>::Write(const Quaternion& q) { return EulerJson(q); }

Json FieldInfo::Write(const Object& owner) const {
  Json out;
  write_(access_.bytes, owner, out);
  return out;
}

Object* FieldInfo::Get(const Object& owner) const {
  auto all = GetList(owner);
  return all.empty() ? nullptr : all.front();
}

Component* FieldInfo::FindInWorld(World& world, bool includeInactive) const {
  if (!accepts || !findOn) return nullptr;
  for (Component* c : world.FindObjectsOfType<Component>(includeInactive))
    if (accepts(c)) return c;
  return nullptr;
}

FieldTable::FieldTable(const std::type_info& owner, const FieldTable* base, std::vector<FieldInfo> own)
    : owner_(owner), base_(base), ownCount_(own.size()), fields_(std::move(own)) {
  if (base) fields_.insert(fields_.end(), base->fields_.begin(), base->fields_.end());
  std::set<std::string_view> names;
  for (const FieldInfo& f : fields_)
    if (!names.insert(f.name).second)
      throw std::logic_error(fmt::format("field table of {}: field \"{}\" appears twice", TypeName(owner), f.name));
}

void ReadInlineFields(Object& target, const FieldTable& table, const Json& values, ReadContext& ctx,
                      std::initializer_list<std::string_view> skip) {
  if (!values.is_object()) ctx.FailExpected(values, "an object");
  for (auto it = values.begin(); it != values.end(); ++it) {
    bool skipped = false;
    for (std::string_view k : skip) skipped = skipped || it.key() == k;
    if (!skipped && !table.Find(it.key())) ctx.FailKey(it.value(), fmt::format("unknown key \"{}\"", it.key()));
  }
  for (const FieldInfo& f : table)
    if (auto it = values.find(f.name); it != values.end()) f.Read(target, *it, ctx);
}

const FieldTable& FieldTable::Empty() {
  static const FieldTable empty;
  return empty;
}

const FieldInfo* FieldTable::Find(std::string_view name) const {
  for (const FieldInfo& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace engine::content
