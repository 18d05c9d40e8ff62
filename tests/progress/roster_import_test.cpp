// A publisher's roster as a spreadsheet exports it, read into the entries of a pack.
#include <gtest/gtest.h>

#include "progress/roster_import.h"

namespace progress_test {
namespace {

// A plain copy of the fields under test, with a memberwise ==, so whole lists can be compared at
// once. Lines count from 1 and include a header and blank lines.
struct Entry {
  int line, id;
  std::string name;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> entries(const progress::RosterImport& r) {
  std::vector<Entry> out;
  for (const auto& e : r.entries) out.push_back({e.line, e.id, e.name});
  return out;
}

// Puts line and reason into one text, so a mismatch shows both.
std::vector<std::string> leftOut(const progress::RosterImport& r) {
  std::vector<std::string> out;
  for (const auto& l : r.leftOut) out.push_back(std::to_string(l.line) + ": " + l.why);
  return out;
}

TEST(RosterImport, ReadsEveryLayoutASpreadsheetWrites) {
  struct Case {
    const char* what;
    std::string text;
    char separator;
    bool header, idsFromFile;
    std::vector<Entry> expected;
  };
  const std::vector<Case> cases{
      {"CSV with a header, quotes, a doubled quote, a comma inside, CRLF and a BOM",
       "\xEF\xBB\xBFid,name,club\r\n1,\"Smith, John\",A\r\n2,\"The \"\"Rock\"\" Ray\",B\r\n",
       ',', true, true, {{2, 1, "Smith, John"}, {3, 2, "The \"Rock\" Ray"}}},
      {"TSV without a header, ids out of order: taken in id order",
       "2\tBo Ek\n1\tAna Lia\n\n3\tÇağlar Yıldızoğlu\n", '\t', false, true,
       {{2, 1, "Ana Lia"}, {1, 2, "Bo Ek"}, {4, 3, "Çağlar Yıldızoğlu"}}},
      {"names alone, one a line: ids in line order", "Ana Lia\n  Bo Ek  \nCy Do\n", ',', false, false,
       {{1, 1, "Ana Lia"}, {2, 2, "Bo Ek"}, {3, 3, "Cy Do"}}},
      {"a header naming only the name column: ids in line order", "Player;Club\nAna Lia;A\nBo Ek;B\n", ';', true,
       false, {{2, 1, "Ana Lia"}, {3, 2, "Bo Ek"}}},
      {"the name column after the id, found by its header", "Club,Name,No\nA,Ana Lia,7\nB,Bo Ek,3\n", ',', true,
       true, {{3, 3, "Bo Ek"}, {2, 7, "Ana Lia"}}},
      {"a header of other words, recognised by the numbers below it", "Nummer,Spieler\n1,Ana Lia\n2,Bo Ek\n", ',',
       true, true, {{2, 1, "Ana Lia"}, {3, 2, "Bo Ek"}}},
      {"a quoted field over two lines keeps the line count", "1,\"Ana\nLia\"\n2,Bo Ek\n", ',', false, true,
       {{3, 2, "Bo Ek"}}},
      {"an old Mac export: CR alone ends every line", "id,name\r1,Ana Lia\r2,Bo Ek\r", ',', true, true,
       {{2, 1, "Ana Lia"}, {3, 2, "Bo Ek"}}},
      {"CRLF, and a last line cut before its LF", "1,Ana Lia\r\n2,Bo Ek\r", ',', false, true,
       {{1, 1, "Ana Lia"}, {2, 2, "Bo Ek"}}},
  };
  for (const Case& c : cases) {
    const progress::RosterImport r = progress::importRoster(c.text);
    EXPECT_EQ(r.separator, c.separator) << c.what;
    EXPECT_EQ(r.header, c.header) << c.what;
    EXPECT_EQ(r.idsFromFile, c.idsFromFile) << c.what;
    EXPECT_EQ(entries(r), c.expected) << c.what;
  }
}

TEST(RosterImport, EntriesThatCannotBeUsedAreLeftOutWithTheirLineAndWhy) {
  const progress::RosterImport r = progress::importRoster(
      "id,name\n1,Ana Lia\nx7,Bo Ek\n,No Id\n3,\n1,Again\n4,\"Tab\there\"\n5,Bad \xC0\xAF UTF-8\n6,Good One\n");
  EXPECT_EQ(entries(r), (std::vector<Entry>{{2, 1, "Ana Lia"}, {9, 6, "Good One"}}));
  // In a file of LF line ends a CR alone is no line end: the name holding it is left out whole,
  // where a spreadsheet would have cut it and packed its first half.
  const progress::RosterImport cr = progress::importRoster("1,Ana Lia\n2,Jo\rhn Doe\n3,\"Cy\r\nDo\"\n4,Ed Fo\n");
  EXPECT_EQ(entries(cr), (std::vector<Entry>{{1, 1, "Ana Lia"}, {5, 4, "Ed Fo"}}));
  EXPECT_EQ(leftOut(cr), (std::vector<std::string>{
                             "2: the name holds a carriage return (CR) alone, which ends no line in a file whose "
                             "lines end with LF",
                             "3: the name holds a control character (a tab or a line end inside quotes is one)",
                         }));
  EXPECT_EQ(leftOut(r), (std::vector<std::string>{
                            "3: the id \"x7\" is not a number",
                            "4: has no id",
                            "5: has no name",
                            "6: the id 1 is used on line 2 already",
                            "7: the name holds a control character (a tab or a line end inside quotes is one)",
                            "8: the name is not valid UTF-8",
                        }));
}

// The publisher's own id: a ref column, kept with its entry, never taken for the id however it
// looks; an entry left out keeps its number in line order, so the ones after it keep theirs.
TEST(RosterImport, TheRefColumnIsThePublishersIdAndLeftOutLinesKeepTheirNumbers) {
  const progress::RosterImport r = progress::importRoster(
      "ref,name\n9001,Ana Lia\n9002,\n,No Ref\n9001,Same Ref\n9005,Ed Fo\n" + std::string(65, 'r') + ",Long Ref\n");
  EXPECT_TRUE(r.refs);
  EXPECT_FALSE(r.idsFromFile) << "a column of numbers named ref is no id";
  ASSERT_EQ(entries(r), (std::vector<Entry>{{2, 1, "Ana Lia"}, {6, 5, "Ed Fo"}}));
  EXPECT_EQ(r.entries[0].ref, "9001");
  EXPECT_EQ(r.entries[1].ref, "9005");
  EXPECT_EQ(leftOut(r), (std::vector<std::string>{
                            "3: has no name",
                            "4: has no ref (the ref column is empty here)",
                            "5: the ref \"9001\" is used on line 2 already",
                            "7: the ref is not 64 bytes or fewer of UTF-8 text without control characters",
                        }));
  // A left-out line says who it was: its id, its name, its ref when they are text.
  ASSERT_EQ(r.leftOut.size(), 4u);
  EXPECT_EQ(r.leftOut[1].id, 3);
  EXPECT_EQ(r.leftOut[1].name, "No Ref");
  EXPECT_EQ(r.leftOut[2].ref, "9001");
  EXPECT_EQ(r.leftOut[3].ref, "") << "a ref too long to be one is not quoted as one";
  // With an id column too, the name is the first column that is neither.
  const progress::RosterImport both = progress::importRoster("Ref\tId\tClub\nP-1\t2\tAna Lia\n");
  EXPECT_TRUE(both.idsFromFile);
  EXPECT_EQ(entries(both), (std::vector<Entry>{{2, 2, "Ana Lia"}}));
  EXPECT_EQ(both.entries[0].ref, "P-1");
}

}  // namespace
}  // namespace progress_test
