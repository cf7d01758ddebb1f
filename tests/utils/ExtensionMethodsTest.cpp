// The extension helpers: number wrapping and rounding, list moves and sorts, nearest points, the
// render-mode table, alpha limits, and the hierarchy helpers on real transforms.
#include "utils/ExtensionMethods/ComponentExtensionMethods.h"
#include "utils/ExtensionMethods/ExtensionMethods.h"
#include "utils/ExtensionMethods/FloatExtensionMethods.h"
#include "utils/ExtensionMethods/InputExtensionMethods.h"
#include "utils/ExtensionMethods/ListExtensionMethods.h"
#include "utils/ExtensionMethods/RenderExtensionMethods.h"
#include "utils/ExtensionMethods/VectorExtensionMethods.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/MeshFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <string>
#include <vector>

using namespace PellarUtils::ExtensionMethods;
using engine::Vector2;
using engine::Vector3;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

TEST(FloatExtensionMethodsTest, WrapsAndFractions) {
  struct Case {
    const char* what;
    float (*f)(float);
    float in, out;
  };
  const Case cases[] = {
      {"Wrap180", FloatExtensionMethods::Wrap180, 190, -170},
      {"Wrap180", FloatExtensionMethods::Wrap180, -190, 170},
      {"Wrap180", FloatExtensionMethods::Wrap180, 540, 180},
      {"Wrap180", FloatExtensionMethods::Wrap180, -540, -180},
      {"Wrap180", FloatExtensionMethods::Wrap180, 180, 180},
      {"Wrap180", FloatExtensionMethods::Wrap180, 721, 1},
      {"Wrap1", FloatExtensionMethods::Wrap1, -0.25f, 0.75f},
      {"Wrap1", FloatExtensionMethods::Wrap1, 2.5f, 0.5f},
      {"Wrap1", FloatExtensionMethods::Wrap1, -1.f, 0.f},
      {"GetFraction", FloatExtensionMethods::GetFraction, -1.25f, 0.75f},
      {"GetFraction", FloatExtensionMethods::GetFraction, 3.5f, 0.5f},
      {"Clamp01", FloatExtensionMethods::Clamp01, -0.5f, 0.f},
      {"Clamp01", FloatExtensionMethods::Clamp01, 1.5f, 1.f},
      {"Abs", FloatExtensionMethods::Abs, -2.f, 2.f},
  };
  for (const Case& c : cases) EXPECT_EQ(c.f(c.in), c.out) << c.what << "(" << c.in << ")";
  EXPECT_EQ(FloatExtensionMethods::Clamp(5, 1, 3), 3);
  EXPECT_EQ(FloatExtensionMethods::Clamp(0, 1, 3), 1);
}

TEST(FloatExtensionMethodsTest, RoundToIntSendsHalvesToTheEvenNeighbour) {
  const std::pair<float, int> cases[] = {
      {0.5f, 0},   {1.5f, 2},   {2.5f, 2},    {-0.5f, 0},       {-1.5f, -2},    {-2.5f, -2},
      {2.49f, 2},  {2.51f, 3},  {-2.51f, -3}, {1e10f, INT_MAX}, {-1e10f, INT_MIN},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (auto [in, out] : cases) EXPECT_EQ(FloatExtensionMethods::RoundToInt(in), out) << in;
}

TEST(FloatExtensionMethodsTest, ZeroTestsUseTheSmallestPositiveFloat) {
  const float eps = std::numeric_limits<float>::denorm_min();
  struct Case {
    float f;
    bool isZero, notZero;
  };
  const Case cases[] = {{0.f, true, false}, {-0.f, true, false}, {eps, false, false},
                        {2 * eps, false, true}, {1e-6f, false, true}, {-1e-30f, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(FloatExtensionMethods::IsEqualToZero(c.f), c.isZero) << c.f;
    EXPECT_EQ(FloatExtensionMethods::NotEqualToZero(c.f), c.notZero) << c.f;
  }
  EXPECT_EQ(BoolExtensionMethods::ToInt(true), 1);
  EXPECT_EQ(BoolExtensionMethods::ToInt(false), 0);
  EXPECT_FALSE(BoolExtensionMethods::Invert(true));
}

TEST(ListExtensionMethodsTest, MoveTakesOutThenInserts) {
  using L = std::vector<std::string>;
  struct Case {
    int from, to;
    L result;
  };
  const Case cases[] = {
      {0, 2, {"B", "A", "C", "D"}}, {3, 1, {"A", "D", "B", "C"}}, {1, 1, {"A", "B", "C", "D"}},
      {0, 4, {"B", "C", "D", "A"}}, {2, 0, {"C", "A", "B", "D"}},
  };
  for (const Case& c : cases) {
    L list{"A", "B", "C", "D"};
    EXPECT_EQ(ListExtensionMethods::Move(list, c.from, c.to), c.result) << c.from << " → " << c.to;
  }
  L list{"A", "B", "C", "D"};
  EXPECT_EQ(ListExtensionMethods::Move(list, std::string("D"), 1), (L{"A", "D", "B", "C"}));

  // Caller errors leave the list as it was.
  for (auto [from, to] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, 5}, std::pair{1, -1}}) {
    L same{"A", "B", "C", "D"};
    EXPECT_THROW(ListExtensionMethods::Move(same, from, to), std::out_of_range) << from << " → " << to;
    EXPECT_EQ(same, (L{"A", "B", "C", "D"}));
  }
  EXPECT_THROW(ListExtensionMethods::Move(list, std::string("X"), 0), std::out_of_range);

  std::vector<int> ints{10, 20, 30};
  EXPECT_EQ(ListExtensionMethods::Move(ints, 2, 0), (std::vector<int>{30, 10, 20})) << "ints: the index form";
}

