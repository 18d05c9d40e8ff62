#pragma once
// A fresh temporary folder per test, removed afterwards.
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace local_test {

using TempDir = testing_support::TempDir;

}  // namespace local_test
