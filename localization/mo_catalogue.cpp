/*
 * Turns the bytes of a compiled gettext catalogue into a lookup from context and source text to
 * translations, with the rule that picks a plural form. MoCatalogue::parse has Reader check the
 * header and both tables, then walks the entries in pairs and copies their strings out of the
 * bytes; the entry with an empty source text supplies the Plural-Forms line. RuleReader turns that
 * line's expression into a tree of nodes once, and evaluate walks the tree at each findPlural.
 * Damage found while parsing is thrown as CatalogueError, while a lookup without a usable text
 * returns nullptr.
 */
#include "localization/mo_catalogue.h"

#include <cctype>
#include <limits>

namespace localization {

// ---- The plural rule -------------------------------------------------------------------------

struct PluralRule::Node {
  enum class Kind { number, n, unary, binary, choice } kind = Kind::number;
  std::uint64_t value = 0;
  std::string op;
  // A unary node uses only a, a binary one a and b, and a choice all three: a is the condition, b
  // the value when it is non-zero, c the value when it is zero.
  std::shared_ptr<const Node> a, b, c;
};

namespace {

using NodePtr = std::shared_ptr<const PluralRule::Node>;
using Node = PluralRule::Node;

// A recursive-descent reader of the expression, lowest precedence first, as C binds them.
constexpr std::size_t kMaxRuleLength = 512;

// Each precedence level has a method that reads its operands through the next tighter level. For
// "n%10==1 && n!=11", andOp gets (n%10)==1 from its first call of equality and n!=11 from its
// second.
class RuleReader {
 public:
  explicit RuleReader(std::string_view text) : text_(text) {}

  NodePtr whole() {
    // Real rules are a line (the longest gettext knows is under 200 characters); a longer one
    // would only make the tree, and its evaluation, deep.
    if (text_.size() > kMaxRuleLength) fail("it is longer than " + std::to_string(kMaxRuleLength) + " characters");
    NodePtr e = choice();
    skipSpace();
    // Without this check a rule such as "n 1" would pass as plain "n", its tail ignored.
    if (at_ != text_.size()) fail("unexpected '" + std::string(1, text_[at_]) + "'");
    return e;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;

  [[noreturn]] void fail(const std::string& what) const {
    throw CatalogueError("the plural rule \"" + std::string(text_) + "\" cannot be read: " + what + " at character " +
                         std::to_string(at_ + 1));
  }
  void skipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Moves past the operator only when it matches; leading space is skipped either way. It matches
  // prefixes, so callers must try a longer operator before a shorter one that begins it.
  bool take(std::string_view op) {
    skipSpace();
    if (text_.substr(at_, op.size()) != op) return false;
    // "=" alone, "<" before "<=", "|" and "&" alone are no operators of ours.
    at_ += op.size();
    return true;
  }
  static NodePtr binary(std::string op, NodePtr a, NodePtr b) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::binary;
    n->op = std::move(op);
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
  }

