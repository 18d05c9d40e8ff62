/*
 * Runs OpenCV cascades over a grey picture and returns the boxes of the faces; built without
 * PITCHQUIZ_FACES, it finds none and refuses detector files. The setters test a cascade file, then
 * store only its path, under modelLock. findFaces copies both paths under that lock and each
 * thread loads its own detectors from them, so a new path takes effect at a thread's next call.
 */
#include "platform/images/face_finder.h"

#include <algorithm>
#include <mutex>

#if PITCHQUIZ_FACES
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#endif

namespace platform_images {

#ifndef PITCHQUIZ_FACE_MODEL
#define PITCHQUIZ_FACE_MODEL ""
#endif
#ifndef PITCHQUIZ_PROFILE_MODEL
#define PITCHQUIZ_PROFILE_MODEL ""
#endif
const char* const kDefaultFaceModel = PITCHQUIZ_FACE_MODEL;
const char* const kDefaultProfileModel = PITCHQUIZ_PROFILE_MODEL;

namespace {
std::mutex modelLock;
std::string& model() {
  static std::string path = kDefaultFaceModel;
  return path;
}
[[maybe_unused]] std::string& profileModel() {
  static std::string path = kDefaultProfileModel;
  return path;
}
}  // namespace

const std::string& faceModel() { return model(); }

#if PITCHQUIZ_FACES

bool faceFindingBuilt() { return true; }

namespace {

// The probe is thrown away: it only shows whether the file can be loaded. load can fail by
// throwing or by returning false, and both end in a message; why may be null.
bool loads(const std::string& cascadeFile, std::string* why) {
  cv::CascadeClassifier probe;
  bool loaded = false;
  try {
    loaded = probe.load(cascadeFile);
  } catch (const cv::Exception& e) {
    if (why) *why = "cannot load the face detector " + cascadeFile + ": " + e.what();
    return false;
  }
  if (!loaded) {
    if (why) *why = "cannot load the face detector " + cascadeFile + " (Debian's opencv-data ships it)";
    return false;
  }
  return true;
}

// A thread's own copy of a detector, loaded again when another is asked for.
struct Detector {
  cv::CascadeClassifier cascade;
  std::string loaded;
  bool use(const std::string& file) {
    if (file != loaded) {
      // Noted before the load, so a file that fails is not read again for every picture: later
      // calls get false from the empty cascade until another path is asked for.
      loaded = file;
      try {
        if (!cascade.load(file)) return false;
      } catch (const cv::Exception&) {
        return false;
      }
    }
    return !cascade.empty();
  }
};

}  // namespace

bool useProfileModel(const std::string& cascadeFile, std::string* why) {
  // An empty path skips the test and turns the profile search off; a file that fails the test
  // leaves the earlier path in place.
  if (!cascadeFile.empty() && !loads(cascadeFile, why)) return false;
  std::lock_guard<std::mutex> hold(modelLock);
  profileModel() = cascadeFile;
  return true;
}

bool useFaceModel(const std::string& cascadeFile, std::string* why) {
  if (!loads(cascadeFile, why)) return false;
  std::lock_guard<std::mutex> hold(modelLock);
  model() = cascadeFile;
  // One photo runs per core already: OpenCV's own threads would only compete with them.
  cv::setNumThreads(0);
  return true;
}

std::vector<Box> findFaces(const std::uint8_t* grey, int width, int height, int stride) {
  std::string frontal, profile;
  {
    std::lock_guard<std::mutex> hold(modelLock);
    frontal = model();
    profile = profileModel();
  }
  // A detector is not to be shared between threads while it runs: one a thread.
  thread_local Detector front, side;
  if (width <= 0 || height <= 0 || !front.use(frontal)) return {};
  // Wraps the caller's pixels without copying them, so grey must stay valid until the search ends.
  // The const_cast only satisfies Mat's constructor: equalizeHist writes to even, not here.
  const cv::Mat view(height, width, CV_8UC1, const_cast<std::uint8_t*>(grey), static_cast<std::size_t>(stride));
  cv::Mat even;
  cv::equalizeHist(view, even);  // a dark or washed-out photo as one of good contrast
  // A face smaller than a twentieth of the picture's shorter side is a face in the crowd, not the player's.
  const int least = std::max(20, std::min(width, height) / 20);
  std::vector<cv::Rect> found;
  front.cascade.detectMultiScale(even, found, 1.1, 4, 0, cv::Size(least, least));
  if (found.empty() && !profile.empty() && side.use(profile)) {
    side.cascade.detectMultiScale(even, found, 1.1, 4, 0, cv::Size(least, least));
    if (found.empty()) {
      cv::Mat mirror;
      cv::flip(even, mirror, 1);
      side.cascade.detectMultiScale(mirror, found, 1.1, 4, 0, cv::Size(least, least));
      // Back from the mirror: in a picture 100 wide, a box at x 10 and 30 wide belongs at 100 - 10
      // - 30 = 60.
      for (cv::Rect& r : found) r.x = width - r.x - r.width;
    }
  }
  std::vector<Box> out;
  for (const cv::Rect& r : found) out.push_back({double(r.x), double(r.y), double(r.width), double(r.height)});
  std::sort(out.begin(), out.end(), [](const Box& a, const Box& b) { return a.w * a.h > b.w * b.h; });
  return out;
}

#else

bool faceFindingBuilt() { return false; }

bool useFaceModel(const std::string&, std::string* why) {
  if (why) *why = "this pack builder was built without OpenCV, so it finds no faces (install libopencv-objdetect-dev and opencv-data, and build again)";
  return false;
}

// Without OpenCV only the empty path succeeds; any other fails with useFaceModel's message.
bool useProfileModel(const std::string& cascadeFile, std::string* why) { return cascadeFile.empty() || useFaceModel(cascadeFile, why); }

std::vector<Box> findFaces(const std::uint8_t*, int, int, int) { return {}; }

#endif

}  // namespace platform_images
