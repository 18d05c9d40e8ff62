// The browser's transport: the page's fetch (emscripten's Fetch API over XMLHttpRequest), which
// runs beside the game on the page's one thread and calls back on it; the answer is posted to the
// main queue like the desktop's. The server's CORS answer lets the page's origin read it.
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

#include "platform/online/http_transport.h"

namespace platform_online {
namespace {

class FetchTransport;

struct Exchange {
  core::MainQueue* queue;
  std::function<void(HttpResponse)> done;
  std::string body;
  std::string auth;
  std::vector<const char*> headers;
};

void finished(emscripten_fetch_t* fetch) {
  std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(fetch->userData));
  HttpResponse response;
  response.status = fetch->status;  // 0 when the page got no answer (down, refused by CORS, timed out)
  if (fetch->data && fetch->numBytes > 0) response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  if (response.status == 0) response.error = fetch->statusText[0] ? fetch->statusText : "no answer";
  emscripten_fetch_close(fetch);
  exchange->queue->post([done = std::move(exchange->done), response = std::move(response)]() mutable {
    done(std::move(response));
  });
}

class FetchTransport final : public HttpTransport {
 public:
  FetchTransport(core::MainQueue& queue, long timeoutSeconds) : queue_(queue), timeout_(timeoutSeconds) {}

  void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
    auto exchange = std::make_unique<Exchange>();
    exchange->queue = &queue_;
    exchange->done = std::move(done);
    exchange->body = std::move(request.body);
    exchange->auth = request.token.empty() ? std::string() : "Bearer " + request.token;
    exchange->headers = {"Accept", "application/json"};
    if (request.method == "POST") exchange->headers.insert(exchange->headers.end(), {"Content-Type", "application/json"});
    if (!exchange->auth.empty()) exchange->headers.insert(exchange->headers.end(), {"Authorization", exchange->auth.c_str()});
    exchange->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, request.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(timeout_ * 1000);
    attr.requestHeaders = exchange->headers.data();
    if (request.method == "POST") {
      attr.requestData = exchange->body.data();
      attr.requestDataSize = exchange->body.size();
    }
    attr.onsuccess = finished;
    attr.onerror = finished;
    attr.userData = exchange.release();  // finished() takes it back
    emscripten_fetch(&attr, request.url.c_str());
  }

 private:
  core::MainQueue& queue_;
  const long timeout_;
};

}  // namespace

std::unique_ptr<HttpTransport> makeHttpTransport(core::MainQueue& queue, long timeoutSeconds) {
  return std::make_unique<FetchTransport>(queue, timeoutSeconds);
}

}  // namespace platform_online
