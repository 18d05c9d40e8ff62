// The fixture's scene folder sits right in the system's temp dir whatever the test is called, so
// removing it leaves nothing behind (a parameterised test's name holds a "/").
#include "tests/support/runtime_fixture.h"

namespace {

class FixtureDir : public runtime_test::RuntimeTest, public ::testing::WithParamInterface<int> {};

TEST_P(FixtureDir, IsOneFolderInTheTempDir) {
  const std::string file = writeScene(0, R"({"objects": []})");
  EXPECT_EQ(std::filesystem::path(file).parent_path().parent_path(), std::filesystem::temp_directory_path());
}

INSTANTIATE_TEST_SUITE_P(Named, FixtureDir, ::testing::Values(0));

}  // namespace
