/*
 * Asks libvips which file endings its loaders claim, and turns a loader's name into the format
 * name a message shows. The two functions share no state.
 */
#include "platform/images/photo_formats.h"

#include <vips/vips.h>

#include <string_view>

namespace platform_images {

std::set<std::string> loadableSuffixes() {
  std::set<std::string> out;
  auto add = [](void* klass, void* set, void*) -> void* {
    const VipsForeignClass* foreign = VIPS_FOREIGN_CLASS(klass);
    if (foreign->suffs)
      for (const char* const* s = foreign->suffs; *s; ++s) {
        std::string suffix = *s;
        for (char& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (suffix.size() > 1 && suffix[0] == '.') static_cast<std::set<std::string>*>(set)->insert(suffix);
      }
    // nullptr lets vips_foreign_map go on to the next loader; any other value would end the walk.
    return nullptr;
  };
  vips_foreign_map("VipsForeignLoad", add, &out, nullptr);
  return out;
}

std::string loaderFormat(const char* loaderName) {
  if (!loaderName) return "";
  std::string_view name(loaderName);
  for (std::string_view tail : {"load_source", "load_buffer", "load"})
    if (name.ends_with(tail)) {
      name.remove_suffix(tail.size());
      break;
    }
  // "pngload_buffer" is "png" by here, matches none of these and comes out as "PNG"; "webp" would
  // otherwise become "WEBP".
  if (name == "jpeg") return "JPEG";
  if (name == "webp") return "WebP";
  if (name == "magick") return "ImageMagick";
  std::string out(name);
  for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

}  // namespace platform_images
