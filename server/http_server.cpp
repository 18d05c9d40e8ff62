// Beast reads each request through a small stream over the socket's file descriptor: one
// blocking recv() a read, bounded by SO_RCVTIMEO (Asio's own blocking sockets wait past it), and
// woken by shutdown() when the server stops.
#include "server/http_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace pqs {
namespace {

namespace http = boost::beast::http;
namespace asio = boost::asio;
using boost::beast::error_code;

// Beast's SyncReadStream and SyncWriteStream over a connected socket.
class SocketStream {
 public:
  explicit SocketStream(int fd) : fd_(fd) {}

  template <typename Buffers>
  std::size_t read_some(const Buffers& buffers, error_code& ec) {
    const asio::mutable_buffer b = *asio::buffer_sequence_begin(buffers);
    for (;;) {
      const ssize_t n = ::recv(fd_, b.data(), b.size(), 0);
      if (n > 0) {
        ec = {};
        return static_cast<std::size_t>(n);
      }
      if (n == 0) ec = asio::error::eof;
      else if (errno == EINTR) continue;
      else if (errno == EAGAIN || errno == EWOULDBLOCK) ec = asio::error::timed_out;
      else ec = error_code(errno, boost::system::system_category());
      return 0;
    }
  }
  template <typename Buffers>
  std::size_t read_some(const Buffers& buffers) {
    error_code ec;
    const std::size_t n = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }
  template <typename Buffers>
  std::size_t write_some(const Buffers& buffers, error_code& ec) {
    std::size_t total = 0;
    for (auto it = asio::buffer_sequence_begin(buffers); it != asio::buffer_sequence_end(buffers); ++it) {
      const asio::const_buffer b = *it;
      if (b.size() == 0) continue;
      const ssize_t n = ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (total == 0) ec = errno == EAGAIN ? error_code(asio::error::timed_out) : error_code(errno, boost::system::system_category());
        return total;
      }
      total += static_cast<std::size_t>(n);
      if (static_cast<std::size_t>(n) < b.size()) break;
    }
    ec = {};
    return total;
  }
  template <typename Buffers>
  std::size_t write_some(const Buffers& buffers) {
    error_code ec;
    const std::size_t n = write_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

 private:
  int fd_;
};

// Sends a refusal, then reads and drops what the client still sends for a moment before the
// close: closing with unread data resets the connection, and the client could lose the answer.
void lingerClose(int fd) {
  ::shutdown(fd, SHUT_WR);
  timeval shortWait{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &shortWait, sizeof shortWait);
  char sink[16384];
  std::size_t dropped = 0;
  while (dropped < (4u << 20)) {
    const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
    if (n <= 0) break;
    dropped += static_cast<std::size_t>(n);
  }
}

}  // namespace

struct HttpServer::Impl {
  Settings settings;
  Handler handle, refused;
  int listenFd = -1;
  std::mutex m;
  std::condition_variable wake;
  std::deque<std::pair<int, std::string>> waiting;  // accepted: the socket and the peer's address
  std::vector<int> reading;                          // each thread's connection while it waits for a request
  bool stopping = false;

  void serve(std::size_t slot, int fd, const std::string& peer);
  bool answer(int fd, Request& req, Response& res, bool keepAlive);
  void work(std::size_t slot);
};

HttpServer::HttpServer(Settings settings, Handler handle, Handler refused) : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  impl_->handle = std::move(handle);
  impl_->refused = std::move(refused);
}

HttpServer::~HttpServer() {
  if (impl_->listenFd >= 0) ::close(impl_->listenFd);
}

int HttpServer::bind(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (int e = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found)) {
    error = gai_strerror(e);
    return -1;
  }
  int fd = -1;
  error = "no address";
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
      error = std::strerror(errno);
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return -1;
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
  impl_->listenFd = fd;
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

