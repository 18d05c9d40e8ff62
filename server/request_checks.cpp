// The checks of each body: the depth scan first, then nlohmann's parser, then each field.
#include "server/request_checks.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "server/json_depth.h"

namespace pqs {
namespace {

using nlohmann::json;

Refusal bad(std::string message) { return {400, std::move(message)}; }

// Parses a body within its size and depth, requiring an object of exactly the known fields.
std::variant<json, Refusal> parseObject(std::string_view body, std::size_t maxSize,
                                        std::initializer_list<std::string_view> fields) {
  // Size comes first, so the scan and the parser only ever run on a bounded body. Size is refused
  // with 413, the other faults here with 400.
  if (body.size() > maxSize) return Refusal{413, "the body is larger than " + std::to_string(maxSize) + " bytes"};
  if (!jsonDepthWithin(body, kMaxDepth)) return bad("the body nests deeper than " + std::to_string(kMaxDepth) + " levels");
  // nlohmann's parser ends its input at a NUL byte, which no JSON text holds: refused whole.
  json value = body.find('\0') != std::string_view::npos
                   ? json(json::value_t::discarded)
                   : json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return bad("the body is not JSON");
  // The callers look fields up by name with `find`, which relies on the value being an object from
  // here on.
  if (!value.is_object()) return bad("the body is not a JSON object");
  // Only unknown fields are refused here. A missing field or one of the wrong type is left to the
  // caller, which knows what each field must hold.
  for (const auto& [key, _] : value.items()) {
    bool known = false;
    for (std::string_view f : fields) known = known || key == f;
    if (!known) return bad("unknown field \"" + key.substr(0, 64) + "\"");
  }
  return value;
}

// The length is counted in bytes, so a letter of two UTF-8 bytes uses two of it. The loop reads
// unsigned char because a signed one would make bytes from 0x80 up negative, below 0x20, and
// refuse all non-ASCII text.
bool isPlainText(std::string_view s, std::size_t maxLength) {
  if (s.empty() || s.size() > maxLength) return false;
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Absent and not a string give the same nullopt, so callers answer both with one message.
std::optional<std::string> stringField(const json& o, const char* name) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Reads exactly n digits from `at`, or returns -1 at the first other character, signs and spaces
// included. The caller must make sure that at + n lies within s. The longest run asked for is six
// digits, so the int cannot overflow.
int digits(std::string_view s, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

}  // namespace

bool validId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

bool validUtcTime(std::string_view t) {
  // The minimum of 20 is the form without a fraction, and it must be tested first: the fixed
  // positions read below go up to index 18.
  if (t.size() < 20 || t.size() > 30 || t.back() != 'Z') return false;
  if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return false;
  const int year = digits(t, 0, 4), month = digits(t, 5, 2), day = digits(t, 8, 2);
  const int hour = digits(t, 11, 2), minute = digits(t, 14, 2), second = digits(t, 17, 2);
  // The lower bounds also catch the -1 that `digits` returns for a non-digit. A leap second,
  // written as 60, is refused.
  if (year < 2000 || year > 2199 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is already known to be 1 to 12, which keeps the index inside kDays. 2028-02-29
  // passes as 28 + 1 = 29, while 2100-02-29 fails because 2100 is not a leap year.
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // For "2027-01-02T14:00:00.25Z", 23 characters long, this takes 3 from position 19: ".25". The
  // checks below then allow a point with one to six digits.
  const std::string_view rest = t.substr(19, t.size() - 20);  // between the seconds and the Z
  if (rest.empty()) return true;
  if (rest[0] != '.' || rest.size() < 2 || rest.size() > 7) return false;
  return digits(rest, 1, rest.size() - 1) >= 0;
}

// from_chars skips no spaces and stops at the first character it cannot use, so "2x" ends early
// and is refused by the test on `end`. A number too large for int is refused through `ec`.
std::optional<int> parseAround(std::string_view text) {
  if (text.empty()) return 2;
  int v = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 10) return std::nullopt;
  return v;
}

Checked<NewPlayer> checkNewPlayer(std::string_view body) {
  auto parsed = parseObject(body, kMaxBody, {"install"});
  if (auto* r = std::get_if<Refusal>(&parsed)) return *r;
  const auto install = stringField(std::get<json>(parsed), "install");
  if (!install || install->empty() || install->size() > 64) return bad("\"install\" must be 1-64 characters of A-Z a-z 0-9 -");
  for (char c : *install)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      return bad("\"install\" must be 1-64 characters of A-Z a-z 0-9 -");
  return NewPlayer{*install};
}

Checked<ScoreReport> checkScore(std::string_view body) {
  auto parsed = parseObject(body, kMaxBody, {"leaderboard", "score"});
  if (auto* r = std::get_if<Refusal>(&parsed)) return *r;
  const json& o = std::get<json>(parsed);
  const auto board = stringField(o, "leaderboard");
  if (!board || !validId(*board)) return bad("\"leaderboard\" must be 1-64 characters of A-Z a-z 0-9 . _ -");
  auto it = o.find("score");
  if (it == o.end() || !it->is_number_integer()) return bad("\"score\" must be a whole number from 1 to 1000");
  // The parser stores a non-negative integer as unsigned, and one above the long long range would
  // change value in the cast. Capping at 1001 keeps it representable and still out of range: 5000
  // becomes 1001 and is refused below. Negative numbers take the other branch. A score written 5.0
  // is a float and was refused above.
  const auto score = it->is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(it->get<std::uint64_t>(), 1001))
                                              : it->get<long long>();
  if (score < 1 || score > 1000) return bad("\"score\" must be a whole number from 1 to 1000");
  return ScoreReport{*board, static_cast<long>(score)};
}

Checked<AchievementReport> checkAchievement(std::string_view body) {
  auto parsed = parseObject(body, kMaxBody, {"achievement", "percent"});
  if (auto* r = std::get_if<Refusal>(&parsed)) return *r;
  const json& o = std::get<json>(parsed);
  const auto id = stringField(o, "achievement");
  if (!id || !validId(*id)) return bad("\"achievement\" must be 1-64 characters of A-Z a-z 0-9 . _ -");
  auto it = o.find("percent");
  if (it == o.end() || !it->is_number()) return bad("\"percent\" must be a number from 0 to 100");
  const double percent = it->get<double>();
  // Written as a negated range so that a NaN, for which both comparisons are false, would be
  // refused too.
  if (!(percent >= 0 && percent <= 100)) return bad("\"percent\" must be a number from 0 to 100");
  return AchievementReport{*id, percent};
}

// A batch is taken whole or not at all: the first bad event ends the check, and the message names
// its position counted from 0.
Checked<EventBatch> checkEvents(std::string_view body) {
  auto parsed = parseObject(body, kMaxEventsBody, {"events"});
  if (auto* r = std::get_if<Refusal>(&parsed)) return *r;
  const json& o = std::get<json>(parsed);
  auto list = o.find("events");
  if (list == o.end() || !list->is_array()) return bad("\"events\" must be a list");
  if (list->size() > static_cast<std::size_t>(kMaxEvents)) return Refusal{413, "at most " + std::to_string(kMaxEvents) + " events a batch"};
  EventBatch batch;
  batch.events.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& e = (*list)[i];
    const std::string where = "event " + std::to_string(i) + ": ";
    if (!e.is_object()) return bad(where + "not an object");
    // parseObject compares only the outer object's fields, so each event's own keys are checked
    // here.
    for (const auto& [key, _] : e.items())
      if (key != "id" && key != "name" && key != "time" && key != "params") return bad(where + "unknown field \"" + key.substr(0, 64) + "\"");
    const auto id = stringField(e, "id");
    if (!id || !isPlainText(*id, 64)) return bad(where + "\"id\" must be 1-64 characters");
    const auto name = stringField(e, "name");
    if (!name || !isPlainText(*name, 64)) return bad(where + "\"name\" must be 1-64 characters");
    const auto time = stringField(e, "time");
    if (!time || !validUtcTime(*time)) return bad(where + "\"time\" must be an ISO 8601 UTC time such as 2027-01-02T14:00:00Z");
    // An event without "params" is stored with an empty object. An explicit null is not an object
    // and is refused.
    json params = json::object();
    if (auto p = e.find("params"); p != e.end()) {
      if (!p->is_object()) return bad(where + "\"params\" must be an object");
      if (p->size() > static_cast<std::size_t>(kMaxParams)) return bad(where + "at most " + std::to_string(kMaxParams) + " params");
      // Lists and objects fail is_primitive, so nothing nested gets through. Null counts as
      // primitive in this library and therefore needs its own test.
      for (const auto& [key, value] : p->items()) {
        if (!isPlainText(key, 64)) return bad(where + "a param's name must be 1-64 characters");
        // PostgreSQL's jsonb holds no NUL character: refused here rather than failing there.
        if (value.is_string() ? value.get_ref<const std::string&>().size() > kMaxParamValue ||
                                    value.get_ref<const std::string&>().find('\0') != std::string::npos
                              : !value.is_primitive() || value.is_null())
          return bad(where + "param \"" + key + "\" must be a text of at most 256 bytes, a number or true/false");
      }
      params = *p;
    }
    // Written compactly without line breaks. The `replace` handler makes dump substitute invalid
    // UTF-8 where the default would throw.
    batch.events.push_back({*id, *name, *time, params.dump(-1, ' ', false, json::error_handler_t::replace)});
  }
  return batch;
}

}  // namespace pqs
