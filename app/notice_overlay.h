#pragma once
// A short message drawn over the top of the screen for a few seconds (a store link that could
// not be opened, say). It takes no taps: the scene below stays usable while it shows.
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/draw.h"

namespace app {

class NoticeOverlay final : public core::Overlay {
 public:
  static constexpr core::Rect kArea{60, 80, 960, 170};

  explicit NoticeOverlay(core::Clock& clock) : clock_(clock) {}

  // Replaces any notice on screen.
  void show(std::string text, double seconds);
  bool shown() const;
  // Takes the notice on screen away now.
  void dismiss() { text_.clear(); }
  // When the notice on screen goes (a window must wake then to take it away); none when none.
  std::optional<core::Micros> endsAt() const;

  void draw(core::DrawList& out) override;
  bool press(float, float) override { return false; }

 private:
  core::Clock& clock_;
  std::string text_;
  core::Micros until_ = 0;
};

}  // namespace app
