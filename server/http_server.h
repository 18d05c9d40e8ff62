// HTTP/1.1 for the routes, event-driven: Boost.Beast's parser and writer on Asio, every
// connection on one thread that only reads, parses and writes (so a request costs no thread of
// its own and no thread wakes for it alone). The routes answer later, from any thread, through
// the Respond they are given: the waiting on the database happens elsewhere (service.cpp).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/http.h"

namespace pqs {

class HttpServer {
 public:
  struct Settings {
    std::size_t maxBody = 256 * 1024;  // a longer body is answered 413 unread
    int readTimeoutSeconds = 10;       // a connection silent that long is closed
  };
  // `handle` gets every request read whole and answers it once, from any thread, through its
  // Respond; `refused` fills (on the connection's thread) the answer to a request that could not
  // be read (its status set: 400, 413), with what was read of it.
  HttpServer(Settings settings, AsyncHandler handle, Handler refused);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on host:port (port 0: a free one). The port, or -1 with `error` set.
  int bind(const std::string& host, int port, std::string& error);
  // Serves until stop(); then the requests being answered finish, idle connections close, and
  // it returns.
  void listen();
  // From any thread (the signal's): stop listening and let listen() return.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pqs
