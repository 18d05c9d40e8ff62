#include "progress/roster_import.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "progress/roster_pack.h"

namespace progress {
namespace {

struct Record {
  int line = 0;
  std::vector<std::string> fields;
};

// Where a line ends: at LF, or at a CR before one (CRLF) or at the very end of the text. A CR
// alone elsewhere is a character of its field (see importRoster).
bool endsLine(std::string_view text, std::size_t i) {
  return text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n'));
}

// RFC 4180 records: fields split at `sep`, quotes around a field with "" for a quote inside, a
// quoted field may hold separators and line ends. Blank lines are no record.
std::vector<Record> parseRecords(std::string_view text, char sep) {
  std::vector<Record> records;
  int line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    Record r;
    r.line = line;
    std::string field;
    bool recordEnds = false;
    while (!recordEnds) {
      field.clear();
      // Spaces before an opening quote are a spreadsheet's padding, not the field.
      std::size_t j = i;
      while (j < text.size() && text[j] == ' ') ++j;
      if (j < text.size() && text[j] == '"') {
        i = j + 1;
        while (i < text.size()) {
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        // Anything after the closing quote up to the separator belongs to the field.
        while (i < text.size() && text[i] != sep && !endsLine(text, i)) field += text[i++];
      } else {
        while (i < text.size() && text[i] != sep && !endsLine(text, i)) field += text[i++];
      }
      r.fields.push_back(field);
      if (i < text.size() && text[i] == sep) {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i, ++line;
      recordEnds = true;
    }
    const bool blank = r.fields.size() == 1 && r.fields[0].find_first_not_of(" \t") == std::string::npos;
    if (!blank) records.push_back(std::move(r));
  }
  return records;
}

std::string trimmed(const std::string& s) {
  const std::size_t from = s.find_first_not_of(" \t");
  if (from == std::string::npos) return "";
  return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool isIdWord(const std::string& f) {
  const std::string w = lower(trimmed(f));
  return w == "id" || w == "no" || w == "no." || w == "nr" || w == "number" || w == "#";
}

// UTF-8 without control characters: what a message may quote.
bool plainText(const std::string& s) {
  const auto chars = decodeUtf8(s);
  return chars && std::none_of(chars->begin(), chars->end(), isControl);
}

bool isRefWord(const std::string& f) {
  const std::string w = lower(trimmed(f));
  return w == "ref" || w == "reference";
}

bool isNameWord(const std::string& f) {
  const std::string w = lower(trimmed(f));
  return w == "name" || w == "player" || w == "player name" || w == "full name" || w == "display name";
}

// A positive number in decimal digits (leading zeros allowed: "007"), else 0.
int number(const std::string& f) {
  const std::string t = trimmed(f);
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  int v = 0;
  // Digits too large for an int set ec, so 99999999999 gives 0 and not a wrapped number.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && end == t.data() + t.size() ? v : 0;
}

}  // namespace

RosterImport importRoster(std::string_view text) {
  RosterImport out;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // A file has one kind of line end. One with no LF at all but CRs is an old Mac export (a
  // spreadsheet's "CSV (Macintosh)"): its CRs end its lines. In a file whose lines end with LF or
  // CRLF, a CR alone is no line end but a character pasted into a cell: a spreadsheet would break
  // the row there, packing the first half of the name as the whole of it, so the entry is left
  // out instead, named with its line.
  std::string crLines;
  if (text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos) {
    crLines.assign(text);
    std::replace(crLines.begin(), crLines.end(), '\r', '\n');
    text = crLines;
  }
  const std::string_view firstLine = text.substr(0, text.find('\n'));
  if (firstLine.find('\t') != std::string_view::npos)
    out.separator = '\t';
  else if (firstLine.find(';') != std::string_view::npos && firstLine.find(',') == std::string_view::npos)
    out.separator = ';';
  std::vector<Record> records = parseRecords(text, out.separator);
  if (records.empty()) return out;

  int idColumn = -1, nameColumn = -1, refColumn = -1, focusColumn = -1;
  const Record& first = records.front();
  const bool namesColumn = std::any_of(first.fields.begin(), first.fields.end(), [](const std::string& f) {
    return isIdWord(f) || isNameWord(f) || isRefWord(f);
  });
  const bool nextHasNumber = records.size() > 1 && number(records[1].fields.front()) > 0;
  out.header = namesColumn || (number(first.fields.front()) == 0 && nextHasNumber && first.fields.size() > 1);
  if (out.header) {
    for (std::size_t c = 0; c < first.fields.size(); ++c) {
      if (idColumn < 0 && isIdWord(first.fields[c])) idColumn = static_cast<int>(c);
      if (nameColumn < 0 && isNameWord(first.fields[c])) nameColumn = static_cast<int>(c);
      if (refColumn < 0 && isRefWord(first.fields[c])) refColumn = static_cast<int>(c);
      if (focusColumn < 0 && lower(trimmed(first.fields[c])) == "focus") focusColumn = static_cast<int>(c);
    }
    // A first column of numbers is the id unless it is named as the name or the ref.
    if (idColumn < 0 && nameColumn != 0 && refColumn != 0 && first.fields.size() > 1 && nextHasNumber) idColumn = 0;
    records.erase(records.begin());
  } else {
    std::size_t wide = 0, numbered = 0;
    for (const Record& r : records) {
      if (r.fields.size() < 2) continue;
      ++wide;
      if (number(r.fields.front()) > 0) ++numbered;
    }
    if (wide > 0 && numbered == wide) idColumn = 0;
  }
  if (nameColumn < 0) {
    // The first column that is neither the id nor the ref.
    nameColumn = 0;
    while (nameColumn == idColumn || nameColumn == refColumn) ++nameColumn;
  }
  out.idsFromFile = idColumn >= 0;
  out.refs = refColumn >= 0;

  std::map<int, int> lineOfId;
  std::map<std::string, int> lineOfRef;
  int ordinal = 0;
  for (const Record& r : records) {
    ++ordinal;
    ImportedEntry e;
    auto field = [&](int column) {
      return column >= 0 && static_cast<std::size_t>(column) < r.fields.size() ? trimmed(r.fields[column]) : std::string();
    };
    // What is known of the entry goes with it, so that its line names it: the name when it is
    // text, the ref, the id.
    auto leave = [&](std::string why) {
      std::string name = field(nameColumn), ref = field(refColumn);
      if (!plainText(name)) name.clear();
      if (!plainText(ref) || ref.size() > kMaxRefBytes) ref.clear();
      out.leftOut.push_back({r.line, std::move(why), e.id, std::move(name), std::move(ref)});
    };
    e.line = r.line;
    e.id = ordinal;
    if (out.idsFromFile) {
      const std::string written =
          static_cast<std::size_t>(idColumn) < r.fields.size() ? trimmed(r.fields[idColumn]) : std::string();
      e.id = number(written);
      if (e.id == 0) {
        leave(written.empty() ? "has no id" : "the id \"" + written.substr(0, 40) + "\" is not a number");
        continue;
      }
    }
    e.name = static_cast<std::size_t>(nameColumn) < r.fields.size() ? trimmed(r.fields[nameColumn]) : std::string();
    if (e.name.empty()) {
      leave("has no name");
      continue;
    }
    if (focusColumn >= 0 && static_cast<std::size_t>(focusColumn) < r.fields.size()) e.focus = r.fields[focusColumn];
    const auto chars = decodeUtf8(e.name);
    if (!chars) {
      leave("the name is not valid UTF-8");
      continue;
    }
    bool loneCr = false;
    for (std::size_t k = e.name.find('\r'); k != std::string::npos; k = e.name.find('\r', k + 1))
      loneCr |= k + 1 == e.name.size() || e.name[k + 1] != '\n';
    if (loneCr) {
      leave("the name holds a carriage return (CR) alone, which ends no line in a file whose lines end with LF");
      continue;
    }
    if (std::any_of(chars->begin(), chars->end(), isControl)) {
      leave("the name holds a control character (a tab or a line end inside quotes is one)");
      continue;
    }
    if (out.refs) {
      e.ref = field(refColumn);
      const auto refChars = decodeUtf8(e.ref);
      if (e.ref.empty()) {
        leave("has no ref (the ref column is empty here)");
        continue;
      }
      if (!refChars || e.ref.size() > kMaxRefBytes || std::any_of(refChars->begin(), refChars->end(), isControl)) {
        leave("the ref is not " + std::to_string(kMaxRefBytes) + " bytes or fewer of UTF-8 text without control characters");
        continue;
      }
      if (auto [it, fresh] = lineOfRef.emplace(e.ref, r.line); !fresh) {
        leave("the ref \"" + e.ref + "\" is used on line " + std::to_string(it->second) + " already");
        continue;
      }
    }
    if (auto [it, fresh] = lineOfId.emplace(e.id, r.line); !fresh) {
      leave("the id " + std::to_string(e.id) + " is used on line " + std::to_string(it->second) + " already");
      continue;
    }
    out.entries.push_back(std::move(e));
  }
  std::stable_sort(out.entries.begin(), out.entries.end(),
                   [](const ImportedEntry& a, const ImportedEntry& b) { return a.id < b.id; });
  return out;
}

}  // namespace progress