TEST(ListExtensionMethodsTest, PointSortsAreStableAndNeverChangeTheArgument) {
  const std::vector<Vector3> one{{5, 5, 5}};
  EXPECT_EQ(ListExtensionMethods::SortListV3Y(one), one);
  EXPECT_TRUE(ListExtensionMethods::SortListV3X({}).empty());

  const std::vector<Vector3> points{{3, 1, 0}, {1, 2, 9}, {2, 1, 5}, {0, 0, 7}};
  const std::vector<Vector3> before = points;
  EXPECT_EQ(ListExtensionMethods::SortListV3X(points), (std::vector<Vector3>{{0, 0, 7}, {1, 2, 9}, {2, 1, 5}, {3, 1, 0}}));
  EXPECT_EQ(ListExtensionMethods::SortListV3Y(points), (std::vector<Vector3>{{0, 0, 7}, {3, 1, 0}, {2, 1, 5}, {1, 2, 9}}))
      << "equal y keep their order";
  EXPECT_EQ(ListExtensionMethods::SortListV3Z(points), (std::vector<Vector3>{{3, 1, 0}, {2, 1, 5}, {0, 0, 7}, {1, 2, 9}}));
  EXPECT_EQ(points, before);
}

TEST(ListExtensionMethodsTest, RandomPicksShuffleAndQueue) {
  engine::Random::InitState(42);
  std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<int> shuffled = list;
  ListExtensionMethods::ShuffleList(shuffled);
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), list.begin()));
  EXPECT_NE(shuffled, list);
  engine::Random::InitState(42);
  std::vector<int> again = list;
  ListExtensionMethods::ShuffleList(again);
  EXPECT_EQ(again, shuffled) << "the same run seed gives the same shuffle";

  std::vector<int> bag{7, 8, 9};
  std::vector<int> taken;
  while (!bag.empty()) {
    const int seen = ListExtensionMethods::GetRandomItem(bag);
    EXPECT_NE(std::find(bag.begin(), bag.end(), seen), bag.end());
    taken.push_back(ListExtensionMethods::RemoveRandomItem(bag));
  }
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (std::vector<int>{7, 8, 9}));
  EXPECT_THROW(ListExtensionMethods::GetRandomItem(bag), std::out_of_range);
  EXPECT_THROW(ListExtensionMethods::RemoveRandomItem(bag), std::out_of_range);

  std::queue<int> q;
  q.push(1);
  QueueExtensionMethods::ToQueue(q, std::vector<int>{2, 3});
  std::vector<int> order;
  for (; !q.empty(); q.pop()) order.push_back(q.front());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(VectorExtensionMethodsTest, ClosestPointAndComponents) {
  const Vector3 origin(0.f);
  const std::vector<Vector3> points{{3, 0, 0}, {0, -2, 0}, {2, 0, 0}, {0, 0, -2}};
  EXPECT_EQ(VectorExtensionMethods::GetClosest(origin, points), Vector3(0, -2, 0)) << "the first of equally near";
  EXPECT_EQ(VectorExtensionMethods::GetClosest(origin, {}), Vector3(0.f));
  EXPECT_EQ(VectorExtensionMethods::GetMidPoint({0, 2, 4}, {2, 4, 8}), Vector3(1, 3, 6));
  const Vector3 v(1, 2, 3);
  EXPECT_EQ(VectorExtensionMethods::SetY(v, 9), Vector3(1, 9, 3));
  EXPECT_EQ(VectorExtensionMethods::AddZ(v, 1), Vector3(1, 2, 4));
  EXPECT_EQ(VectorExtensionMethods::SetZ(Vector2(1, 2), 5), Vector3(1, 2, 5));
  EXPECT_EQ(VectorExtensionMethods::AddX(Vector2(1, 2), 1), Vector2(2, 2));
  EXPECT_EQ(VectorExtensionMethods::ToVector2(v), Vector2(1, 2));
  EXPECT_EQ(v, Vector3(1, 2, 3));
}

