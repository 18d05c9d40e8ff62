/*
 * Holds the process-wide set of backend pointers and hands each out as a reference, throwing when
 * it is null.
 */
#include "core/platform.h"

#include <stdexcept>

namespace core {

Platform& platform() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  static Platform p;
  return p;
}

namespace {
// `what` only fills the error text. Nothing here deletes a backend; whoever set it keeps it alive.
template <class T>
T& need(T* p, const char* what) {
  if (!p) throw std::logic_error(std::string("platform: no ") + what + " backend set");
  return *p;
}
}  // namespace

Store& store() { return need(platform().store, "store"); }
Random& random() { return need(platform().random, "random"); }
Clock& clock() { return need(platform().clock, "clock"); }
Scenes& scenes() { return need(platform().scenes, "scenes"); }
Resources& resources() { return need(platform().resources, "resources"); }
Audio& audio() { return need(platform().audio, "audio"); }
Device& device() { return need(platform().device, "device"); }
MainQueue& mainQueue() { return need(platform().mainQueue, "main queue"); }
ads::Sdk& adsSdk() { return need(platform().ads, "ads"); }
GameServices& gameServices() { return need(platform().gameServices, "game services"); }
Analytics& analytics() { return need(platform().analytics, "analytics"); }

}  // namespace core
