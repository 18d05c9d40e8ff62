// The desktop's transport: each exchange is one blocking libcurl transfer on the services' own
// worker thread, so the game's frames never wait on the network; the answer is posted to the
// main queue.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/local/worker.h"
#include "platform/online/http_transport.h"

namespace platform_online {
namespace {

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

class CurlTransport final : public HttpTransport {
 public:
  CurlTransport(core::MainQueue& queue, long timeoutSeconds) : queue_(queue), timeout_(timeoutSeconds) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }
  // The worker goes first (joined, its queued exchanges dropped), then the handle it used. An
  // exchange under way is cut short: a game that quits never waits for a server that is slow.
  ~CurlTransport() override {
    stopping_ = true;
    worker_.reset();
    if (easy_) curl_easy_cleanup(easy_);
  }

  void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
    worker_->post([this, request = std::move(request), done = std::move(done)]() mutable {
      HttpResponse response = perform(request);
      queue_.post([done = std::move(done), response = std::move(response)]() mutable { done(std::move(response)); });
    });
  }

 private:
  // Worker thread. One handle for every exchange keeps the connection to the server open.
  HttpResponse perform(const HttpRequest& request) {
    if (!easy_) easy_ = curl_easy_init();
    HttpResponse out;
    if (!easy_) {
      out.error = "cannot start libcurl";
      return out;
    }
    curl_easy_reset(easy_);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    if (!request.body.empty() || request.method == "POST")
      headers = curl_slist_append(headers, "Content-Type: application/json");
    const std::string auth = request.token.empty() ? std::string() : "Authorization: Bearer " + request.token;
    if (!auth.empty()) headers = curl_slist_append(headers, auth.c_str());
    curl_easy_setopt(easy_, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, std::min(timeout_, 5L));
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT, timeout_);
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &stopAsked);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    if (request.method == "POST") {
      curl_easy_setopt(easy_, CURLOPT_POST, 1L);
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request.body.c_str());
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
      curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode rc = curl_easy_perform(easy_);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) {
      out.body.clear();
      out.error = curl_easy_strerror(rc);
      return out;
    }
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    out.status = static_cast<int>(status);
    curl_off_t retry = -1;
    if (curl_easy_getinfo(easy_, CURLINFO_RETRY_AFTER, &retry) == CURLE_OK && retry > 0)
      out.retryAfterSeconds = static_cast<int>(std::min<curl_off_t>(retry, 3600));
    return out;
  }

  static int stopAsked(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CurlTransport*>(self)->stopping_ ? 1 : 0;
  }

  core::MainQueue& queue_;
  const long timeout_;
  std::atomic<bool> stopping_{false};
  CURL* easy_ = nullptr;  // the worker's alone
  std::unique_ptr<platform_local::Worker> worker_ = std::make_unique<platform_local::Worker>();
};

}  // namespace

std::unique_ptr<HttpTransport> makeHttpTransport(core::MainQueue& queue, long timeoutSeconds) {
  return std::make_unique<CurlTransport>(queue, timeoutSeconds);
}

}  // namespace platform_online
