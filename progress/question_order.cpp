// The question order of utilityEngine: made once per installation band after band, kept in the
// store as roster positions joined by "-", read back (an unusable one made anew), and the four
// answers of a question. The rest of utilityEngine (roster, stored keys) is utility_engine.cpp.
#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "core/platform.h"
#include "core/trace.h"
#include "progress/utility_engine.h"

namespace {

using namespace progress;

// One piece of a stored order as a number; 0 when it is not one.
std::int32_t readPosition(std::string_view piece) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!piece.empty() && blank(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && blank(piece.back())) piece.remove_suffix(1);
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.empty() || piece.front() < '0' || piece.front() > '9') return 0;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  return ec == std::errc() && end == piece.data() + piece.size() ? value : 0;
}

// Why an order cannot serve the quiz, or "" when it names each of the kRosterSize roster
// positions once.
std::string orderProblem(const std::vector<std::int32_t>& order) {
  std::string entries = std::to_string(order.size()) + (order.size() == 1 ? " entry" : " entries");
  if (order.size() != static_cast<std::size_t>(kRosterSize)) return entries;
  std::vector<bool> seen(kRosterSize, false);
  for (std::int32_t p : order) {
    if (p < 0 || p >= kRosterSize)
      return entries + ", position " + std::to_string(p) + " outside 0.." + std::to_string(kRosterSize - 1);
    // Every player is asked once: a repeat would ask one player twice and another never.
    if (seen[p]) return entries + ", position " + std::to_string(p) + " named twice";
    seen[p] = true;
  }
  return {};
}

}  // namespace

std::string utilityEngine::GET_RANDOM_STR(int start, int end) {
  if (end < start) return {};
  const int n = end - start + 1;
  std::vector<int> items(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) items[k] = start + k;
  for (int i = 0; i < n - 1; ++i) {
    // Kept inside [i, n) whatever the source answers.
    const int j = std::clamp(core::random().range(i, n), i, n - 1);
    std::swap(items[i], items[j]);
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 4);
  for (int k = 0; k < n; ++k) {
    if (k) text += '-';
    text += std::to_string(items[k]);
  }
  return text;
}

std::string utilityEngine::makeOrder() {
  // Band after band: the draws must come in that order.
  std::string order;
  for (const Band& band : kBands) {
    if (!order.empty()) order += '-';
    order += GET_RANDOM_STR(band.first, band.last);
  }
  return order;
}

std::vector<std::int32_t> utilityEngine::parseOrder(std::string_view text) {
  std::vector<std::int32_t> order;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dash = text.find('-', start);
    order.push_back(readPosition(text.substr(start, dash == std::string_view::npos ? dash : dash - start)));
    if (dash == std::string_view::npos) return order;
    start = dash + 1;
  }
}

void utilityEngine::LOAD_SYSTEM() {
  if (playerList.size() != static_cast<std::size_t>(kRosterSize))
    throw std::logic_error("utilityEngine: LOAD_SYSTEM needs the roster of " + std::to_string(kRosterSize) + " players, not " +
                           std::to_string(playerList.size()));
  std::string qq = getQQ();
  if (qq.empty()) {
    qq = makeOrder();
    setQQ(qq);
  }
  std::vector<std::int32_t> order = parseOrder(qq);
  if (const std::string why = orderProblem(order); !why.empty()) {
    qq = makeOrder();
    setQQ(qq);
    order = parseOrder(qq);
    core::logInfo("SS! stored question order is unusable (" + why + "), a new one was made");
  }
  playerShuffList.clear();
  for (std::int32_t p : order) playerShuffList.push_back(&playerList[static_cast<std::size_t>(p)]);
}

const footballPlayer& utilityEngine::getPlayer(int rank) const {
  if (playerShuffList.empty()) throw std::logic_error("utilityEngine: getPlayer before the question order was loaded");
  const int last = static_cast<int>(playerShuffList.size()) - 1;
  if (rank < 0 || rank > last) {
    const int used = std::clamp(rank, 0, last);
    core::logInfo("SS! question " + std::to_string(rank) + " is outside 0.." + std::to_string(last) + ", asking " +
                  std::to_string(used));
    rank = used;
  }
  return *playerShuffList[static_cast<std::size_t>(rank)];
}

std::vector<const footballPlayer*> utilityEngine::getAnswers(const footballPlayer& player) const {
  core::Generator generator(core::random().nextSeed());
  struct Keyed {
    int key;
    const footballPlayer* player;
  };
  auto byKey = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };

  std::vector<Keyed> candidates;
  candidates.reserve(playerShuffList.size());
  for (const footballPlayer* p : playerShuffList)
    if (p->id != player.id) candidates.push_back({generator.next(), p});
  std::stable_sort(candidates.begin(), candidates.end(), byKey);

  // The wrong answers: all but one of the buttons.
  std::vector<Keyed> answers(candidates.begin(), candidates.begin() + std::min<std::size_t>(kAnswerCount - 1, candidates.size()));
  answers.push_back({0, &player});
  for (Keyed& a : answers) a.key = generator.next();
  std::stable_sort(answers.begin(), answers.end(), byKey);

  std::vector<const footballPlayer*> out;
  out.reserve(answers.size());
  for (const Keyed& a : answers) out.push_back(a.player);
  return out;
}

