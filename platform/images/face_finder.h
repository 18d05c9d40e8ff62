#pragma once
// Faces in a photo, found with OpenCV's cascade detectors (Debian's opencv-data ships them). The
// pack builder alone links it; a build made without OpenCV has no face finding and says so.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/images/portrait_crop.h"

namespace platform_images {

// Whether this build finds faces at all.
bool faceFindingBuilt();

// The detector every later call uses (a cascade's XML file), loaded once to see that it can be;
// false with why. The default is kDefaultFaceModel. Called before any photo is looked at.
bool useFaceModel(const std::string& cascadeFile, std::string* why);
const std::string& faceModel();
extern const char* const kDefaultFaceModel;

// A detector of faces in profile, tried (on the picture and on its mirror image, as it finds faces
// turned one way) where the first finds none; "" for none. The default is kDefaultProfileModel.
bool useProfileModel(const std::string& cascadeFile, std::string* why);
extern const char* const kDefaultProfileModel;

// The faces in an 8-bit grey picture of width x height (rows `stride` bytes apart), in its
// pixels, largest first. Thread-safe: each thread keeps its own copy of the detector.
std::vector<Box> findFaces(const std::uint8_t* grey, int width, int height, int stride);

}  // namespace platform_images
