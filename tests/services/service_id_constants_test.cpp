// Every gameServiceIds constant against the value configured for it in services.json, by name:
// a constant wired to another entry's setting shows here.
#include <fstream>
#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "services/game_service_ids.h"
#include "services_fixture.h"

namespace {

// Pairs a constant's spelling with its value. Both pointers refer to strings that live as long as
// the program, so nothing is owned or freed.
struct Constant {
  const char* name;
  const char* value;
};

// The name is the constant's own spelling, so the table cannot pair a name with another value.
#define PQ_ID(n) Constant{#n, gameServiceIds::n}
// The order of the rows does not matter, as each is looked up by name. A new id needs a row here
// and an entry in the configuration, or the size check below fails.
const Constant kConstants[] = {
    PQ_ID(achievement_level_1),   PQ_ID(achievement_level_10),  PQ_ID(achievement_level_20),
    PQ_ID(achievement_level_30),  PQ_ID(achievement_level_40),  PQ_ID(achievement_level_50),
    PQ_ID(achievement_level_60),  PQ_ID(achievement_level_70),  PQ_ID(achievement_level_80),
    PQ_ID(achievement_level_90),  PQ_ID(achievement_level_100), PQ_ID(achievement_level_110),
    PQ_ID(achievement_level_120), PQ_ID(achievement_level_130), PQ_ID(achievement_level_140),
    PQ_ID(achievement_level_150), PQ_ID(achievement_level_160), PQ_ID(achievement_level_170),
    PQ_ID(achievement_level_180), PQ_ID(achievement_level_190), PQ_ID(achievement_level_200),
    PQ_ID(achievement_level_210), PQ_ID(achievement_level_220), PQ_ID(achievement_level_230),
    PQ_ID(achievement_level_240), PQ_ID(achievement_level_250), PQ_ID(achievement_level_260),
    PQ_ID(achievement_level_270), PQ_ID(achievement_level_280), PQ_ID(achievement_level_290),
    PQ_ID(achievement_level_300), PQ_ID(achievement_level_350), PQ_ID(achievement_level_400),
    PQ_ID(achievement_level_450), PQ_ID(achievement_level_500), PQ_ID(achievement_level_550),
    PQ_ID(achievement_level_600), PQ_ID(achievement_level_650), PQ_ID(achievement_level_700),
    PQ_ID(achievement_level_750), PQ_ID(achievement_level_800), PQ_ID(achievement_level_850),
    PQ_ID(achievement_level_900), PQ_ID(achievement_level_950), PQ_ID(achievement_level_1000),
    PQ_ID(leaderboard_leaderboard),
};
#undef PQ_ID

// Reads the configuration file at run time and compares it with the values compiled into the
// constants. A missing "gameServices" or "ids" key makes at() throw, which fails the test.
TEST(ServiceIdConstants, EachConstantHoldsTheValueConfiguredUnderItsName) {
  std::ifstream in(build_settings::servicesConfigPath);
  // Checked before parsing, so a wrong path is reported as such and not as a syntax error in empty
  // input.
  ASSERT_TRUE(in) << build_settings::servicesConfigPath;
  const nlohmann::json ids = nlohmann::json::parse(in).at("gameServices").at("ids");
  // Equal sizes, together with the name check in the loop, mean both sides hold the same names: an
  // entry without a constant shows here, a constant without an entry there.
  ASSERT_EQ(ids.size(), std::size(kConstants));
  for (const Constant& c : kConstants) {
    ASSERT_TRUE(ids.contains(c.name)) << c.name;
    // Converting to std::string compares the characters; two const char pointers would compare
    // addresses.
    EXPECT_EQ(std::string(c.value), ids.at(c.name).get<std::string>()) << c.name;
  }
}

}  // namespace
