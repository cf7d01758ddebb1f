#pragma once
// A test that runs the whole game headless through the app: a data directory of its own, the
// utility, framework and game types registered, and the app ended before that directory is removed.
#include "engine/app/App.h"
#include "framework/Registration.h"
#include "game/Registration.h"
#include "tests/framework/levels/FlowTestSupport.h"
#include "utils/Registration.h"

#include <memory>

namespace flowtest {

class AppFlowFixture : public DataDirFixture {
 protected:
  std::unique_ptr<engine::App> app;

  void SetUp() override {
    DataDirFixture::SetUp();
    PellarUtils::RegisterUtilsTypes();
    Template::RegisterFrameworkTypes();
    Project::RegisterGameTypes();
  }
  void TearDown() override {
    app.reset();
    DataDirFixture::TearDown();
  }
};

}  // namespace flowtest
