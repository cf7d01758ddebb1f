// The shadow filter: a soft light's shadow edge fades over a few texels of the map (the four
// compared taps), a hard light's is sharper, and both reach full shadow and full light.
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/OffscreenView.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/SkipUnlessCi.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace engine;

namespace {

TEST(ShadowFilter, SoftEdgesFadeOverMorePixelsThanHardOnes) {
  std::string why;
  auto view = gl::OffscreenView::Open(256, 256, why);
  if (!view) HELI_SKIP_UNLESS_CI() << "no GL 3.3 context on this machine: " << why;
  World world;
  GameObject& cam = GameObject::Create("Camera");
  cam.transform().SetPosition({3, 5, -3});
  cam.transform().LookAt(Vector3(3, 0, 0));
  Camera& camera = cam.AddComponent<Camera>();
  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetEulerAngles({45, 90, 0});  // down and towards +X: the box's shadow ends at x = 3
  Light& light = sun.AddComponent<Light>();
  auto shape = [](PrimitiveType type, const Vector3& at, const Vector3& scale) {
    GameObject& go = GameObject::Create("Shape");
    go.transform().SetPosition(at);
    go.transform().SetLocalScale(scale);
    go.AddComponent<MeshFilter>().SetMesh(type);
    go.AddComponent<MeshRenderer>().SetInlineMaterial(std::make_unique<Material>()).SetColor({0.8f, 0.8f, 0.8f, 1});
  };
  shape(PrimitiveType::Plane, {0, 0, 0}, {2, 1, 2});
  shape(PrimitiveType::Cube, {0, 1, 0}, {2, 2, 2});

  // Pixels met on the ground from x = 2 (in shadow) to 4 (in the sun) at z = 0, with their values.
  auto scan = [&] {
    view->Render(world);
    gl::Image image = view->ReadPixels();
    std::set<std::pair<int, int>> seen;
    std::vector<float> values;
    for (float x = 2.f; x <= 4.f; x += 0.002f) {
      const Vector3 s = camera.WorldToScreenPoint({x, 0, 0});
      const std::pair<int, int> pixel{static_cast<int>(s.x), static_cast<int>(s.y)};
      if (seen.insert(pixel).second) values.push_back(image.At(pixel.first, pixel.second).g);
    }
    return values;
  };
  auto graded = [](const std::vector<float>& v) {
    const float dark = v.front(), lit = v.back();
    EXPECT_LT(dark, lit - 0.2f);
    int n = 0;
    for (float g : v)
      if (g > dark + 0.1f * (lit - dark) && g < lit - 0.1f * (lit - dark)) ++n;
    return n;
  };
  light.SetShadows(LightShadows::Hard);
  const int hard = graded(scan());
  light.SetShadows(LightShadows::Soft);
  const int soft = graded(scan());
  EXPECT_GE(hard, 1);  // even a hard tap filters its four texels
  EXPECT_GT(soft, hard + 1);
  EXPECT_LT(soft, 40);  // a few texels, not a blur across the ground
}

}  // namespace
