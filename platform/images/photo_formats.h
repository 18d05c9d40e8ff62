#pragma once
// Which photos the pack builder reads: whatever the loaders of the libvips it runs with read
// (JPEG, PNG and WebP everywhere; HEIF, AVIF, TIFF, GIF and more where libvips was built with
// them), asked of libvips itself rather than listed here.
#include <set>
#include <string>

namespace platform_images {

// The endings of the file names libvips' loaders claim, lower case with their dot (".heic",
// ".tif"), once each. startImages() first.
std::set<std::string> loadableSuffixes();

// What a loader of libvips calls its format, as a message says it: "HEIF" for heifload_source,
// "TIFF" for tiffload; "" for none.
std::string loaderFormat(const char* loaderName);

}  // namespace platform_images
