// HTTP/1.1 for the routes: Boost.Beast's parser and writer over plain sockets, one connection at
// a time on each of a fixed number of threads (a connection keeps its thread while it is kept
// alive; later ones wait for a free thread). Blocking code is the point: a route waits for the
// database on its own thread, and a thread costs nothing while it waits.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "server/http.h"

namespace pqs {

class HttpServer {
 public:
  struct Settings {
    int threads = 32;
    std::size_t maxBody = 256 * 1024;  // a longer body is answered 413 unread
    int readTimeoutSeconds = 10;       // a connection silent that long is closed
  };
  // `handle` answers every request read whole; `refused` fills the answer the server makes itself
  // to a request it could not read (its status set: 400, 413), with what was read of it.
  HttpServer(Settings settings, Handler handle, Handler refused);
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