  NodePtr choice() {
    // Parentheses, the branches of a choice and "!" all count towards this one limit, which bounds
    // the recursion here and in evaluate. The outermost expression is level 1, so 63 nested
    // parentheses pass and the 64th fails.
    if (++depth_ > 64) fail("too deeply nested");
    NodePtr condition = orOp();
    if (take("?")) {
      NodePtr yes = choice();
      if (!take(":")) fail("':' expected");
      // Reading the last branch with choice() makes chains group to the right, as in C. "n==1 ? 0
      // : n==2 ? 1 : 2" with n = 2 finds the first condition false, enters the nested choice and
      // gives 1.
      NodePtr no = choice();
      auto n = std::make_shared<Node>();
      n->kind = Node::Kind::choice;
      n->a = condition;
      n->b = yes;
      n->c = no;
      condition = n;
    }
    --depth_;
    return condition;
  }
  NodePtr orOp() {
    NodePtr e = andOp();
    while (take("||")) e = binary("||", e, andOp());
    return e;
  }
  NodePtr andOp() {
    NodePtr e = equality();
    while (take("&&")) e = binary("&&", e, equality());
    return e;
  }
  NodePtr equality() {
    NodePtr e = relation();
    for (;;) {
      if (take("==")) e = binary("==", e, relation());
      else if (take("!=")) e = binary("!=", e, relation());
      else return e;
    }
  }
  NodePtr relation() {
    NodePtr e = sum();
    for (;;) {
      // The two-character operators come first: if "<" were tried before "<=", "n<=1" would leave
      // "=1" behind, which primary refuses.
      if (take("<=")) e = binary("<=", e, sum());
      else if (take(">=")) e = binary(">=", e, sum());
      else if (take("<")) e = binary("<", e, sum());
      else if (take(">")) e = binary(">", e, sum());
      else return e;
    }
  }
  NodePtr sum() {
    NodePtr e = product();
    for (;;) {
      // The tree so far becomes the left operand, so "n-2-1" groups as (n-2)-1.
      if (take("+")) e = binary("+", e, product());
      else if (take("-")) e = binary("-", e, product());
      else return e;
    }
  }
  NodePtr product() {
    NodePtr e = unary();
    for (;;) {
      if (take("*")) e = binary("*", e, unary());
      else if (take("/")) e = binary("/", e, unary());
      else if (take("%")) e = binary("%", e, unary());
      else return e;
    }
  }
  NodePtr unary() {
    if (take("!")) {
      if (++depth_ > 64) fail("too deeply nested");
      auto n = std::make_shared<Node>();
      n->kind = Node::Kind::unary;
      n->op = "!";
      n->a = unary();
      --depth_;
      return n;
    }
    return primary();
  }
  NodePtr primary() {
    skipSpace();
    // The tests below index text_[at_] directly, so the end of the text must be ruled out first.
    if (at_ >= text_.size()) fail("the expression ends early");
    if (take("(")) {
      NodePtr e = choice();
      if (!take(")")) fail("')' expected");
      return e;
    }
    auto n = std::make_shared<Node>();
    if (text_[at_] == 'n') {
      ++at_;
      n->kind = Node::Kind::n;
      return n;
    }
    if (!std::isdigit(static_cast<unsigned char>(text_[at_]))) fail("unexpected '" + std::string(1, text_[at_]) + "'");
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      if (n->value > std::numeric_limits<std::uint64_t>::max() / 10) fail("a number too large");
      n->value = n->value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
    }
    return n;
  }
};

// Comparisons and logical operators give 0 or 1, so a rule like "n != 1" is itself a form index.
// Arithmetic is unsigned and wraps: "n-1" at n = 0 gives the largest 64-bit value, which formFor
// then turns into form 0.
std::uint64_t evaluate(const Node& e, std::uint64_t n) {
  switch (e.kind) {
    case Node::Kind::number: return e.value;
    case Node::Kind::n: return n;
    case Node::Kind::unary: return evaluate(*e.a, n) == 0;
    case Node::Kind::choice: return evaluate(*e.a, n) ? evaluate(*e.b, n) : evaluate(*e.c, n);
    case Node::Kind::binary: break;
  }
  const std::string& op = e.op;
  if (op == "||") return evaluate(*e.a, n) || evaluate(*e.b, n);
  if (op == "&&") return evaluate(*e.a, n) && evaluate(*e.b, n);
  // "||" and "&&" have returned by now, leaving their right side unevaluated when the left
  // decides; the operators below need both values.
  const std::uint64_t a = evaluate(*e.a, n), b = evaluate(*e.b, n);
  if (op == "==") return a == b;
  if (op == "!=") return a != b;
  if (op == "<") return a < b;
  if (op == ">") return a > b;
  if (op == "<=") return a <= b;
  if (op == ">=") return a >= b;
  if (op == "+") return a + b;
  if (op == "-") return a - b;
  if (op == "*") return a * b;
  if (op == "/") return b ? a / b : 0;  // a rule that divides by zero picks the first form
  return b ? a % b : 0;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

// The rule when no Plural-Forms text is given: two forms, index 0 for n = 1 and index 1 for every
// other n, zero included.
PluralRule::PluralRule() : PluralRule(2, RuleReader("n != 1").whole()) {}

// Reads "name=value" parts separated by semicolons, in either order. Names other than nplurals and
// plural are ignored, and a repeated one replaces the earlier value. The count starts at 0 and the
// expression at null, so the checks at the end can tell when either was absent.
PluralRule PluralRule::parse(std::string_view forms) {
  PluralRule rule(0, nullptr);
  for (std::string_view rest = forms; !rest.empty();) {
    const std::size_t semi = rest.find(';');
    const std::string_view part = trimmed(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    if (part.empty()) continue;
    // Only the first '=' separates name from value, so "plural=n != 1" keeps the whole "n != 1".
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) throw CatalogueError("Plural-Forms has \"" + std::string(part) + "\" with no '='");
    const std::string_view name = trimmed(part.substr(0, eq)), value = trimmed(part.substr(eq + 1));
    if (name == "nplurals") {
      // The length and digit tests come before stoi, which therefore sees only one or two digits
      // and cannot throw.
      if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string_view::npos ||
          std::stoi(std::string(value)) < 1)
        throw CatalogueError("Plural-Forms' nplurals is \"" + std::string(value) + "\", not a number from 1 to 99");
      rule.count_ = std::stoi(std::string(value));
    } else if (name == "plural") {
      rule.expression_ = RuleReader(value).whole();
    }
  }
  if (rule.count_ == 0) throw CatalogueError("Plural-Forms names no nplurals");
  if (!rule.expression_) throw CatalogueError("Plural-Forms names no plural rule");
  return rule;
}

// An index outside the declared forms falls back to form 0: with two forms, a rule that yields 2
// gives 0.
int PluralRule::formFor(std::uint64_t n) const {
  const std::uint64_t index = evaluate(*expression_, n);
  return index < static_cast<std::uint64_t>(count_) ? static_cast<int>(index) : 0;
}

// ---- The catalogue ---------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kMagic = 0x950412de;

// Bounds-checked access to the catalogue's bytes. It holds only a view, as do the texts it
// returns, so the bytes must outlive both. readHeader has to run before original or translation,
// since it sets the byte order and the table offsets.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  void readHeader() {
    if (bytes_.size() < 28)
      throw CatalogueError("it is " + std::to_string(bytes_.size()) + " bytes long, shorter than the 28 of a header");
    const std::uint32_t little = word(0, false);
    // The byte order is found by reading the first word both ways: a file that starts with the
    // bytes de 12 04 95 is little-endian, one that starts with 95 04 12 de is big-endian. Every
    // later word is read in that order.
    if (little == kMagic) bigEndian_ = false;
    else if (word(0, true) == kMagic) bigEndian_ = true;
    else throw CatalogueError("it is not a compiled catalogue (no .mo magic number at its start)");
    const std::uint32_t revision = at(4);
    // Only the upper 16 bits, the major revision, decide: 0 and 1 are accepted with any minor
    // revision.
    if ((revision >> 16) > 1) throw CatalogueError("its format revision " + std::to_string(revision >> 16) + " is unknown");
    count_ = at(8);
    originals_ = at(12);
    translations_ = at(16);
    // Checking both tables here lets text() read an entry's length and offset without testing the
    // entry's own position.
    table(originals_, "the table of source texts");
    table(translations_, "the table of translations");
  }

  std::uint32_t count() const { return count_; }
  std::string_view original(std::uint32_t i) const { return text(originals_ + 8 * i, "source text", i); }
  std::string_view translation(std::uint32_t i) const { return text(translations_ + 8 * i, "translation", i); }

 private:
  std::string_view bytes_;
  bool bigEndian_ = false;
  std::uint32_t count_ = 0, originals_ = 0, translations_ = 0;

  std::uint32_t word(std::size_t offset, bool big) const {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const auto b = static_cast<std::uint8_t>(bytes_[offset + static_cast<std::size_t>(k)]);
      v |= static_cast<std::uint32_t>(b) << (big ? 8 * (3 - k) : 8 * k);
    }
    return v;
  }
  std::uint32_t at(std::size_t offset) const { return word(offset, bigEndian_); }

  void table(std::uint64_t offset, const char* what) const {
    // Each entry takes 8 bytes, a length and an offset, so 3 entries at byte 28 need a file of at
    // least 52 bytes. The sum is made in 64 bits so that a huge count cannot wrap round and pass.
    if (offset + 8ull * count_ > bytes_.size())
      throw CatalogueError(std::string(what) + " (" + std::to_string(count_) + " entries at byte " + std::to_string(offset) +
                           ") runs past the end of its " + std::to_string(bytes_.size()) + " bytes: it is cut short");
  }

  std::string_view text(std::uint64_t entry, const char* what, std::uint32_t i) const {
    const std::uint64_t length = at(entry), offset = at(entry + 4);
    // msgfmt ends every string with a NUL, which the length leaves out.
    if (offset + length + 1 > bytes_.size())
      throw CatalogueError(std::string(what) + " " + std::to_string(i + 1) + " (" + std::to_string(length) + " bytes at byte " +
                           std::to_string(offset) + ") runs past the end of its " + std::to_string(bytes_.size()) +
                           " bytes: it is cut short");
    return bytes_.substr(offset, length);
  }
};

