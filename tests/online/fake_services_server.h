/*
 * One background thread takes connections one after another: it reads a request, carries it out
 * against the maps below, records it and sends the answer. The test's thread sets up failures and
 * reads results meanwhile, so mutex_ guards the shared containers and counters, and the flags set
 * without it are atomics. A client signs up at /v1/players first, since the other routes look its
 * player up by the token given there. stop() and start() leave players, scores and events as they
 * were.
 */
#pragma once
// A small services server for the client's tests: a real socket on 127.0.0.1 speaking HTTP/1.1
// and the API's JSON (each answer closes its connection), its state in memory. It can fail on
// purpose: answer the next requests with an error, take a request in and close without an answer
// (the answer lost on the way), forget every token, or go down and come back on the same port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace online_test {

class FakeServicesServer {
 public:
  // One request that arrived whole, with the status chosen for it, even if the answer was then
  // dropped. The token is empty when no Bearer header came.
  struct Seen {
    std::string method, path, token;
    int status = 0;
  };

  FakeServicesServer() { start(); }
  ~FakeServicesServer() { stop(); }

  // The port outlives stop(), so a client made while the server is down has the right address for
  // its return.
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Down: the port refuses connections until start() opens it again.
  void stop() {
    // A second call does nothing, so the destructor may follow a test's own stop().
    if (!running_) return;
    // The flag falls first and the thread is joined before the socket closes; closed earlier, the
    // descriptor could still be in use by poll or accept.
    running_ = false;
    thread_.join();
    ::close(listener_);
    listener_ = -1;
  }
  // Call it only while the server is down: assigning over a thread that is still joinable ends the
  // process.
  void start() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets the same port be bound again while connections from before the stop still linger in the
    // system.
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Zero on the first start, which lets the system pick a free port; getsockname reads it back,
    // and later starts ask for that one.
    addr.sin_port = htons(port_);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0)
      throw std::runtime_error("fake server: cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Set before the thread exists, or serve() could see false and return at once.
    running_ = true;
    thread_ = std::thread([this] { serve(); });
  }

  // The next `count` requests get `status` (a 429 with Retry-After: 1).
  void failNext(int count, int status) {
    std::lock_guard lock(mutex_);
    // Replaces what is left of an earlier call. These requests fail before their body or token is
    // looked at, so they change no player, score or event.
    failCount_ = count;
    failStatus_ = status;
  }
  // The next `count` scores are refused as coming too soon after the last one.
  void refuseScoresAsTooSoon(int count) {
    std::lock_guard lock(mutex_);
    tooSoon_ = count;
  }
  // The next request is carried out, and its connection closed with no answer.
  void loseNextAnswer() { loseNext_ = true; }
  // Every token so far is unknown from now on (a server whose accounts were reset).
  void forgetTokens() {
    // players_ and bests_ stay, so a client that signs up again gets a new number and the old
    // player keeps its place on the boards.
    std::lock_guard lock(mutex_);
    tokens_.clear();
  }
  // Every token, new ones too, is refused.
  void refuseAllTokens() { refuseAll_ = true; }

  // A player of another install with a best score, for the leaderboard.
  void seedPlayer(const std::string& player, const std::string& board, int score) {
    std::lock_guard lock(mutex_);
    // The growing order_ ranks an earlier seed above a later one with the same score. A seeded
    // player has no token and is not in players().
    bests_[board][player] = {score, ++order_};
  }

  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  int count(const std::string& method, const std::string& pathPrefix) const {
    int n = 0;
    // seen() takes the lock and hands back a copy; locking here as well would deadlock, as the
    // mutex is not recursive.
    for (const Seen& s : seen())
      if (s.method == method && s.path.rfind(pathPrefix, 0) == 0) ++n;
    return n;
  }
  // Events kept (each once), and how many were answered as duplicates.
  std::size_t eventsKept() const {
    std::lock_guard lock(mutex_);
    return events_.size();
  }
  int duplicatesAnswered() const {
    std::lock_guard lock(mutex_);
    return duplicates_;
  }
  std::vector<int> scoresTaken() const {  // every score accepted, in order
    std::lock_guard lock(mutex_);
    return taken_;
  }
  int best(const std::string& player, const std::string& board) const {
    // Looks up with find, so asking creates no entry; an unknown board or player gives 0.
    std::lock_guard lock(mutex_);
    auto b = bests_.find(board);
    if (b == bests_.end()) return 0;
    auto p = b->second.find(player);
    return p == b->second.end() ? 0 : p->second.first;
  }
  std::map<std::string, double> achievements(const std::string& player) const {
    std::lock_guard lock(mutex_);
    auto it = achievements_.find(player);
    return it == achievements_.end() ? std::map<std::string, double>{} : it->second;
  }
  std::vector<std::string> players() const {
    std::lock_guard lock(mutex_);
    return players_;
  }

 private:
  using json = nlohmann::json;

  void serve() {
    while (running_) {
      pollfd p{listener_, POLLIN, 0};
      // The 20 ms limit brings the loop back to running_; waiting in accept instead would leave
      // stop() stuck in its join.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      handleConnection(fd);
      ::close(fd);
    }
  }

  void handleConnection(int fd) {
    std::string in;
    char buffer[4096];
    std::size_t headerEnd = std::string::npos;
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      // The client left before the headers were whole: nothing is carried out or recorded.
      if (n <= 0) return;
      in.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string head = in.substr(0, headerEnd);
    std::string method, target, token;
    std::size_t length = 0;
    {
      const std::size_t lineEnd = head.find("\r\n");
      const std::string line = head.substr(0, lineEnd);
      // For "POST /v1/scores HTTP/1.1" the spaces are at 4 and 15, so the target is the 10
      // characters from 5.
      const std::size_t a = line.find(' '), b = line.find(' ', a + 1);
      method = line.substr(0, a);
      target = line.substr(a + 1, b - a - 1);
      // Each round starts on the line break before a header. The head was cut before its blank
      // line, so the last header finds no further break, runs to the end and ends the loop.
      std::size_t at = lineEnd;
      while (at != std::string::npos && at < head.size()) {
        const std::size_t next = head.find("\r\n", at + 2);
        std::string header = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        at = next;
        const std::size_t colon = header.find(':');
        if (colon == std::string::npos) continue;
        std::string name = header.substr(0, colon), value = header.substr(colon + 1);
        // Header names may come in any case; the value keeps its own, as the token must match
        // exactly.
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        value.erase(0, value.find_first_not_of(' '));
        if (name == "content-length") length = std::stoul(value);
        if (name == "authorization" && value.rfind("Bearer ", 0) == 0) token = value.substr(7);
      }
    }
    // The reads above may have taken part of the body already; the loop fetches what
    // Content-Length says is still due.
    std::string body = in.substr(headerEnd + 4);
    while (body.size() < length) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      body.append(buffer, static_cast<std::size_t>(n));
    }
    auto [status, answer] = handle(method, target, token, body);
    {
      std::lock_guard lock(mutex_);
      // Recorded before the answer goes out, so a test whose client has its answer finds the
      // request in seen().
      seen_.push_back({method, target, token, status});
    }
    // The exchange clears the flag as it reads it, so one request uses it up, even one that was
    // refused.
    if (loseNext_.exchange(false)) return;  // carried out; the answer never leaves
    const std::string text = answer.dump();
    // Content-Length is counted from the dumped text. MSG_NOSIGNAL below keeps a client that has
    // gone from ending the test with SIGPIPE.
    std::string out = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(text.size()) + "\r\nConnection: close\r\n" +
                      (status == 429 ? "Retry-After: 1\r\n" : "") + "\r\n" + text;
    ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
  }

  std::pair<int, json> error(int status, const std::string& code) { return {status, json{{"error", code}, {"message", code}}}; }

  std::pair<int, json> handle(const std::string& method, const std::string& target, const std::string& token,
                              const std::string& body) {
    // Held for the whole request, so a test reads the state before or after it, not halfway. The
    // caller must not hold it.
    std::lock_guard lock(mutex_);
    if (failCount_ > 0) {
      --failCount_;
      return error(failStatus_, "made to fail");
    }
    // Parsing without exceptions gives a discarded value for bad JSON; an empty body, as a GET
    // has, counts as an empty object.
    const json j = json::parse(body.empty() ? "{}" : body, nullptr, false);
    if (j.is_discarded()) return error(400, "malformed");
    // Comes before the token check, since a new client has none; sign-ups therefore succeed even
    // while all tokens are refused.
    if (method == "POST" && target == "/v1/players") {
      // The first player is p-1000 with t0-secret, the next p-1001 with t1-secret. players_ does
      // not shrink, so numbers are not reused.
      const std::string player = "p-" + std::to_string(1000 + players_.size());
      const std::string secret = "t" + std::to_string(players_.size()) + "-secret";
      tokens_[secret] = player;
      players_.push_back(player);
      return {201, json{{"player", player}, {"token", secret}}};
    }
    auto who = tokens_.find(token);
    if (refuseAll_ || who == tokens_.end()) return error(401, "unknown_token");
    const std::string& player = who->second;
    if (method == "POST" && target == "/v1/scores") {
      const std::string board = j.value("leaderboard", "");
      const int score = j.value("score", 0);
      // References into the map: a new player starts at best 0, and the assignments below store
      // directly.
      auto& [best, order] = bests_[board][player];
      // A best rises by one at a time: with best 3, a 4 is taken, a 5 gets 422, and a 3 gets 200
      // with accepted false.
      if (score > best + 1) return error(422, "impossible_score");
      // Only a score that would raise the best uses up a refusal.
      if (tooSoon_ > 0 && score > best) {
        --tooSoon_;
        return error(422, "impossible_score");
      }
      const bool accepted = score > best;
      if (accepted) {
        best = score;
        order = ++order_;
        taken_.push_back(score);
      }
      return {200, json{{"best", best}, {"accepted", accepted}}};
    }
    if (method == "POST" && target == "/v1/achievements") {
      double& stored = achievements_[player][j.value("achievement", "")];
      // Keeps the highest percent, so a late or repeated lower report takes nothing back.
      stored = std::max(stored, j.value("percent", 0.0));
      return {200, json{{"percent", stored}}};
    }
    if (method == "POST" && target == "/v1/events") {
      int accepted = 0, duplicates = 0;
      for (const json& e : j.value("events", json::array())) {
        // The set's insert tells new from known by player and id: a batch of three sent twice
        // answers accepted 3, then duplicates 3.
        if (events_.insert({player, e.value("id", "")}).second) ++accepted;
        else ++duplicates;
      }
      duplicates_ += duplicates;
      return {200, json{{"accepted", accepted}, {"duplicates", duplicates}}};
    }
    if (method == "GET" && target.rfind("/v1/leaderboards/", 0) == 0) {
      // The prefix is 17 characters long and a query is cut off; without a '?' the rest of the
      // target is the board.
      const std::string board = target.substr(17, target.find('?') - 17);
      std::vector<std::pair<std::string, std::pair<int, long>>> ranked(bests_[board].begin(), bests_[board].end());
      std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        // Higher score first; between equals, the one reached earlier.
        return a.second.first != b.second.first ? a.second.first > b.second.first : a.second.second < b.second.second;
      });
      json top = json::array(), around = json::array(), me = nullptr;
      int mine = -1;
      for (std::size_t i = 0; i < ranked.size(); ++i) {
        json entry{{"rank", i + 1}, {"player", ranked[i].first}, {"score", ranked[i].second.first}};
        if (i < 10) top.push_back(entry);
        if (ranked[i].first == player) mine = static_cast<int>(i), me = entry;
      }
      // Up to two places either side of the player, cut at the ends: index 14 of 15 gives 12 to
      // 14, ranks 13 to 15. A player not on the board has mine at -1 and gets an empty list.
      for (int i = std::max(0, mine - 2); mine >= 0 && i <= std::min<int>(ranked.size() - 1, mine + 2); ++i)
        around.push_back({{"rank", i + 1}, {"player", ranked[i].first}, {"score", ranked[i].second.first}});
      return {200, json{{"top", top}, {"me", me}, {"around", around}, {"players", ranked.size()}}};
    }
    return error(404, "not_found");
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> loseNext_{false};
  std::atomic<bool> refuseAll_{false};
  std::thread thread_;
  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  int failCount_ = 0, failStatus_ = 503, tooSoon_ = 0;
  std::map<std::string, std::string> tokens_;
  std::vector<std::string> players_;
  std::map<std::string, std::map<std::string, std::pair<int, long>>> bests_;  // board -> player -> best, when
  // A counter rather than a clock: each accepted or seeded score takes the next value, which
  // settles ties.
  long order_ = 0;
  std::vector<int> taken_;
  std::map<std::string, std::map<std::string, double>> achievements_;
  std::set<std::pair<std::string, std::string>> events_;
  int duplicates_ = 0;
  std::vector<Seen> seen_;
};

}  // namespace online_test
