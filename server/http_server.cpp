// One io_context run by listen()'s thread alone: a connection is read and parsed there. While
// its request is being answered nothing else touches it; the thread with the answer writes it
// (answer()) and hands the connection back to the io thread through a post.
#include "server/http_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>

namespace pqs {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using beast::error_code;

bool isParseError(const error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_target).category() && ec != http::error::end_of_stream &&
         ec != http::error::partial_message;
}

}  // namespace

struct HttpServer::Impl {
  class Session;
  Settings settings;
  AsyncHandler handle;
  Handler refused;
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptPause{io};
  // Every connection, for a stop to close the idle ones. A connection's last owner may be the
  // thread that answered it, so the list has a lock.
  std::mutex sessionsMutex;
  std::list<Session*> sessions;
  std::atomic<bool> stopping{false};  // set on the io thread; read by the threads that answer

  void accept();
};

class HttpServer::Impl::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
    error_code ec;
    stream_.socket().set_option(tcp::no_delay(true), ec);
    const auto peer = stream_.socket().remote_endpoint(ec);
    if (!ec) peer_ = peer.address().to_string();
    std::lock_guard lock(server_.sessionsMutex);
    server_.sessions.push_front(this);
    self_ = server_.sessions.begin();
  }
  ~Session() {
    std::lock_guard lock(server_.sessionsMutex);
    server_.sessions.erase(self_);
  }

  void readHeader() {
    if (server_.stopping) return close();
    parser_.emplace();
    parser_->header_limit(16 * 1024);
    parser_->body_limit(server_.settings.maxBody);
    idle_ = true;
    stream_.expires_after(std::chrono::seconds(server_.settings.readTimeoutSeconds));
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      self->idle_ = false;
      self->onHeader(ec);
    });
  }

  // Stopping: a connection waiting for its next request closes now.
  void closeIfIdle() {
    if (!idle_) return;
    error_code ec;
    stream_.socket().cancel(ec);  // the read ends with operation_aborted, and the connection closes
  }

 private:
  void onHeader(error_code ec) {
    if (ec == http::error::body_limit) return refuse(413);
    if (isParseError(ec)) return refuse(400);
    if (ec) return close();
    fill();
    if (parser_->get()[http::field::expect] == "100-continue") {
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(stream_, asio::buffer(kContinue, sizeof kContinue - 1),
                        [self = shared_from_this()](error_code e, std::size_t) {
                          if (e) return self->close();
                          self->readBody();
                        });
      return;
    }
    readBody();
  }

  void readBody() {
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec == http::error::body_limit) return self->refuse(413);
      if (isParseError(ec)) return self->refuse(400);
      if (ec) return self->close();
      self->request_.body = std::move(self->parser_->get().body());
      self->dispatch();
    });
  }

  void fill() {
    const auto& m = parser_->get();
    request_ = Request{};
    request_.remoteAddr = peer_;
    request_.method = std::string(m.method_string());
    const std::string target(m.target());
    const std::size_t q = target.find('?');
    request_.path = target.substr(0, q);
    if (q != std::string::npos) request_.params = parseQuery(target.substr(q + 1));
    for (const auto& f : m) request_.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
  }

  void dispatch() {
    stream_.expires_never();  // the route takes its time; the answer is written under a limit
    const bool keep = parser_->get().keep_alive();
    const bool head = request_.method == "HEAD";
    // The io_context stays running (listen() does not return) until the answer is written.
    auto guard = std::make_shared<asio::executor_work_guard<asio::io_context::executor_type>>(server_.io.get_executor());
    server_.handle(std::move(request_), [self = shared_from_this(), keep, head, guard](Response res) {
      self->answer(std::move(res), keep, head, guard);
    });
  }

  // On the thread that made the answer: it is written there and then when the socket takes it
  // whole (as it does but for a client that stopped reading), so the answer waits for no other
  // thread; the connection's next read, or the rest of the answer, goes on on the io thread.
  // Nothing else touches the socket while a request is being answered.
  void answer(Response res, bool keep, bool head, std::shared_ptr<asio::executor_work_guard<asio::io_context::executor_type>> guard) {
    keep = keep && !stopping();
    const std::string text = serialize(res, keep, head);
    const ssize_t n = ::send(stream_.socket().native_handle(), text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    const bool broken = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
    const std::size_t sent = n > 0 ? static_cast<std::size_t>(n) : 0;
    asio::post(server_.io, [self = shared_from_this(), rest = broken ? std::string() : text.substr(sent), keep, broken, guard] {
      if (broken) return self->close();
      if (rest.empty()) return keep ? self->readHeader() : self->close();
      self->writeRest(std::make_shared<std::string>(rest), keep);
    });
  }

  void writeRest(std::shared_ptr<std::string> rest, bool keep) {
    stream_.expires_after(std::chrono::seconds(server_.settings.readTimeoutSeconds));
    asio::async_write(stream_, asio::buffer(*rest), [self = shared_from_this(), rest, keep](error_code ec, std::size_t) {
      if (ec || !keep) return self->close();
      self->readHeader();
    });
  }

  bool stopping() const { return server_.stopping.load(); }

  static std::string serialize(const Response& res, bool keep, bool head) {
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " +
                      std::string(http::obsolete_reason(static_cast<http::status>(res.status))) + "\r\n";
    for (const auto& [k, v] : res.headers) out += k + ": " + v + "\r\n";
    if (!res.contentType.empty()) out += "Content-Type: " + res.contentType + "\r\n";
    if (!keep) out += "Connection: close\r\n";
    out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n\r\n";
    if (!head) out += res.body;
    return out;
  }

  // An answer the server makes itself to what it could not read; then the connection closes.
  void refuse(int status) {
    if (request_.method.empty() && parser_->is_header_done()) fill();
    Response res;
    res.status = status;
    server_.refused(request_, res);
    write(std::move(res), false, false, true);
  }

  void write(Response res, bool keep, bool head, bool linger) {
    auto out = std::make_shared<http::response<http::string_body>>();
    out->version(11);
    out->result(static_cast<unsigned>(res.status));
    for (const auto& [k, v] : res.headers) out->insert(k, v);
    if (!res.contentType.empty()) out->set(http::field::content_type, res.contentType);
    out->body() = std::move(res.body);
    out->keep_alive(keep);
    out->prepare_payload();
    if (head) out->body().clear();
    stream_.expires_after(std::chrono::seconds(server_.settings.readTimeoutSeconds));
    http::async_write(stream_, *out, [self = shared_from_this(), out, keep, linger](error_code ec, std::size_t) {
      if (ec) return self->close();
      if (linger) return self->drain();
      if (!keep) return self->close();
      self->readHeader();
    });
  }

  // After a refusal: what the client still sends is read and dropped for a moment before the
  // close, since closing with unread data resets the connection and the client may lose the
  // answer.
  void drain() {
    error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(std::chrono::seconds(1));
    drainSome();
  }
  void drainSome() {
    stream_.async_read_some(asio::buffer(sink_), [self = shared_from_this()](error_code ec, std::size_t n) {
      self->drained_ += n;
      if (ec || self->drained_ > (4u << 20)) return self->close();
      self->drainSome();
    });
  }

  void close() {
    error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Request request_;
  std::string peer_;
  bool idle_ = false;
  std::list<Session*>::iterator self_;
  std::array<char, 16384> sink_;
  std::size_t drained_ = 0;
};

void HttpServer::Impl::accept() {
  acceptor.async_accept([this](error_code ec, tcp::socket socket) {
    if (stopping || !acceptor.is_open()) return;
    if (!ec) {
      std::make_shared<Session>(*this, std::move(socket))->readHeader();
      return accept();
    }
    // No file left (too many connections) or a connection gone before it was taken: the next
    // one is taken a moment later, not in a loop that would spin while the files are all used.
    acceptPause.expires_after(std::chrono::milliseconds(50));
    acceptPause.async_wait([this](error_code) { accept(); });
  });
}

HttpServer::HttpServer(Settings settings, AsyncHandler handle, Handler refused) : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  impl_->handle = std::move(handle);
  impl_->refused = std::move(refused);
}

HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& host, int port, std::string& error) {
  error_code ec;
  tcp::resolver resolver(impl_->io);
  const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
  if (ec) {
    error = ec.message();
    return -1;
  }
  error = "no address";
  for (const auto& entry : found) {
    tcp::acceptor& a = impl_->acceptor;
    a.open(entry.endpoint().protocol(), ec);
    if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) a.bind(entry.endpoint(), ec);
    if (!ec) a.listen(1024, ec);
    if (!ec) return a.local_endpoint().port();
    error = ec.message();
    error_code ignored;
    a.close(ignored);
  }
  return -1;
}

void HttpServer::listen() {
  impl_->accept();
  impl_->io.run();
}

void HttpServer::stop() {
  asio::post(impl_->io, [s = impl_.get()] {
    if (s->stopping) return;
    s->stopping = true;
    error_code ec;
    s->acceptor.close(ec);
    s->acceptPause.cancel();
    std::lock_guard lock(s->sessionsMutex);
    for (auto* session : s->sessions) session->closeIfIdle();
  });
}

}  // namespace pqs
