#pragma once
// What the scene loader's readers share while one file is read: the file's name for messages,
// the objects made so far (in tree order) and the names they go by. Internal to the loader.
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/draw.h"
#include "core/reflect.h"
#include "runtime/game_object.h"

namespace runtime {

class Engine;

namespace scene_file {

using json = nlohmann::json;

struct Context {
  std::string file;
  Engine& engine;
  // Every object with the scene node it was read from, in tree order (parents before children).
  struct Read {
    GameObject* object;
    const json* node;
  };
  std::vector<Read> objects;
  std::map<std::string, std::vector<GameObject*>> byName;
  int depth = 0;  // of the object being read: 1 for a root

  [[noreturn]] void fail(const std::string& object, const std::string& field, const std::string& problem) const;
};

// Typed reads of one value; each fails naming the object and the field.
float number(const Context& ctx, const std::string& obj, const std::string& field, const json& v);
core::Color color(const Context& ctx, const std::string& obj, const std::string& field, const json& v);
bool boolean(const Context& ctx, const std::string& obj, const std::string& field, const json& v);
// Fails on a key of `v` that is not in `allowed`; `where` prefixes the field in the message.
void checkKeys(const Context& ctx, const std::string& obj, const std::string& where, const json& v,
               std::initializer_list<const char*> allowed);

// The one object a scene reference names.
GameObject* lookup(const Context& ctx, const std::string& obj, const std::string& field, const json& v);
// A component field's value as the component's table declares it.
core::FieldValue fieldValue(const Context& ctx, const std::string& obj, const std::string& field, core::FieldKind kind,
                            const json& v);

}  // namespace scene_file
}  // namespace runtime
