// Scene files, as --scenes DIR may hand them to the game: buildScene either builds the objects or
// stops with one SceneError naming what is wrong. Any other exception, a crash or a sanitizer
// report is a fault. Every name resolves to a sprite or clip here, so the fuzzer reaches the
// checks behind the resource lookups.
#include <cstdint>
#include <fstream>
#include <string>

#include "app/register_components.h"
#include "core/platform.h"
#include "runtime/engine.h"
#include "runtime/scene_loader.h"
#include "tests/support/temp_dir.h"

namespace {

class AnyResources final : public core::Resources {
 public:
  core::Sprite loadSprite(const std::string& n) override { return {n}; }
  core::Clip loadClip(const std::string& n) override { return {n}; }
  std::string contentDir() const override { return "."; }
};

struct World {
  AnyResources resources;
  testing_support::TempDir dir{"pq-fuzz-scene"};
  std::string file = dir / "2-game.json";
  runtime::Engine engine{{}};
  World() {
    core::platform().resources = &resources;
    app::registerComponents();
  }
};

World& world() {
  static World w;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  {
    std::ofstream out(w.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    auto roots = runtime::buildScene(w.file, w.engine);
  } catch (const runtime::SceneError&) {
  }
  return 0;
}
