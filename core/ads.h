#pragma once
// The advertising SDK, as the game's ad facade uses it. The embedded network implements it on the
// desktop; a phone build puts the platform's SDK behind the same classes.
#include <functional>
#include <memory>
#include <string>

namespace core::ads {

struct Request {};  // a default request: no keywords, no targeting, no extras

enum class Position { top, bottom };

struct Size {
  int width = 0;   // canvas pixels
  int height = 0;
};
inline constexpr int kFullWidth = -1;  // the SDK's "full screen width" value

struct EventArgs {};

class Banner {
 public:
  virtual ~Banner() = default;
  virtual void load(const Request&) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;     // throws on a destroyed banner
  virtual void destroy() = 0;  // throws on a destroyed banner
};

class Interstitial {
 public:
  virtual ~Interstitial() = default;
  virtual void load(const Request&) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
};

using Handler = std::function<void(void* sender, const EventArgs&)>;

class Rewarded {
 public:
  virtual ~Rewarded() = default;
  // The handlers run on the main thread. An SDK that raises its events on another thread posts
  // each handler call to core::mainQueue(), which wakes the window loop: game code never reads
  // what another thread writes, and a backend needs no wake hook of its own.
  virtual void onLoaded(Handler) = 0;
  virtual void onOpening(Handler) = 0;
  virtual void onUserEarnedReward(Handler) = 0;
  virtual void onClosed(Handler) = 0;
  virtual void load(const Request&) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
};

class Sdk {
 public:
  virtual ~Sdk() = default;
  virtual Size anchoredAdaptiveBannerSize(int width) = 0;
  virtual std::unique_ptr<Banner> createBanner(const std::string& unitId, Size size, Position position) = 0;
  virtual std::unique_ptr<Interstitial> createInterstitial(const std::string& unitId) = 0;
  virtual std::unique_ptr<Rewarded> createRewarded(const std::string& unitId) = 0;
};

}  // namespace core::ads
