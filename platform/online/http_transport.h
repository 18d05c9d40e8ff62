#pragma once
// One HTTP exchange with the services server, and the transport that carries it: libcurl on the
// services' worker thread on the desktop (curl_transport_desktop.cpp), the page's fetch in the
// browser (fetch_transport_web.cpp). Either way the answer reaches the caller as work posted to
// the main queue, in a later frame than the call.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/main_queue.h"

namespace platform_online {

struct HttpRequest {
  std::string method;  // "GET", "POST"
  std::string url;
  std::string body;    // JSON; empty for a GET
  std::string token;   // sent as "Authorization: Bearer"; empty for none. Never logged.
};

struct HttpResponse {
  int status = 0;         // 0: no answer (no connection, timed out, refused)
  std::string body;
  std::string error;      // why there was no answer
  int retryAfterSeconds = -1;  // a 429's Retry-After, -1 when none
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Main thread. `done` runs on the main thread, through the queue, once the exchange ends.
  virtual void send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
};

// This platform's transport. Its exchanges time out after `timeoutSeconds`.
std::unique_ptr<HttpTransport> makeHttpTransport(core::MainQueue& queue, long timeoutSeconds = 15);

// A transport with no network: every exchange ends with no answer (the --offline game).
std::unique_ptr<HttpTransport> makeOfflineTransport(core::MainQueue& queue);

}  // namespace platform_online
