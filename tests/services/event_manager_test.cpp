// eventManager against a fake analytics service: each operation sends its one event, by name
// alone or with its one "data" parameter.
#include "services_fixture.h"

namespace services_test {
namespace {

using Params = std::map<std::string, std::string>;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class EventManagerTest : public ServicesTest {};

TEST_F(EventManagerTest, EachOperationSendsItsOneEvent) {
  struct Case {
    const char* what;
    std::function<void()> send;
    std::string name;
    // nullopt means the event was sent by name alone, which is not the same as sent with an empty
    // parameter map.
    std::optional<Params> params;
  };
  // Values reach the service as text. A rank is passed on unchecked, so -4 gives "rank: -4", and
  // an empty version still sends "version: ". question_answered has named parameters in place of
  // "data": seconds are rounded to two decimals (3.456 becomes "3.46", 0 becomes "0.00"), correct
  // is the word true or false, and player_ref is present only when the last field is given.
  const std::vector<Case> cases = {
      {"game finish 37", [] { eventManager::eventGameFinish(37); }, "eventGameFinish", Params{{"data", "rank: 37"}}},
      {"game finish 0", [] { eventManager::eventGameFinish(0); }, "eventGameFinish", Params{{"data", "rank: 0"}}},
      {"game finish -4", [] { eventManager::eventGameFinish(-4); }, "eventGameFinish", Params{{"data", "rank: -4"}}},
      {"open, empty version", [] { eventManager::eventOpenGame(""); }, "eventOpenGame", Params{{"data", "version: "}}},
      {"open 1.3.0", [] { eventManager::eventOpenGame("1.3.0"); }, "eventOpenGame", Params{{"data", "version: 1.3.0"}}},
      {"start", [] { eventManagerTestAccess::eventStartGame(); }, "eventStartGame", std::nullopt},
      {"win", [] { eventManager::eventWinGame(); }, "eventWinGame", std::nullopt},
      {"reward show", [] { eventManager::eventRewardShow(); }, "eventRewardShow", std::nullopt},
      {"reward not ready", [] { eventManager::eventRewardNotReady(); }, "eventRewardNotReady", std::nullopt},
      {"rate show", [] { eventManager::eventRateShow(); }, "eventRateShow", std::nullopt},
      {"rate yes", [] { eventManager::eventRateYes(); }, "eventRateYes", std::nullopt},
      {"rate no", [] { eventManager::eventRateNo(); }, "eventRateNo", std::nullopt},
      {"question answered", [] { eventManager::eventQuestionAnswered({17, 240, false, 2, 3.456, "continue"}); },
       "question_answered",
       Params{{"player", "17"}, {"question", "240"}, {"correct", "false"}, {"hints", "2"}, {"seconds", "3.46"},
              {"shown_by", "continue"}}},
      {"question answered, right, at once", [] { eventManager::eventQuestionAnswered({1, 1, true, 0, 0, "start"}); },
       "question_answered",
       Params{{"player", "1"}, {"question", "1"}, {"correct", "true"}, {"hints", "0"}, {"seconds", "0.00"},
              {"shown_by", "start"}}},
      {"question answered, the pack giving the publisher's id",
       [] { eventManager::eventQuestionAnswered({5, 3, true, 1, 2.5, "next", "R-1001"}); }, "question_answered",
       Params{{"player", "5"}, {"question", "3"}, {"correct", "true"}, {"hints", "1"}, {"seconds", "2.50"},
              {"shown_by", "next"}, {"player_ref", "R-1001"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied before each call, so the size check counts this case's events alone and index 0 is
    // its event.
    analytics_.sent.clear();
    c.send();
    // An ASSERT, since the lines below read sent[0], which does not exist if nothing was sent.
    ASSERT_EQ(analytics_.sent.size(), 1u);
    EXPECT_EQ(analytics_.sent[0].name, c.name);
    // The whole map is compared, so a missing or an extra parameter fails as well as a wrong
    // value; the order in which they were added is not checked.
    EXPECT_EQ(analytics_.sent[0].params, c.params);
  }
  // Checked once after the loop, so it covers the cases together.
  EXPECT_TRUE(trace_.logs().empty()) << "nothing is logged here";
}

// The second eventRateShow must be sent like the first: the manager does not suppress an event it
// has sent before.
TEST_F(EventManagerTest, RepeatedCallsSendAnEventEachTime) {
  eventManager::eventRateShow();
  eventManager::eventRateYes();
  eventManager::eventRateShow();
  // Only names are compared here, as the parameters are covered by the table above.
  std::vector<std::string> names;
  for (auto& s : analytics_.sent) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"eventRateShow", "eventRateYes", "eventRateShow"}));
}

}  // namespace
}  // namespace services_test
