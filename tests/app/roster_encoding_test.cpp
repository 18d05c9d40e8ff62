// The roster as spreadsheets export it: every encoding read into the same UTF-8 names (the code
// pages' bytes written out by hand, UTF-16 made from char16_t), and a workbook named as one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/make_pack_encoding.h"

namespace app_test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string utf16(std::u16string_view text, bool little, bool bom) {
  std::string out;
  auto unit = [&](char16_t u) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += little ? std::string{lo, hi} : std::string{hi, lo};
  };
  if (bom) unit(u'\uFEFF');
  for (char16_t u : text) unit(u);
  return out;
}

const std::string kTurkish = "ref,name\r\n1,Çağlar Yıldızoğlu\r\n2,Şükrü Öztürk\r\n3,İlkay Gündoğan\r\n";
const std::u16string kTurkish16 = u"ref,name\r\n1,Çağlar Yıldızoğlu\r\n2,Şükrü Öztürk\r\n3,İlkay Gündoğan\r\n";

TEST(RosterEncoding, EveryExportOfASpreadsheetComesOutAsTheSameUtf8) {
  struct Case {
    const char* what;
    std::string bytes, text, encoding;
    bool converted;
  };
  const Case cases[] = {
      {"UTF-8", kTurkish, kTurkish, "UTF-8", false},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + kTurkish, kTurkish, "UTF-8 with a byte order mark", false},
      {"UTF-16 LE with a byte order mark (Excel's Unicode text)", utf16(kTurkish16, true, true), kTurkish,
       "UTF-16 LE with a byte order mark", true},
      {"UTF-16 BE with a byte order mark", utf16(kTurkish16, false, true), kTurkish, "UTF-16 BE with a byte order mark", true},
      {"UTF-16 LE without one", utf16(kTurkish16, true, false), kTurkish, "UTF-16 LE without a byte order mark", true},
      {"UTF-16 BE without one", utf16(kTurkish16, false, false), kTurkish, "UTF-16 BE without a byte order mark", true},
      // Turkish Excel's CSV: ğ ı Ş İ are bytes that Windows-1252 reads as ð ý Þ Ý.
      {"Windows-1254",
       "ref,name\r\n1,\xC7" "a\xF0lar Y\xFDld\xFDzo\xF0lu\r\n2,\xDE\xFCkr\xFC \xD6zt\xFCrk\r\n3,\xDDlkay G\xFCndo\xF0" "an\r\n",
       kTurkish, "Windows-1254 (Turkish); line 2 reads \"1,Çağlar Yıldızoğlu\"", true},
      // A curly apostrophe (0x92) is Windows-1252's own; Latin-1 has a control character there.
      {"Windows-1252", "1,Martin \xD8" "degaard\n2,Conor O\x92" "Brien\n3,Thomas M\xFCller\n",
       "1,Martin Ødegaard\n2,Conor O’Brien\n3,Thomas Müller\n", "Windows-1252 (Western European)", true},
      {"Latin-1", "1,Zo\xEB Smith\n2,Kylian Mbapp\xE9\n3,Gon\xE7" "alo Ramos\n", "1,Zoë Smith\n2,Kylian Mbappé\n3,Gonçalo Ramos\n",
       "Latin-1 (ISO-8859-1, Western European)", true},
  };
  for (const Case& c : cases) {
    const app::RosterText got = app::readRosterText(c.bytes);
    ASSERT_TRUE(got.ok) << c.what << ": " << got.why;
    EXPECT_EQ(got.text, c.text) << c.what;
    EXPECT_THAT(got.encoding, StartsWith(c.encoding)) << c.what;
    EXPECT_EQ(got.converted, c.converted) << c.what;
  }
}

TEST(RosterEncoding, AWorkbookOrBrokenTextIsNamedWithHowToSaveIt) {
  // A ZIP archive's first entry, as a spreadsheet writes it (the names say what it holds).
  auto zip = [](const std::string& firstName, const std::string& rest) {
    return std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + std::string(16, '\0') + firstName + rest;
  };
  struct Case {
    const char* what;
    std::string bytes, says;
  } cases[] = {
      {".xlsx", zip("[Content_Types].xml", "<Types/>PK\x01\x02xl/workbook.xml"), "is an Excel workbook (.xlsx), not a CSV"},
      {".ods", zip("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), "is an OpenDocument spreadsheet (.ods)"},
      {".xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0'),
       "is an Excel 97-2003 workbook (.xls)"},
      {"a lone surrogate in UTF-16", utf16(u"1,Ann\xD800x\n", true, true), "but not valid UTF-16 at byte 10"},
      {"NUL bytes", std::string("1,Ann\0\0\0\0Bee\n2,Cid Dee\n3,Eve Fox\n", 30), "holds NUL bytes"},
  };
  for (const Case& c : cases) {
    const app::RosterText got = app::readRosterText(c.bytes);
    EXPECT_FALSE(got.ok) << c.what;
    EXPECT_THAT(got.why, HasSubstr(c.says)) << c.what;
    EXPECT_THAT(got.why, HasSubstr("CSV UTF-8")) << c.what << ": how to save it";
  }
}

}  // namespace
}  // namespace app_test
