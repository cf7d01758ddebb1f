// The small framework utilities: angle wrapping, the serializable records' text, the magnitude
// branch, the smoothed look-at, the pan camera's drag and the mesh-rounding feeds.
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/render/Material.h"
#include "framework/utils/BasicCameraController.h"
#include "framework/utils/GradientObject.h"
#include "framework/utils/InputNormalized.h"
#include "framework/utils/LogExtensions.h"
#include "framework/utils/LookAtMyTarget.h"
#include "framework/utils/MathUtils.h"
#include "framework/utils/RoundMesh.h"
#include "framework/utils/SerializableUtils.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace Template::Scripts::Utils;

TEST(FrameworkUtilitiesTest, AnglesWrapOnlyOnTheSidesTheRulesName) {
  const std::pair<float, float> wrap[] = {{190, -170}, {540, 180}, {-190, -190}, {180, 180}, {-540, -180}, {360, 0}};
  for (auto [in, out] : wrap) EXPECT_FLOAT_EQ(MathUtils::WrapAngle(in), out) << in;
  const std::pair<float, float> unwrap[] = {{-90, 270}, {-360, 360}, {450, 450}, {-450, 270}, {0, 0}};
  for (auto [in, out] : unwrap) EXPECT_FLOAT_EQ(MathUtils::UnwrapAngle(in), out) << in;
}

TEST(FrameworkUtilitiesTest, SerializableRecordsPrintTheirComponentsWithAPointWhateverTheLocale) {
  // A decimal comma in the C locale must not leak into the text.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(SerializableUtils::SerializableVector3(1, 2, 3).ToString(), "[1, 2, 3]");
  EXPECT_EQ(SerializableUtils::SerializableQuaternion(0.5f, 0, 0, 1).ToString(), "[0.5, 0, 0, 1]");
  EXPECT_EQ(SerializableUtils::SerializableVector3(-0.1f, 1e20f, 1e-5f).ToString(), "[-0.1, 1E+20, 1E-05]");
  std::setlocale(LC_NUMERIC, saved.c_str());
  const engine::Quaternion q = SerializableUtils::SerializableQuaternion(0.1f, 0.2f, 0.3f, 0.9f);
  EXPECT_FLOAT_EQ(q.x, 0.1f);
  EXPECT_FLOAT_EQ(q.w, 0.9f);
}

TEST(FrameworkUtilitiesTest, IfMagnitudeRunsItsCallAtTheDistanceItself) {
  int calls = 0;
  const engine::Vector3 v(3, 4, 0);
  EXPECT_EQ(LogExtensions::IfMagnitude(v, 5.f, [&] { ++calls; }), v);
  LogExtensions::IfMagnitude(v, 4.99f, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(LogExtensions::IfMagnitude(v, 5.f));
  EXPECT_TRUE(LogExtensions::Else(LogExtensions::If(true, [&] { ++calls; }), [&] { calls += 10; }));
  EXPECT_EQ(calls, 2);
  engine::log::Capture cap;
  EXPECT_EQ(LogExtensions::Log(42), 42);
  EXPECT_EQ(cap.count(engine::log::Level::Info, "42"), 1);
}

TEST(FrameworkUtilitiesTest, LookAtTurnsPartOfTheWayAndTheWholeWayAtOne) {
  engine::World world;
  engine::Transform& t = world.CreateGameObject("Eye").transform();
  LookAtMyTarget::LookAtThis(t, {10, 0, 0}, 0.5f);
  EXPECT_NEAR(engine::math::EulerAngles(t.rotation()).y, 45, 1e-3);
  LookAtMyTarget::LookAtThis(t, {10, 0, 0}, 7.f);  // limited to 1
  EXPECT_NEAR(t.forward().x, 1, 1e-5);
  LookAtMyTarget::LookAtThis(t, t.position(), 1.f);  // no direction: unchanged
  EXPECT_NEAR(t.forward().x, 1, 1e-5);
}

TEST(FrameworkUtilitiesTest, DraggingRightMovesThePanCameraLeftAtItsSpeedWhateverTheDragLength) {
  engine::World world;
  engine::InputState input;
  engine::Input::SetCurrent(&input);
  engine::Screen::SetSize(1000, 2000);
  auto& cam = world.CreateGameObject("Cam").AddComponent<BasicCameraController>();
  cam.Speed = 2;
  const float dt = 0.25f;  // below the largest frame step
  input.BeginFrame();
  input.PointerDown({100, 500});
  world.RunFrame(dt);  // start, and the press
  for (float dx : {10.f, 300.f}) {
    const float x0 = cam.transform().position().x;
    input.BeginFrame();
    input.PointerMove({input.pointerPosition().x + dx, 500});
    world.RunFrame(dt);
    EXPECT_NEAR(cam.transform().position().x - x0, -2 * dt, 1e-4) << "drag of " << dx << " px";
    EXPECT_NEAR(cam.transform().position().y, 0, 1e-6);
  }
  EXPECT_NEAR(InputNormalized::GetMousePos().x, 0.41f, 1e-5);
  EXPECT_NEAR(InputNormalized::GetMousePos().y, 0.25f, 1e-5);
  engine::Input::SetCurrent(nullptr);
}

TEST(FrameworkUtilitiesTest, RoundMeshesFeedTheirMaterialEveryFrame) {
  engine::World world;
  engine::Material material;
  auto& go = world.CreateGameObject("Mesh");
  auto& center = world.CreateGameObject("Center", &go.transform());
  center.transform().SetLocalPosition({1, 2, 3});
  auto& a = go.AddComponent<RoundMesh>();
  a.Center = &center.transform();
  a.Material = &material;
  a.Power = 4;
  a.Direction = {0, 1, 0};
  world.RunFrame(1.f / 60);
  EXPECT_EQ(material.GetVector("_Center"), engine::Vector4(1, 2, 3, 0));
  EXPECT_EQ(material.GetVector("_Direction"), engine::Vector4(0, 1, 0, 0));
  EXPECT_FLOAT_EQ(material.GetFloat("_Power"), 4);
  auto& b = go.AddComponent<RoundMeshV2>();
  b.Center = &center.transform();
  b.Material = &material;
  b.Power = 5;
  b.Offset = 0.25f;
  world.RunFrame(1.f / 60);
  EXPECT_FLOAT_EQ(material.GetFloat("_Offset"), 0.25f);
}

TEST(FrameworkUtilitiesTest, ANewGradientIsWhiteAndKeysBlendLinearly) {
  GradientSkybox::Gradient g;
  EXPECT_EQ(g.Evaluate(0.3f), engine::Color::white());
  g.colorKeys = {{engine::Color(0, 0, 0, 1), 0.f}, {engine::Color(1, 0.5f, 0, 1), 1.f}};
  const engine::Color c = g.Evaluate(0.5f);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.g, 0.25f);
  EXPECT_FLOAT_EQ(g.Evaluate(2.f).r, 1.f);
}

}  // namespace
