// The ids of assets/config/services.json as the build hands them to the game: their shapes,
// and that no two are the same.
#include <regex>
#include <set>

#include "build_settings.h"
#include "services/game_service_ids.h"
#include "services_fixture.h"

namespace {

namespace units = build_settings::ad_units;
namespace ids = build_settings::game_services;

// Test and production units must have the same form, so one pattern serves all six.
TEST(ServiceIds, AdUnitIdsHaveTheNetworksShape) {
  // The fixed prefix has 11 characters, then come 16 digits, a slash and 10 digits: 11 + 16 + 1 +
  // 10 = 38, the length checked below. regex_match needs the whole string to fit, so stray
  // characters at either end fail.
  const std::regex shape(R"(ca-app-pub-\d{16}/\d{10})");
  for (const char* unit : {units::production_banner, units::production_interstitial, units::production_rewarded,
                           units::test_banner, units::test_interstitial, units::test_rewarded}) {
    EXPECT_EQ(std::string(unit).size(), 38u) << unit;
    EXPECT_TRUE(std::regex_match(unit, shape)) << unit;
  }
}

TEST(ServiceIds, GameServiceIdsAreEighteenCharactersAndTheApplicationTwelveDigits) {
  EXPECT_TRUE(std::regex_match(ids::applicationId, std::regex(R"(\d{12})"))) << ids::applicationId;
  // 45 achievements and one leaderboard.
  ASSERT_EQ(std::size(ids::allIds), 46u);
  for (const auto& id : ids::allIds) EXPECT_EQ(std::string(id.value).size(), 18u) << id.name;
}

TEST(ServiceIds, TheClassConstantsAreTheConfiguredOnes) {
  std::map<std::string, std::string> configured;
  // A repeated name would overwrite the earlier value here without a sign; the fixed count of 46
  // in the test above, with the 46 names expected below, rules that out.
  for (const auto& id : ids::allIds) configured[id.name] = id.value;
  EXPECT_EQ(configured.at("leaderboard_leaderboard"), gameServiceIds::leaderboard_leaderboard);
  EXPECT_EQ(configured.at("achievement_level_1"), gameServiceIds::achievement_level_1);
  EXPECT_EQ(configured.at("achievement_level_1000"), gameServiceIds::achievement_level_1000);
  // The names: 45 milestones and the leaderboard.
  std::set<std::string> names;
  names.insert("leaderboard_leaderboard");
  names.insert("achievement_level_1");
  // Gives 30 names from 10 to 300; the next loop gives 14 from 350 to 1000. With the two inserted
  // above that is 46.
  for (int n = 10; n <= 300; n += 10) names.insert("achievement_level_" + std::to_string(n));
  for (int n = 350; n <= 1000; n += 50) names.insert("achievement_level_" + std::to_string(n));
  std::set<std::string> got;
  for (auto& [name, value] : configured) got.insert(name);
  EXPECT_EQ(got, names);
}

// Puts the 6 ad units, the application id and the 46 game-service ids into one list. A set drops
// repeats, so any value used twice, even across the groups, makes it smaller than the list.
TEST(ServiceIds, EveryIdIsDistinct) {
  std::vector<std::string> all = {units::production_banner, units::production_interstitial, units::production_rewarded,
                                  units::test_banner,       units::test_interstitial,       units::test_rewarded,
                                  ids::applicationId};
  for (const auto& id : ids::allIds) all.push_back(id.value);
  std::set<std::string> unique(all.begin(), all.end());
  EXPECT_EQ(unique.size(), all.size());
}

}  // namespace
