#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 0.5f};

TEST(MaterialProperties, SetGetAcrossKinds) {
  Material m;
  EXPECT_EQ(m.shader(), "Standard");
  EXPECT_EQ(m.renderQueue(), 2000);
  EXPECT_EQ(m.color(), Color::white());
  EXPECT_TRUE(m.HasProperty("_Color"));

  m.SetFloat("_Glossiness", 0.25f);
  m.SetInt("_Stencil", 3);
  m.SetVector("_Offset", {1, 2, 3, 4});
  m.SetColor("_EmissionColor", kGreen);
  EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.25f);
  EXPECT_EQ(m.GetInt("_Stencil"), 3);
  EXPECT_EQ(m.GetVector("_Offset"), Vector4(1, 2, 3, 4));
  EXPECT_EQ(m.GetColor("_EmissionColor"), kGreen);
  // Numbers read as each other, and so do colours and vectors.
  EXPECT_FLOAT_EQ(m.GetFloat("_Stencil"), 3.f);
  EXPECT_EQ(m.GetInt("_Glossiness"), 0);
  EXPECT_EQ(m.GetVector("_EmissionColor"), Vector4(0, 1, 0, 0.5f));
  EXPECT_EQ(m.GetColor("_Offset"), Color(1, 2, 3, 4));

  // The main colour is the "_Color" property.
  m.SetColor(kRed);
  EXPECT_EQ(m.GetColor("_Color"), kRed);
  m.SetColor("_Color", kBlue);
  EXPECT_EQ(m.color(), kBlue);

  // Absent properties read as zero; a property may change kind.
  EXPECT_FALSE(m.HasProperty("_Missing"));
  EXPECT_EQ(m.GetFloat("_Missing"), 0.f);
  EXPECT_EQ(m.GetInt("_Missing"), 0);
  EXPECT_EQ(m.GetVector("_Missing"), Vector4(0));
  EXPECT_EQ(m.GetColor("_Missing"), Color::clear());
  m.SetFloat("_Offset", 7.f);
  EXPECT_FLOAT_EQ(m.GetFloat("_Offset"), 7.f);
  EXPECT_EQ(m.GetVector("_Offset"), Vector4(0));
}

TEST(MaterialKeywords, EnableDisable) {
  Material m;
  EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
  m.EnableKeyword("_EMISSION");
  m.EnableKeyword("_EMISSION");
  m.EnableKeyword("_NORMALMAP");
  EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m.shaderKeywords(), (std::vector<std::string>{"_EMISSION", "_NORMALMAP"}));
  m.DisableKeyword("_EMISSION");
  m.DisableKeyword("_NEVER_ON");
  EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m.shaderKeywords(), (std::vector<std::string>{"_NORMALMAP"}));
}

TEST(MaterialRenderMode, SetsQueueAndAlphaKeywords) {
  struct Case {
    RenderMode mode;
    const char* name;
    int queue;
    const char* keyword;  // the one alpha keyword on, or nullptr
  };
  const Case cases[] = {
      {RenderMode::Cutout, "Cutout", 2450, "_ALPHATEST_ON"},
      {RenderMode::Fade, "Fade", 3000, "_ALPHABLEND_ON"},
      {RenderMode::Transparent, "Transparent", 3000, "_ALPHAPREMULTIPLY_ON"},
      {RenderMode::Opaque, "Opaque", 2000, nullptr},
  };
  Material m;
  for (const Case& c : cases) {  // each after the previous one: old keywords must go
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenderModeFromName(c.name), c.mode);
    EXPECT_EQ(RenderModeName(c.mode), c.name);
    m.SetRenderMode(c.mode);
    EXPECT_EQ(m.renderMode(), c.mode);
    EXPECT_EQ(m.renderQueue(), c.queue);
    EXPECT_EQ(m.GetFloat("_Mode"), static_cast<float>(c.mode));
    for (const char* k : {"_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"})
      EXPECT_EQ(m.IsKeywordEnabled(k), c.keyword && std::string(k) == c.keyword) << k;
  }
  EXPECT_EQ(RenderModeFromName("opaque"), std::nullopt);
}

