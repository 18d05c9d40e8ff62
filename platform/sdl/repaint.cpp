/*
 * Compares the new draw list with the copy kept from the last call and gathers the output
 * rectangles where they differ. Areas clips these to the output, merges and grows them; the whole
 * list is then drawn inside each, or once over everything when the output changed size or too much
 * of it differs. The list, its extents and the output size are stored together at the end, because
 * the next comparison needs all of them from the same frame.
 */
#include "platform/sdl/repaint.h"

#include "platform/sdl/backdrop.h"  // sameItem

namespace platform_sdl {
namespace {

// Changes over more of the output than this are drawn whole: one pass over each layer beats
// several over overlapping parts of it.
constexpr double kWholeShare = 0.6;

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// Shared edges count as inside, so an area just grown to hold a picture passes this test on the
// next pass and settle() can end.
bool inside(const SDL_Rect& inner, const SDL_Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect around(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

class Areas {
 public:
  explicit Areas(SDL_Rect output) : output_(output) {}
  // Keeps only the part on the output: with a 100 by 100 output, {90, 90, 20, 20} is stored as
  // {90, 90, 10, 10}, and an area wholly outside is dropped.
  void add(const SDL_Rect& r) {
    SDL_Rect kept;
    if (!empty(r) && SDL_IntersectRect(&r, &output_, &kept)) rects_.push_back(kept);
  }
  // Joins overlapping areas, and grows an area to hold every stretched item that reaches into
  // it, until neither changes anything.
  void settle(const std::vector<Renderer::Extent>& items, const SDL_Rect& canvas) {
    // Ends because a change either leaves fewer areas or enlarges one, and growth stops at the
    // canvas.
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t i = 0; i < rects_.size(); ++i)
        for (std::size_t j = i + 1; j < rects_.size(); ++j)
          if (SDL_HasIntersection(&rects_[i], &rects_[j])) {
            rects_[i] = around(rects_[i], rects_[j]);
            rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
            j = i;  // compare the grown area with all the others again
            // The grown area may now touch one before i, which only another pass compares.
            changed = true;
          }
      if (rects_.size() > Repaint::kMostAreas) {
        SDL_Rect all = rects_.front();
        for (const SDL_Rect& r : rects_) all = around(all, r);
        rects_.assign(1, all);
      }
      for (SDL_Rect& r : rects_)
        for (const Renderer::Extent& e : items) {
          SDL_Rect shown;
          if (!e.stretched || !SDL_IntersectRect(&e.rect, &canvas, &shown)) continue;
          if (SDL_HasIntersection(&shown, &r) && !inside(shown, r)) {
            r = around(r, shown);
            changed = true;
          }
        }
    }
  }
  const std::vector<SDL_Rect>& rects() const { return rects_; }
  // After settle() no two areas overlap, so the sum counts no pixel twice.
  double share() const {
    double area = 0;
    for (const SDL_Rect& r : rects_) area += static_cast<double>(r.w) * r.h;
    return area / (static_cast<double>(output_.w) * output_.h);
  }

 private:
  SDL_Rect output_;
  std::vector<SDL_Rect> rects_;
};

}  // namespace

std::vector<SDL_Rect> Repaint::draw(Renderer& renderer, const core::DrawList& list) {
  const Letterbox box = renderer.letterbox();
  const SDL_Rect output{0, 0, box.outputWidth(), box.outputHeight()};
  std::vector<Renderer::Extent> extents;
  extents.reserve(list.size());
  for (const core::DrawItem& item : list) extents.push_back(renderer.extent(item));

  Areas areas(output);
  const bool sameOutput = valid_ && output.w == w_ && output.h == h_;
  if (sameOutput) {
    if (list.size() == shown_.size()) {
      for (std::size_t i = 0; i < list.size(); ++i)
        if (!sameItem(list[i], shown_[i])) {
          areas.add(extents_[i].rect);
          areas.add(extents[i].rect);
        }
    } else {
      const std::size_t shortest = std::min(list.size(), shown_.size());
      std::size_t first = 0, last = 0;  // items both frames start and end with
      while (first < shortest && sameItem(list[first], shown_[first])) ++first;
      // Stopping at shortest - first keeps an item from counting in both runs. For A before and A
      // A now, first is 1 and last must stay 0; with last at 1 the added A would not be marked.
      while (last < shortest - first &&
             sameItem(list[list.size() - 1 - last], shown_[shown_.size() - 1 - last]))
        ++last;
      for (std::size_t i = first; i < shown_.size() - last; ++i) areas.add(extents_[i].rect);
      for (std::size_t i = first; i < list.size() - last; ++i) areas.add(extents[i].rect);
    }
    areas.settle(extents, box.canvasArea());
  }

  std::vector<SDL_Rect> drawn;
  // With another output size no areas were gathered and the share would be 0, so the size test has
  // to decide alone.
  whole_ = !sameOutput || areas.share() > kWholeShare;
  if (whole_) {
    renderer.draw(list);
    drawn.push_back(output);
  } else {
    for (const SDL_Rect& r : areas.rects()) renderer.drawWithin(list, r);
    drawn = areas.rects();
  }
  shown_ = list;
  extents_ = std::move(extents);
  w_ = output.w;
  h_ = output.h;
  valid_ = true;
  return drawn;
}

}  // namespace platform_sdl