// Returns at least one string, even for empty input, so callers may use front() unchecked. "a\0b"
// gives "a" and "b".
std::vector<std::string> splitAtNul(std::string_view s) {
  std::vector<std::string> out;
  for (;;) {
    const std::size_t nul = s.find('\0');
    out.emplace_back(s.substr(0, nul));
    if (nul == std::string_view::npos) return out;
    s.remove_prefix(nul + 1);
  }
}

// Gives the trimmed value of the first line that starts with exactly this name and a colon, case
// included, or an empty string when there is none.
std::string headerField(std::string_view header, std::string_view name) {
  for (std::string_view rest = header; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':')
      return std::string(trimmed(line.substr(name.size() + 1)));
  }
  return {};
}

// Must build the same key that the file stores, since parse uses the stored source text as the map
// key. Context "on" with text "ON" gives "on", the byte 4, then "ON"; an empty context adds no
// separator.
std::string entryKey(std::string_view context, std::string_view msgid) {
  std::string key;
  if (!context.empty()) {
    key.append(context);
    key += '\x04';  // gettext's separator of a context from its text
  }
  key.append(msgid);
  return key;
}

}  // namespace

MoCatalogue MoCatalogue::parse(std::string_view bytes) {
  Reader reader(bytes);
  reader.readHeader();
  MoCatalogue catalogue;
  for (std::uint32_t i = 0; i < reader.count(); ++i) {
    const std::string_view original = reader.original(i);
    std::vector<std::string> forms = splitAtNul(reader.translation(i));
    // The entry with an empty source text is the header, not a translation. Its Plural-Forms line,
    // if present, replaces the default rule, and the entry stays out of the lookup map.
    if (original.empty()) {
      const std::string pluralForms = headerField(forms.front(), "Plural-Forms");
      if (!pluralForms.empty()) catalogue.plural_ = PluralRule::parse(pluralForms);
      continue;
    }
    // A plural entry's source is "singular\0plural": it is found by its singular.
    catalogue.entries_[std::string(original.substr(0, original.find('\0')))] = std::move(forms);
  }
  return catalogue;
}

// An empty translation counts as untranslated, so translate falls back to English. The pointer
// refers into this catalogue and is valid only while the catalogue lives.
const std::string* MoCatalogue::find(std::string_view context, std::string_view msgid) const {
  const auto it = entries_.find(entryKey(context, msgid));
  if (it == entries_.end() || it->second.front().empty()) return nullptr;
  return &it->second.front();
}

const std::string* MoCatalogue::findPlural(std::string_view context, std::string_view msgid, std::uint64_t n) const {
  const auto it = entries_.find(entryKey(context, msgid));
  if (it == entries_.end()) return nullptr;
  const auto form = static_cast<std::size_t>(plural_.formFor(n));
  // An entry may hold fewer forms than nplurals declares, so the index is checked against the
  // entry itself.
  if (form >= it->second.size() || it->second[form].empty()) return nullptr;
  return &it->second[form];
}

}  // namespace localization
