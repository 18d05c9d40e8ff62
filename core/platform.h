#pragma once
// Where game code finds the platform: one set of backends for the process, chosen by the app
// (or by a test fixture) before the first scene loads. Accessors throw std::logic_error when a
// backend was never set, which is a bug in the caller's set-up, not a user error.
#include "core/ads.h"
#include "core/analytics.h"
#include "core/clock.h"
#include "core/device.h"
#include "core/game_services.h"
#include "core/main_queue.h"
#include "core/media.h"
#include "core/random.h"
#include "core/scenes.h"
#include "core/store.h"

namespace core {

struct Platform {
  Store* store = nullptr;
  Random* random = nullptr;
  Clock* clock = nullptr;
  Scenes* scenes = nullptr;
  Resources* resources = nullptr;
  Audio* audio = nullptr;
  Device* device = nullptr;
  MainQueue* mainQueue = nullptr;
  ads::Sdk* ads = nullptr;
  GameServices* gameServices = nullptr;
  Analytics* analytics = nullptr;
};

Platform& platform();

Store& store();
Random& random();
Clock& clock();
Scenes& scenes();
Resources& resources();
Audio& audio();
Device& device();
MainQueue& mainQueue();
ads::Sdk& adsSdk();
GameServices& gameServices();
Analytics& analytics();

}  // namespace core