TEST(MaterialClone, IsIndependent) {
  Material m("Unlit");
  m.SetName("Glass");
  m.SetFloat("_Glossiness", 0.5f);
  m.EnableKeyword("_EMISSION");
  m.SetRenderMode(RenderMode::Fade);
  auto c = m.Clone();
  EXPECT_EQ(c->name(), "Glass (Instance)");
  EXPECT_EQ(c->shader(), "Unlit");
  EXPECT_EQ(c->renderMode(), RenderMode::Fade);
  EXPECT_EQ(c->renderQueue(), 3000);
  EXPECT_TRUE(c->IsKeywordEnabled("_EMISSION"));
  EXPECT_FLOAT_EQ(c->GetFloat("_Glossiness"), 0.5f);

  c->SetColor(kRed);
  c->SetFloat("_Glossiness", 1.f);
  c->DisableKeyword("_EMISSION");
  EXPECT_EQ(m.color(), Color::white());
  EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.5f);
  EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
}

// ------------------------------------------------------------------ renderer materials

class RendererMaterialTest : public ::testing::Test {
 protected:
  RendererMaterialTest() {
    shared.SetName("Paint");
    a = &GameObject::Create("A").AddComponent<MeshRenderer>();
    b = &GameObject::Create("B").AddComponent<MeshRenderer>();
    a->SetSharedMaterial(&shared);
    b->SetSharedMaterial(&shared);
  }
  World world;
  Material shared;
  MeshRenderer* a = nullptr;
  MeshRenderer* b = nullptr;
};

TEST_F(RendererMaterialTest, InstanceIsCopiedOnFirstAccessAndDrawnFromThenOn) {
  shared.SetColor(kBlue);  // before any instance: every renderer sees it
  EXPECT_EQ(&a->renderMaterial(), &shared);
  EXPECT_FALSE(a->hasMaterialInstance());

  Material& mine = a->material();
  EXPECT_TRUE(a->hasMaterialInstance());
  EXPECT_NE(&mine, &shared);
  EXPECT_EQ(&a->material(), &mine);  // the same instance from then on
  EXPECT_EQ(mine.color(), kBlue);    // copied from the shared one
  EXPECT_EQ(mine.name(), "Paint (Instance)");

  mine.SetColor(kRed);
  EXPECT_EQ(shared.color(), kBlue);
  EXPECT_EQ(a->sharedMaterial(), &shared);
  EXPECT_EQ(&a->renderMaterial(), &mine);
  EXPECT_EQ(&b->renderMaterial(), &shared);

  shared.SetColor(kGreen);  // after instancing, the instance keeps its own values
  EXPECT_EQ(a->renderMaterial().color(), kRed);
  EXPECT_EQ(b->renderMaterial().color(), kGreen);

  Material other;
  a->SetSharedMaterial(&other);  // naming another material drops the old instance
  EXPECT_FALSE(a->hasMaterialInstance());
  EXPECT_EQ(&a->renderMaterial(), &other);
  EXPECT_EQ(a->material().color(), Color::white());
}

TEST_F(RendererMaterialTest, InlineMaterialsAndDefaults) {
  MeshRenderer& c = GameObject::Create("C").AddComponent<MeshRenderer>();
  EXPECT_EQ(c.sharedMaterial(), nullptr);
  EXPECT_EQ(&c.renderMaterial(), &Material::Default());
  c.material().SetColor(kRed);  // an instance of the default, not the default itself
  EXPECT_EQ(Material::Default().color(), Color::white());

  auto own = std::make_unique<Material>();
  own->SetColor(kGreen);
  Material& inl = a->SetInlineMaterial(std::move(own));
  EXPECT_TRUE(a->hasInlineMaterial());
  EXPECT_EQ(a->sharedMaterial(), &inl);
  EXPECT_EQ(a->material().color(), kGreen);
  EXPECT_NE(&a->material(), &inl);

  // The short content form's colour: a copy of the named material in that colour, others untouched.
  b->SetColorOverride(kRed);
  ASSERT_NE(b->sharedMaterial(), nullptr);
  EXPECT_NE(b->sharedMaterial(), &shared);
  EXPECT_EQ(b->sharedMaterial()->color(), kRed);
  EXPECT_EQ(shared.color(), Color::white());
  b->SetColorOverride(std::nullopt);
  EXPECT_EQ(b->sharedMaterial(), &shared);
}

}  // namespace
}  // namespace engine
