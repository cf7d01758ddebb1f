// Every type the layers register is named by its own qualified C++ name, and a name given as a
// string is an alias of the type's entry.
#include "engine/app/App.h"
#include "engine/content/Registry.h"
#include "framework/Registration.h"
#include "game/Registration.h"
#include "utils/Registration.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct AliasProbe : engine::Behaviour {};
struct OtherProbe : engine::Behaviour {};

TEST(RegistrationTest, EveryRegisteredNameIsTheTypesOwn) {
  engine::RegisterEngineTypes();
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  auto entries = engine::content::ComponentRegistry::Instance().entries();
  ASSERT_GT(entries.size(), 20u);
  for (const engine::content::TypeEntry* e : entries) EXPECT_EQ(e->name, engine::TypeName(e->type));
}

TEST(RegistrationTest, AStringNameIsAnAlias) {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<AliasProbe>("Old::AliasProbe");
  const engine::content::TypeEntry* own = r.Find("(anonymous namespace)::AliasProbe", engine::content::TypeKind::Component);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->name, engine::TypeName(typeid(AliasProbe)));
  EXPECT_EQ(r.Find("Old::AliasProbe", engine::content::TypeKind::Component), own);
  EXPECT_EQ(r.Find("AliasProbe", engine::content::TypeKind::Component), own);
  EXPECT_THROW(r.Register<OtherProbe>("Old::AliasProbe"), std::logic_error);
}

}  // namespace