void HttpServer::listen() {
  Impl& s = *impl_;
  std::vector<std::thread> threads;
  s.reading.assign(static_cast<std::size_t>(std::max(1, s.settings.threads)), -1);
  for (std::size_t i = 0; i < s.reading.size(); ++i) threads.emplace_back([&s, i] { s.work(i); });
  for (;;) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    const int fd = ::accept4(s.listenFd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    std::lock_guard lock(s.m);
    if (s.stopping) {
      if (fd >= 0) ::close(fd);
      break;
    }
    if (fd < 0) continue;  // a connection that went before it was taken, or no file left: the next
    char address[INET6_ADDRSTRLEN] = "";
    if (peer.ss_family == AF_INET) inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, address, sizeof address);
    else if (peer.ss_family == AF_INET6) inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, address, sizeof address);
    s.waiting.emplace_back(fd, address);
    s.wake.notify_one();
  }
  for (std::thread& t : threads) t.join();
  for (auto& [fd, peer] : s.waiting) ::close(fd);
  s.waiting.clear();
}

void HttpServer::stop() {
  Impl& s = *impl_;
  std::lock_guard lock(s.m);
  if (s.stopping) return;
  s.stopping = true;
  // accept() and the idle connections' recv() return; a request being answered finishes first.
  ::shutdown(s.listenFd, SHUT_RDWR);
  for (int fd : s.reading)
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  s.wake.notify_all();
}

void HttpServer::Impl::work(std::size_t slot) {
  for (;;) {
    std::unique_lock lock(m);
    wake.wait(lock, [&] { return stopping || !waiting.empty(); });
    if (stopping) return;
    auto [fd, peer] = std::move(waiting.front());
    waiting.pop_front();
    lock.unlock();
    serve(slot, fd, peer);
    ::close(fd);
  }
}

void HttpServer::Impl::serve(std::size_t slot, int fd, const std::string& peer) {
  const timeval timeout{settings.readTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  const int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  SocketStream stream(fd);
  boost::beast::flat_buffer buffer;
  for (;;) {
    {
      std::lock_guard lock(m);
      if (stopping) return;
      reading[slot] = fd;
    }
    http::request_parser<http::string_body> parser;
    parser.header_limit(16 * 1024);
    parser.body_limit(settings.maxBody);
    error_code ec;
    http::read_header(stream, buffer, parser, ec);
    {
      std::lock_guard lock(m);
      reading[slot] = -1;
    }
    Request req;
    req.remoteAddr = peer;
    auto refuse = [&](int status) {
      Response res;
      res.status = status;
      refused(req, res);
      answer(fd, req, res, false);
      lingerClose(fd);
    };
    auto fill = [&](const http::request<http::string_body>& m) {
      req.method = std::string(m.method_string());
      const std::string target(m.target());
      const std::size_t q = target.find('?');
      req.path = target.substr(0, q);
      if (q != std::string::npos) req.params = parseQuery(target.substr(q + 1));
      for (const auto& f : m) req.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    };
    const bool parseError = ec && ec.category() == http::make_error_code(http::error::bad_target).category();
    if (ec == http::error::body_limit) {
      fill(parser.get());
      return refuse(413);
    }
    if (ec == http::error::end_of_stream || ec == http::error::partial_message || (ec && !parseError)) return;
    if (ec) return refuse(400);
    fill(parser.get());
    if (parser.get()[http::field::expect] == "100-continue") {
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      if (::send(fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL) < 0) return;
    }
    http::read(stream, buffer, parser, ec);
    if (ec == http::error::body_limit) return refuse(413);
    if (ec && ec.category() == http::make_error_code(http::error::bad_target).category() &&
        ec != http::error::partial_message && ec != http::error::end_of_stream)
      return refuse(400);
    if (ec) return;
    req.body = std::move(parser.get().body());
    Response res;
    handle(req, res);
    bool keep = parser.get().keep_alive();
    {
      std::lock_guard lock(m);
      keep = keep && !stopping;
    }
    if (!answer(fd, req, res, keep) || !keep) return;
  }
}

bool HttpServer::Impl::answer(int fd, Request& req, Response& res, bool keepAlive) {
  http::response<http::string_body> out;
  out.version(11);
  out.result(static_cast<unsigned>(res.status));
  for (const auto& [k, v] : res.headers) out.insert(k, v);
  if (!res.contentType.empty()) out.set(http::field::content_type, res.contentType);
  out.body() = std::move(res.body);
  out.keep_alive(keepAlive);
  out.prepare_payload();
  if (req.method == "HEAD") out.body().clear();
  SocketStream stream(fd);
  error_code ec;
  http::write(stream, out, ec);
  return !ec;
}

}  // namespace pqs