TEST(MaterialExtensionMethodsTest, AlphaIsLimitedBelowOnlyOnMaterials) {
  engine::Material material;
  material.SetColor(engine::Color(0.2f, 0.4f, 0.6f, 1.f));
  EXPECT_EQ(MaterialExtensionMethods::SetAlpha(material, -0.5f).color(), engine::Color(0.2f, 0.4f, 0.6f, 0.f));
  EXPECT_EQ(MaterialExtensionMethods::SetAlpha(material, 1.5f).color(), engine::Color(0.2f, 0.4f, 0.6f, 1.5f));

  struct Sprite {
    engine::Color c{0.1f, 0.2f, 0.3f, 1.f};
    engine::Color color() const { return c; }
    void SetColor(const engine::Color& v) { c = v; }
  } sprite;
  EXPECT_EQ(RendererExtensionMethods::SetAlpha(sprite, -0.5f).c, engine::Color(0.1f, 0.2f, 0.3f, -0.5f))
      << "a renderer's colour takes the value unchanged";
}

TEST(ShaderExtensionMethodsTest, RenderModeTable) {
  using Mode = ShaderExtensionMethods::BlendMode;
  struct Row {
    Mode mode;
    float modeValue;
    int src, dst, zWrite;
    bool test, blend, premultiply;
    int queue;
  };
  const Row rows[] = {
      {Mode::Opaque, 0, 1, 0, 1, false, false, false, -1},
      {Mode::Cutout, 1, 1, 0, 1, true, false, false, 2450},
      {Mode::Fade, 2, 5, 10, 0, false, true, false, 3000},
      {Mode::Transparent, 3, 1, 10, 0, false, false, true, 3000},
  };
  // Every switch from every mode, so that keywords left on by the previous mode are caught.
  for (const Row& from : rows)
    for (const Row& to : rows) {
      SCOPED_TRACE(testing::Message() << int(from.mode) << " → " << int(to.mode));
      engine::Material m;
      ShaderExtensionMethods::ChangeRenderMode(m, from.mode);
      ShaderExtensionMethods::ChangeRenderMode(m, to.mode);
      EXPECT_EQ(m.GetFloat("_Mode"), to.modeValue);
      EXPECT_EQ(m.GetInt("_SrcBlend"), to.src);
      EXPECT_EQ(m.GetInt("_DstBlend"), to.dst);
      EXPECT_EQ(m.GetInt("_ZWrite"), to.zWrite);
      EXPECT_EQ(m.IsKeywordEnabled("_ALPHATEST_ON"), to.test);
      EXPECT_EQ(m.IsKeywordEnabled("_ALPHABLEND_ON"), to.blend);
      EXPECT_EQ(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"), to.premultiply);
      EXPECT_EQ(m.renderQueue(), to.queue);
      EXPECT_EQ(int(m.renderMode()), int(to.mode)) << "the engine draws in the same mode";
    }
  engine::Material m;
  ShaderExtensionMethods::ChangeRenderMode(m, Mode::Fade);
  ShaderExtensionMethods::ChangeRenderMode(m, static_cast<Mode>(7));
  EXPECT_EQ(m.GetInt("_SrcBlend"), 5) << "an unknown mode changes nothing";
  EXPECT_EQ(m.renderQueue(), 3000);
}

struct SceneTest : ::testing::Test {
  engine::World world;
  engine::GameObject& Make(const char* name, engine::GameObject* parent = nullptr, Vector3 position = Vector3(0.f)) {
    engine::GameObject& go = world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    go.transform().SetLocalPosition(position);
    return go;
  }
  static std::vector<std::string> ChildNames(const engine::Transform& t) {
    std::vector<std::string> names;
    for (engine::Transform* c : t.children()) names.push_back(c->gameObject().name());
    return names;
  }
};

TEST_F(SceneTest, HierarchyHelpersKeepWorldPlacementAndOrder) {
  engine::GameObject& from = Make("From", nullptr, {10, 0, 0});
  engine::GameObject& to = Make("To", nullptr, {0, 5, 0});
  Make("A", &from, {1, 0, 0});
  engine::GameObject& b = Make("B", &from, {2, 0, 0});
  Make("B1", &b, {0, 1, 0});
  Make("C", &from, {3, 0, 0});
  SceneObjectExtensionMethods::MoveChildrens(from, to);
  EXPECT_EQ(ChildNames(to.transform()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(from.transform().childCount(), 0);
  ExpectNear(b.transform().position(), {12, 0, 0});

  ExtensionMethods::ResetChildPositions(to.transform(), false);
  ExpectNear(b.transform().position(), {0, 0, 0});
  ExpectNear(b.transform().GetChild(0)->position(), {0, 1, 0});  // not recursive: moved with its parent only
  ExtensionMethods::ResetChildPositions(to.transform(), true);
  ExpectNear(b.transform().GetChild(0)->position(), {0, 0, 0});

  world.settings().layers[8] = "RopeHead";
  ExtensionMethods::SetChildLayers(to.transform(), "RopeHead", false);
  EXPECT_EQ(to.layer(), 0);
  EXPECT_EQ(b.layer(), 8);
  EXPECT_EQ(b.transform().GetChild(0)->gameObject().layer(), 0);
  ExtensionMethods::SetChildLayers(to.transform(), "RopeHead", true);
  EXPECT_EQ(b.transform().GetChild(0)->gameObject().layer(), 8);
  ExtensionMethods::SetChildLayers(to.transform(), "NoSuchLayer", true);
  EXPECT_EQ(b.layer(), 8) << "an unknown layer changes nothing";

  engine::GameObject& loose = Make("Loose", nullptr, {0, 0, 7});
  std::vector<engine::GameObject*> adopt{&loose, nullptr};
  ExtensionMethods::AddChildren(from.transform(), adopt);
  EXPECT_EQ(loose.transform().parent(), &from.transform());
  ExpectNear(loose.transform().position(), {0, 0, 7});

  SceneObjectExtensionMethods::DestroyChildrens(to);
  world.RunFrame(1.f / 60);
  EXPECT_EQ(to.transform().childCount(), 0);
}

TEST_F(SceneTest, OneComponentOfAPlacementChanges) {
  engine::GameObject& parent = Make("Parent", nullptr, {1, 1, 1});
  engine::Transform& t = Make("T", &parent, {1, 2, 3}).transform();
  ExtensionMethods::SetPositionY(t, 10);
  ExpectNear(t.position(), {2, 10, 4});
  ExtensionMethods::AddX(t, 1);
  ExpectNear(t.position(), {3, 10, 4});
  ExtensionMethods::SetLocalPositionZ(t, 0);
  ExpectNear(t.localPosition(), {2, 9, 0});
  ExtensionMethods::SetScaleX(t, 2);
  ExpectNear(t.localScale(), {2, 1, 1});
  parent.transform().SetEulerAngles({0, 90, 0});
  ExtensionMethods::SetEulerAnglesX(t, 30);
  ExpectNear(t.eulerAngles(), {30, 90, 0});
  EXPECT_NEAR(ExtensionMethods::GetDistanceTo(t, parent.transform()), glm::length(t.position() - Vector3(1, 1, 1)), 1e-5f);
  ExpectNear(ExtensionMethods::GetDirectionTo(parent.transform(), Vector3(1, 5, 1)), {0, 1, 0});
  ExpectNear(VectorExtensionMethods::left(parent.transform()), -parent.transform().right());

  ExtensionMethods::Reset(t);
  ExpectNear(t.position(), {0, 0, 0});
  ExpectNear(t.rotation() * Vector3(0, 0, 1), {0, 0, 1});
  ExpectNear(t.localScale(), {1, 1, 1});
}

TEST_F(SceneTest, SortByDistanceIsStable) {
  engine::GameObject& far = Make("far", nullptr, {0, 0, 9});
  engine::GameObject& east = Make("east", nullptr, {2, 0, 0});
  engine::GameObject& west = Make("west", nullptr, {-2, 0, 0});
  engine::GameObject& near = Make("near", nullptr, {0, 1, 0});
  const std::vector<engine::GameObject*> objects{&far, &east, &west, &near};
  const auto sorted = ListExtensionMethods::SortByDistance(objects, Vector3(0.f));
  EXPECT_EQ(sorted, (std::vector<engine::GameObject*>{&near, &east, &west, &far}));
  const std::vector<engine::Ref<engine::GameObject>> refs{far, west, east};
  const auto sortedRefs = ListExtensionMethods::SortByDistance(refs, Vector3(0.f));
  EXPECT_EQ(sortedRefs[0].get(), &west);
  EXPECT_EQ(sortedRefs[1].get(), &east);
}

TEST_F(SceneTest, ComponentsAddedOnlyWhenMissing) {
  engine::GameObject& go = Make("Go");
  auto& filter = SceneObjectExtensionMethods::GetOrAddComponent<engine::MeshFilter>(go);
  EXPECT_EQ(&ComponentExtensionMethods::GetOrAddComponent<engine::MeshFilter>(filter), &filter);
  EXPECT_TRUE(ComponentExtensionMethods::HasComponent<engine::MeshFilter>(go.transform()));
  EXPECT_FALSE(SceneObjectExtensionMethods::HasComponent<engine::MeshRenderer>(go));
  ComponentExtensionMethods::AddComponent<engine::MeshFilter>(filter);
  EXPECT_EQ(go.GetComponents<engine::MeshFilter>().size(), 2u);
}

TEST_F(SceneTest, VisibleWhenTheBoundsTouchTheFrustum) {
  engine::GameObject& cam = Make("Camera", nullptr, {0, 0, -10});
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.SetAspect(1.f);
  engine::GameObject& box = Make("Box");
  box.AddComponent<engine::MeshFilter>().SetMesh(engine::PrimitiveType::Cube);
  auto& renderer = box.AddComponent<engine::MeshRenderer>();
  struct Case {
    Vector3 position;
    bool visible;
  };
  const Case cases[] = {{{0, 0, 0}, true}, {{0, 0, -20}, false}, {{30, 0, 0}, false}, {{0, 0, 2000}, false},
                        {{0, 0, -9.9f}, true}};
  for (const Case& c : cases) {
    box.transform().SetPosition(c.position);
    EXPECT_EQ(RendererExtensionMethods::IsVisibleFrom(renderer, camera), c.visible) << c.position.x << "," << c.position.z;
  }
}

TEST(InputExtensionMethodsTest, DragDirectionIsTheSignPerAxis) {
  engine::InputState state;
  engine::Input::SetCurrent(&state);
  state.PointerMove({100, 50});
  EXPECT_EQ(InputExtensionMethods::GetDragDirection({40, 80}), Vector2(1, -1));
  EXPECT_EQ(InputExtensionMethods::GetDragDirection({100, 50}), Vector2(0, 0));
  EXPECT_EQ(InputExtensionMethods::GetDragDirection({150, 10}), Vector2(-1, 1));
  engine::Input::SetCurrent(nullptr);
}

TEST(ColorExtensionMethodsTest, RandomColoursAreOpaqueAndClamped) {
  engine::Random::InitState(7);
  for (int i = 0; i < 200; ++i) {
    const engine::Color c = ColorExtensionMethods::MakeRandomColor(engine::Color::black(), 0.25f);
    for (float ch : {c.r, c.g, c.b}) {
      EXPECT_GE(ch, 0.25f);
      EXPECT_LE(ch, 1.f);
    }
    EXPECT_EQ(c.a, 1.f);
  }
}

}  // namespace
