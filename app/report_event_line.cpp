/*
 * Reads one exported event line into a ReportEvent and returns an empty text when it can be used,
 * else the reason it is refused. readReportEvent clears the event, lets the JSON parser push
 * tokens into a LineReader that writes straight into the event's fields, then judges the result.
 * Schema and time wait in the reader until parsing ends. A refused line may leave the event partly
 * filled.
 */
#include "app/report_event_line.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/local/local_analytics.h"

namespace app {
namespace {

using nlohmann::json;

// The largest question, player or hint count the report takes: a larger one is no game's.
constexpr std::int64_t kMostNumber = 999'999'999;

// A parameter given as decimal text (schema 1: all parameters are text): nothing when it is not one.
std::optional<std::int64_t> wholeText(const std::string& text) {
  // Nine digits reach kMostNumber exactly, so the sum below cannot overflow. Signs, spaces and
  // points are refused; leading zeros pass, "007" giving 7.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// "YYYY-MM-DD" at the start of a time of either schema, as days since 1970.
std::optional<std::int32_t> dayOf(std::string_view time) {
  if (time.size() < 10 || time[4] != '-' || time[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  // Start and length of year, month and day: "2024-03-05T10:00" gives 2024, 3 and 5, and nothing
  // after the tenth character is looked at.
  const int at[3][2] = {{0, 4}, {5, 2}, {8, 2}};
  for (int p = 0; p < 3; ++p)
    for (int i = at[p][0]; i < at[p][0] + at[p][1]; ++i) {
      if (time[i] < '0' || time[i] > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (time[i] - '0');
    }
  using namespace std::chrono;
  const year_month_day ymd{year{parts[0]}, month{static_cast<unsigned>(parts[1])}, day{static_cast<unsigned>(parts[2])}};
  // Digits alone are not enough: 2023-02-30 gets through the loop but is no calendar day.
  // 1970-01-02 gives 1.
  if (!ymd.ok()) return std::nullopt;
  return static_cast<std::int32_t>(sys_days{ymd}.time_since_epoch().count());
}

// One scalar of the line as the tokens give it.
struct Value {
  enum class Kind { null, boolean, integer, real, text } kind = Kind::null;
  bool b = false;
  std::int64_t i = 0;
  double d = 0;
  // Points at the parser's string, so it is used within the callback and the text is copied from
  // there.
  const std::string* s = nullptr;
  bool negative = false;  // an integer below zero, or one too large for 64 bits
};

// The tokens of one line: the top object's fields, and the fields of its "params" object (the
// schema 1 parameters, text only); whatever nests deeper is passed over.
class LineReader {
 public:
  // The parser calls these members in the order of the text, and returning true tells it to go on.
  // depth_ counts open objects and arrays: 1 is the top object's own level, 2 the inside of one of
  // its values.
  explicit LineReader(ReportEvent& e) : e_(e) {}

  bool null() { return value({}); }
  bool boolean(bool v) { return value({Value::Kind::boolean, v}); }
  bool number_integer(json::number_integer_t v) {
    Value x{Value::Kind::integer};
    x.i = v;
    x.negative = v < 0;
    return value(x);
  }
  bool number_unsigned(json::number_unsigned_t v) {
    Value x{Value::Kind::integer};
    // A value above INT64_MAX is clamped and flagged negative, so that seq, the counts and the
    // schema refuse it by the same test as a number below zero.
    x.i = v > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(v);
    x.negative = v > static_cast<std::uint64_t>(INT64_MAX);
    return value(x);
  }
  bool number_float(json::number_float_t v, const std::string&) {
    Value x{Value::Kind::real};
    x.d = v;
    return value(x);
  }
  bool string(std::string& v) {
    Value x{Value::Kind::text};
    x.s = &v;
    return value(x);
  }
  bool binary(json::binary_t&) { return value({}); }
  bool start_object(std::size_t) {
    if (depth_ == 0) isObject_ = true;
    // key_ still names the top-level field being opened, as deeper keys do not touch it. A
    // "params" that is an array leaves inParams_ false, so its contents are skipped.
    if (depth_ == 1 && key_ == "params") inParams_ = true;
    ++depth_;
    return true;
  }
  bool end_object() {
    if (--depth_ == 1) inParams_ = false;
    return true;
  }
  bool start_array(std::size_t) {
    ++depth_;
    return true;
  }
  bool end_array() {
    --depth_;
    return true;
  }
  bool key(std::string& k) {
    if (depth_ == 1) key_ = k;
    else if (depth_ == 2 && inParams_) paramKey_ = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  bool isObject() const { return isObject_; }
  std::optional<std::int64_t> schema;
  bool schemaNotWhole = false;
  std::string time;

 private:
  bool value(const Value& v) {
    if (depth_ == 1) top(v);
    else if (depth_ == 2 && inParams_ && v.kind == Value::Kind::text) param(*v.s);
    return true;
  }

  static bool is(const std::string& key, std::string_view name) { return key == name; }

  void top(const Value& v) {
    const std::string& k = key_;
    const bool text = v.kind == Value::Kind::text;
    if (is(k, "schema")) {
      schemaNotWhole = v.kind != Value::Kind::integer;
      // The -1 stands for a whole number out of range, which readReportEvent refuses.
      if (!schemaNotWhole) schema = v.negative ? -1 : v.i;
    } else if (is(k, "name")) {
      if (text) e_.name = *v.s;
    } else if (is(k, "install")) {
      if (text) e_.install = *v.s;
    } else if (is(k, "version")) {
      if (text) e_.version = *v.s;
    } else if (is(k, "pack")) {
      if (text) e_.pack = *v.s;
    } else if (is(k, "time")) {
      if (text) time = *v.s;
    } else if (is(k, "seq")) {
      if (v.kind == Value::Kind::integer && !v.negative) e_.seq = v.i;
    } else if (is(k, "player") || is(k, "question") || is(k, "hints")) {
      // A number out of range leaves the field as it was, so to readReportEvent it looks like a
      // missing one.
      if (v.kind == Value::Kind::integer && !v.negative && v.i <= kMostNumber) number(k) = v.i;
    } else if (is(k, "correct")) {
      if (v.kind == Value::Kind::boolean) e_.correct = v.b;
    } else if (is(k, "seconds")) {
      if (v.kind == Value::Kind::real || v.kind == Value::Kind::integer)
        e_.seconds = v.kind == Value::Kind::real ? v.d : static_cast<double>(v.i);
    } else if (text) {
      if (std::string* t = textField(k)) *t = *v.s;
    }
  }

  void param(const std::string& v) {
    const std::string& k = paramKey_;
    if (is(k, "player") || is(k, "question") || is(k, "hints")) {
      // Unlike a top-level field, text that is no number empties the field, even if it was set
      // earlier in the line.
      number(k) = wholeText(v);
    } else if (is(k, "correct")) {
      if (v == "true" || v == "false") e_.correct = v == "true";
      else e_.correct.reset();
    } else if (is(k, "seconds")) {
      // Text that is no number gives 0 here; "nan", "inf" and negative values become 0 after
      // parsing.
      e_.seconds = std::strtod(v.c_str(), nullptr);
    } else if (std::string* t = textField(k)) {
      *t = v;
    }
  }

  std::optional<std::int64_t>& number(const std::string& k) {
    return is(k, "player") ? e_.player : is(k, "question") ? e_.question : e_.hints;
  }
  std::string* textField(const std::string& k) {
    if (is(k, "shown_by")) return &e_.shownBy;
    if (is(k, "how")) return &e_.how;
    if (is(k, "format")) return &e_.format;
    if (is(k, "purpose")) return &e_.purpose;
    return nullptr;
  }

  ReportEvent& e_;
  int depth_ = 0;
  bool isObject_ = false, inParams_ = false;
  std::string key_, paramKey_;
};

}  // namespace

std::string readReportEvent(const std::string& text, ReportEvent& event) {
  for (std::string* s : {&event.name, &event.install, &event.version, &event.pack, &event.shownBy, &event.how,
                         &event.format, &event.purpose})
    s->clear();
  event.seq.reset();
  event.day.reset();
  event.player.reset();
  event.question.reset();
  event.hints.reset();
  event.correct.reset();
  event.seconds.reset();

  LineReader reader(event);
  const bool parsed = json::sax_parse(text, &reader);
  if (!parsed) return "not JSON";
  if (!reader.isObject()) return "not a JSON object";
  // Asked before the default below: a schema given as text leaves the optional empty and would
  // otherwise pass as 0.
  if (reader.schemaNotWhole) return "\"schema\" is not a whole number";
  const std::int64_t schema = reader.schema.value_or(0);  // the first exports carry none
  if (schema < 0 || schema > platform_local::kExportSchema)
    return "schema " + std::to_string(schema) + " is newer than this report reads (" +
           std::to_string(platform_local::kExportSchema) + ")";
  if (event.name.empty()) return "no event name";
  // A count dropped for its size, such as player 1000000000, ends here as missing.
  if (event.name == "question_answered" && (!event.player || !event.question || !event.hints || !event.correct))
    return "a question_answered event without a player, question, hints or correct";
  if (event.seconds && (!std::isfinite(*event.seconds) || *event.seconds < 0)) event.seconds = 0.0;
  // A time that cannot be read leaves day empty and does not refuse the line.
  event.day = dayOf(reader.time);
  return "";
}

}  // namespace app
