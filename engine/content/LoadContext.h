#pragma once
// Internal to the content layer: the read context shared by asset and scene loading.
#include "engine/content/ContentError.h"
#include "engine/content/FieldTable.h"

#include <string>

namespace engine::content::detail {

class BasicContext : public ReadContext {
 public:
  const Document* doc = nullptr;
  std::string objectPath;  // "/Helicopter", or empty
  std::string field;       // "Helicopter._speed", or empty

  // Assets only, by default.
  Object* Resolve(const Json& value, const RefTarget& target) override;

 protected:
  // {"asset": PATH}: loads it and checks its type against the target.
  Object* ResolveAsset(const Json& value, const RefTarget& target);
  void Raise(const Json& at, bool atKey, std::string_view message) const override;
};

// Applies a JSON object of field values to `target` through its table, in table order. Keys in
// `skip` are left alone; other keys the table lacks are errors ("Short.key: unknown field").
// Fields whose values name scene objects go to `defer` when it is given (else are read now).
using DeferField = std::function<void(const FieldInfo&, const Json&)>;
void ApplyFields(Object& target, const FieldTable& table, const std::string& shortName, const Json& values,
                 BasicContext& ctx, std::initializer_list<std::string_view> skip, const DeferField& defer);

}  // namespace engine::content::detail
