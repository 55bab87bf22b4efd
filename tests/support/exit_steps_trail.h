#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/quit_request.h"

namespace ws::test {

// A fixture whose EXIT steps only note in aTrail that they ran; the quit
// state is clear before and after each test.
class ExitStepsTrail : public testing::Test {
 protected:
  void SetUp() override {
    clearQuitState();
    setExitSteps([this] { aTrail.push_back("exit steps"); });
  }
  void TearDown() override {
    setExitSteps({});
    clearQuitState();
  }

  std::vector<std::string> aTrail;
};

}  // namespace ws::test
