/*
 * Answers each exchange with status 0 and the error "offline", posted to the main queue instead of
 * called inside send(), so callers see the same later-frame order as with a network.
 */
#include "platform/online/http_transport.h"

namespace platform_online {
namespace {

class OfflineTransport final : public HttpTransport {
 public:
  explicit OfflineTransport(core::MainQueue& queue) : queue_(queue) {}
  void send(HttpRequest, std::function<void(HttpResponse)> done) override {
    queue_.post([done = std::move(done)] { done(HttpResponse{0, {}, "offline", -1}); });
  }

 private:
  core::MainQueue& queue_;
};

}  // namespace

std::unique_ptr<HttpTransport> makeOfflineTransport(core::MainQueue& queue) {
  return std::make_unique<OfflineTransport>(queue);
}

}  // namespace platform_online
