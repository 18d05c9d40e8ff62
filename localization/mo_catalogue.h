#pragma once
// A compiled gettext catalogue (.mo, as msgfmt writes it) read from its bytes, with the plural
// rule its header names (Plural-Forms). Our own reader: glibc's gettext wants installed system
// locales, which neither a player's desktop nor the browser can be counted on to have.
//
// Anything wrong with the bytes (a short file, a table or string that runs past the end, a wrong
// magic number, a plural rule that cannot be read) is a CatalogueError whose message says what
// and where; nothing is read past the end of the bytes.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace localization {

class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The plural rule of a catalogue: C's expression syntax over n (?: || && == != < > <= >= + - * / %
// ! and parentheses), as the Plural-Forms header writes it.
class PluralRule {
 public:
  // English's rule: nplurals=2; plural=(n != 1).
  PluralRule();
  // Reads "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);".
  // Throws CatalogueError naming what it could not read.
  static PluralRule parse(std::string_view pluralForms);

  int count() const { return count_; }
  // The index of the form for n; an index the rule gives outside 0..count-1 is 0, as gettext has it.
  int formFor(std::uint64_t n) const;

  struct Node;

 private:
  PluralRule(int count, std::shared_ptr<const Node> expression) : count_(count), expression_(std::move(expression)) {}
  int count_ = 2;
  std::shared_ptr<const Node> expression_;
};

class MoCatalogue {
 public:
  // Throws CatalogueError.
  static MoCatalogue parse(std::string_view bytes);

  // The translation of msgid in context (empty context: none); nullptr when the catalogue has
  // none or its translation is empty (gettext then keeps the source text).
  const std::string* find(std::string_view context, std::string_view msgid) const;
  // The plural form for n of the entry whose singular msgid is given; nullptr when there is none.
  const std::string* findPlural(std::string_view context, std::string_view msgid, std::uint64_t n) const;

  const PluralRule& plural() const { return plural_; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> entries_;  // "ctx\4msgid" -> forms
  PluralRule plural_;
};

}  // namespace localization
