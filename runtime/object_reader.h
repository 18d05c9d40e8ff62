#pragma once
// The keys of a scene-file object, one reader each. Internal to the scene loader.
//
// Reading runs in passes over the whole file, so that references may point forward: first the
// tree (each object with its widgets and children), then every object's components, then every
// button's binding (which needs the scene's components).
#include <memory>
#include <span>

#include "runtime/scene_context.h"

namespace runtime::scene_file {

enum class Pass { tree, components, bindings };

using KeyReader = void (*)(Context& ctx, GameObject& object, const json& value);

struct ObjectKey {
  const char* key;
  Pass pass;
  KeyReader read;
};

// Every key an object may have besides "name", in the order they are read within a pass.
std::span<const ObjectKey> objectKeys();

// Reads one object and its children (the tree pass); records them in ctx.objects.
std::unique_ptr<GameObject> readObject(Context& ctx, const json& node);
// Runs one later pass over every object read.
void runPass(Context& ctx, Pass pass);

// The readers of the later passes (component_reader.cpp).
void readComponents(Context& ctx, GameObject& object, const json& value);
void readBinding(Context& ctx, GameObject& object, const json& value);
// The physics body of the tree pass (body_reader.cpp).
void readBody(Context& ctx, GameObject& object, const json& value);

}  // namespace runtime::scene_file
