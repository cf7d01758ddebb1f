// The canvas camera injection: after the synchronized start a canvas has the scene's CameraHandler
// camera as its world camera; without a handler it keeps its own, with one warning.
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "framework/di/CameraHandler.h"
#include "framework/di/InjectCameraInCanvas.h"
#include "framework/di/InjectionRegistration.h"
#include "framework/di/MonoDI.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using Template::Scripts::DI::MonoDI;
using Template::Scripts::DI::Utils::CameraHandler;
using Template::Scripts::DI::Utils::InjectCameraInCanvas;

struct InjectCameraInCanvasTest : ::testing::Test {
  static void SetUpTestSuite() {
    engine::RegisterEngineTypes();
    Template::Scripts::DI::RegisterInjectionTypes();
  }
  // System container, an optional camera with its handler, and a camera-space canvas.
  engine::ui::Canvas& Build(bool withHandler) {
    world.BeginBatch();
    world.CreateGameObject("System").AddComponent<MonoDI>();
    if (withHandler) {
      GameObject& cam = world.CreateGameObject("Main Camera");
      camera = &cam.AddComponent<engine::Camera>();
      cam.AddComponent<CameraHandler>();
    }
    GameObject& go = world.CreateGameObject("Canvas");
    auto& canvas = go.AddComponent<engine::ui::Canvas>();
    canvas.SetRenderMode(engine::ui::RenderMode::ScreenSpaceCamera);
    go.AddComponent<InjectCameraInCanvas>();
    world.EndBatch();
    world.RunFrame(1.f / 60.f);
    return canvas;
  }
  engine::World world;
  engine::Camera* camera = nullptr;
};

TEST_F(InjectCameraInCanvasTest, CanvasTakesTheHandlersCamera) {
  engine::ui::Canvas& canvas = Build(true);
  EXPECT_EQ(canvas.worldCamera(), camera);
  EXPECT_EQ(canvas.space(), engine::ui::UiSpace::Camera);
}

TEST_F(InjectCameraInCanvasTest, WithoutAHandlerTheCanvasKeepsItsOwnWithOneWarning) {
  engine::log::Capture capture;
  engine::ui::Canvas& canvas = Build(false);
  EXPECT_EQ(canvas.worldCamera(), nullptr);
  EXPECT_EQ(canvas.space(), engine::ui::UiSpace::Overlay) << "a camera canvas without a camera draws as an overlay";
  EXPECT_EQ(capture.count(engine::log::Level::Warning, "/Canvas: InjectCameraInCanvas"), 1);
}

}  // namespace
