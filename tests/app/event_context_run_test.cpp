// Every event a game stores says which version and which content pack it came from: the id of
// the roster the game started with.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/app/headless_run.h"
#include "build_settings.h"
#include "core/content_file.h"
#include "progress/pack_id.h"
#include "progress/roster_pack.h"

namespace app_test {
namespace {

TEST(EventContext, EveryStoredEventCarriesTheVersionAndThePacksId) {
  const core::ContentFile roster = core::readContentFile(std::string(PQ_CONTENT_DIR) + "/roster.tsv", core::kMaxRosterBytes);
  ASSERT_TRUE(roster.ok()) << roster.why;
  const std::string pack = progress::packId(progress::checkRoster(roster.bytes).players);
  ASSERT_FALSE(pack.empty());

  TempDir data;
  RunResult play = runGame("--headless --data-dir " + data.str(),
                           "advance 2.5\ntap @actionStartGame\nadvance 1.2\nanswer right\nadvance 1.5\nstore GAMESCORE\n");
  ASSERT_EQ(play.exitCode, 0) << play.err;
  RunResult exported = runGame("--export-events --data-dir " + data.str());
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  std::istringstream lines(exported.out);
  int events = 0;
  for (std::string line; std::getline(lines, line); ++events) {
    const auto event = nlohmann::json::parse(line);
    EXPECT_EQ(event["version"], build_settings::appVersion) << line;
    EXPECT_EQ(event["pack"], pack) << line;
  }
  EXPECT_GT(events, 0);
}

}  // namespace
}  // namespace app_test
