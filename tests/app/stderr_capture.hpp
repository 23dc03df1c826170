// Standard error written while a function runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quorvex::test {

inline std::string capture_stderr(std::function<void()> const& fn) {
  ::testing::internal::CaptureStderr();
  fn();
  return ::testing::internal::GetCapturedStderr();
}

}  // namespace quorvex::test
