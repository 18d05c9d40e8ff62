// The desktop's transport: each exchange is one blocking libcurl transfer on the services' own
// worker thread, so the game's frames never wait on the network; the answer is posted to the
// main queue. libcurl is loaded when the first exchange is made: linked, it brought about twenty
// libraries (TLS, HTTP/2, SSH, LDAP, Kerberos...) into every start, which a game without
// --services never uses.
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/local/worker.h"
#include "platform/online/http_transport.h"

namespace platform_online {
namespace {

// The functions of libcurl the transport calls, from the library as installed.
struct Curl {
  CURLcode (*globalInit)(long) = nullptr;
  CURL* (*easyInit)() = nullptr;
  void (*easyCleanup)(CURL*) = nullptr;
  void (*easyReset)(CURL*) = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyPerform)(CURL*) = nullptr;
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easyStrerror)(CURLcode) = nullptr;
  curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
  void (*slistFreeAll)(curl_slist*) = nullptr;
  std::string why;  // why it could not be loaded
};

Curl loadCurl() {
  Curl c;
  void* lib = nullptr;
  for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"})
    if ((lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!lib) {
    const char* err = ::dlerror();
    c.why = std::string("cannot load libcurl: ") + (err ? err : "not found");
    return c;
  }
  auto find = [lib](auto& fn, const char* name) { fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name)); };
  find(c.globalInit, "curl_global_init");
  find(c.easyInit, "curl_easy_init");
  find(c.easyCleanup, "curl_easy_cleanup");
  find(c.easyReset, "curl_easy_reset");
  find(c.easySetopt, "curl_easy_setopt");
  find(c.easyPerform, "curl_easy_perform");
  find(c.easyGetinfo, "curl_easy_getinfo");
  find(c.easyStrerror, "curl_easy_strerror");
  find(c.slistAppend, "curl_slist_append");
  find(c.slistFreeAll, "curl_slist_free_all");
  if (!c.globalInit || !c.easyInit || !c.easyCleanup || !c.easyReset || !c.easySetopt || !c.easyPerform ||
      !c.easyGetinfo || !c.easyStrerror || !c.slistAppend || !c.slistFreeAll) {
    c = Curl{};
    c.why = "libcurl is too old: a function the game calls is missing";
    return c;
  }
  c.globalInit(CURL_GLOBAL_DEFAULT);
  return c;  // stays loaded for the process's life
}

// Loaded (and started) once, on the worker that makes the first exchange.
const Curl& curl() {
  static const Curl c = loadCurl();
  return c;
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

class CurlTransport final : public HttpTransport {
 public:
  CurlTransport(core::MainQueue& queue, long timeoutSeconds) : queue_(queue), timeout_(timeoutSeconds) {}
  // The worker goes first (joined, its queued exchanges dropped), then the handle it used. An
  // exchange under way is cut short: a game that quits never waits for a server that is slow.
  ~CurlTransport() override {
    stopping_ = true;
    worker_.reset();
    if (easy_) curl().easyCleanup(easy_);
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
    const Curl& c = curl();
    HttpResponse out;
    if (!c.why.empty()) {
      out.error = c.why;
      return out;
    }
    if (!easy_) easy_ = c.easyInit();
    if (!easy_) {
      out.error = "cannot start libcurl";
      return out;
    }
    c.easyReset(easy_);
    curl_slist* headers = nullptr;
    headers = c.slistAppend(headers, "Accept: application/json");
    if (!request.body.empty() || request.method == "POST")
      headers = c.slistAppend(headers, "Content-Type: application/json");
    const std::string auth = request.token.empty() ? std::string() : "Authorization: Bearer " + request.token;
    if (!auth.empty()) headers = c.slistAppend(headers, auth.c_str());
    c.easySetopt(easy_, CURLOPT_URL, request.url.c_str());
    c.easySetopt(easy_, CURLOPT_HTTPHEADER, headers);
    c.easySetopt(easy_, CURLOPT_NOSIGNAL, 1L);
    c.easySetopt(easy_, CURLOPT_CONNECTTIMEOUT, std::min(timeout_, 5L));
    c.easySetopt(easy_, CURLOPT_TIMEOUT, timeout_);
    c.easySetopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    c.easySetopt(easy_, CURLOPT_WRITEFUNCTION, &appendBody);
    c.easySetopt(easy_, CURLOPT_WRITEDATA, &out.body);
    c.easySetopt(easy_, CURLOPT_NOPROGRESS, 0L);
    c.easySetopt(easy_, CURLOPT_XFERINFOFUNCTION, &stopAsked);
    c.easySetopt(easy_, CURLOPT_XFERINFODATA, this);
    if (request.method == "POST") {
      c.easySetopt(easy_, CURLOPT_POST, 1L);
      c.easySetopt(easy_, CURLOPT_POSTFIELDS, request.body.c_str());
      c.easySetopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
      c.easySetopt(easy_, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode rc = c.easyPerform(easy_);
    c.slistFreeAll(headers);
    if (rc != CURLE_OK) {
      out.body.clear();
      out.error = c.easyStrerror(rc);
      return out;
    }
    long status = 0;
    c.easyGetinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    out.status = static_cast<int>(status);
    curl_off_t retry = -1;
    if (c.easyGetinfo(easy_, CURLINFO_RETRY_AFTER, &retry) == CURLE_OK && retry > 0)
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
