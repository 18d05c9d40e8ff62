// The browser's transport: the page's own fetch(), which runs beside the game on the page's one
// thread and calls back on it; the answer is posted to the main queue like the desktop's. The
// server's CORS answer lets the page's origin read it. (Not emscripten's Fetch API: that one opens
// an IndexedDB database before the program may start, and a page whose storage does not answer
// would never start.)
#include <emscripten.h>

#include <map>
#include <memory>

#include "platform/online/http_transport.h"

namespace platform_online {
namespace {

struct Exchange {
  core::MainQueue* queue;
  std::function<void(HttpResponse)> done;
};

std::map<int, Exchange>& exchanges() {
  static std::map<int, Exchange> live;
  return live;
}

// Starts the exchange `id`; pitchquiz_fetch_done(id, status, bytes) comes back once it ends
// (status 0: no answer), and the answer's text is copied out with pq_fetch_take.
EM_JS(void, pq_fetch_start, (int id, const char* method, const char* url, const char* body, const char* token, int timeoutMs), {
  var m = UTF8ToString(method);
  var headers = {"Accept": "application/json"};
  if (m === "POST") headers["Content-Type"] = "application/json";
  var t = UTF8ToString(token);
  if (t) headers["Authorization"] = "Bearer " + t;
  var options = {method: m, headers: headers, mode: "cors", credentials: "omit"};
  if (m === "POST") options.body = UTF8ToString(body);
  var abort = typeof AbortController !== "undefined" ? new AbortController() : null;
  if (abort) {
    options.signal = abort.signal;
    setTimeout(function() { abort.abort(); }, timeoutMs);
  }
  Module.pqFetchAnswers = Module.pqFetchAnswers || {};
  fetch(UTF8ToString(url), options)
      .then(function(r) { return r.text().then(function(text) { return {status: r.status, text: text}; }); })
      .then(function(a) {
        Module.pqFetchAnswers[id] = a.text;
        Module._pitchquiz_fetch_done(id, a.status, lengthBytesUTF8(a.text));
      }, function() {
        Module.pqFetchAnswers[id] = "";
        Module._pitchquiz_fetch_done(id, 0, 0);
      });
});

EM_JS(void, pq_fetch_take, (int id, char* out, int size), {
  stringToUTF8(Module.pqFetchAnswers[id] || "", out, size);
  delete Module.pqFetchAnswers[id];
});

int nextId = 1;

class FetchTransport final : public HttpTransport {
 public:
  FetchTransport(core::MainQueue& queue, long timeoutSeconds) : queue_(queue), timeout_(timeoutSeconds) {}

  void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
    const int id = nextId++;
    exchanges()[id] = Exchange{&queue_, std::move(done)};
    pq_fetch_start(id, request.method.c_str(), request.url.c_str(), request.body.c_str(), request.token.c_str(),
                   static_cast<int>(timeout_ * 1000));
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

extern "C" EMSCRIPTEN_KEEPALIVE void pitchquiz_fetch_done(int id, int status, int bytes) {
  auto& live = platform_online::exchanges();
  const auto it = live.find(id);
  platform_online::HttpResponse response;
  response.status = status;
  if (bytes > 0) {
    std::string text(static_cast<std::size_t>(bytes) + 1, '\0');
    platform_online::pq_fetch_take(id, text.data(), bytes + 1);
    text.resize(static_cast<std::size_t>(bytes));
    response.body = std::move(text);
  } else {
    platform_online::pq_fetch_take(id, nullptr, 0);
  }
  if (status == 0) response.error = "no answer";
  if (it == live.end()) return;
  platform_online::Exchange exchange = std::move(it->second);
  live.erase(it);
  exchange.queue->post([done = std::move(exchange.done), response = std::move(response)]() mutable { done(std::move(response)); });
}
