#include "runtime/scene_loader.h"

#include <fstream>
#include <sstream>

#include "runtime/json_depth.h"
#include "runtime/object_reader.h"

namespace runtime {

std::vector<std::unique_ptr<GameObject>> buildScene(const std::string& file, Engine& engine) {
  using namespace scene_file;
  Context ctx{file, engine, {}, {}};
  std::ifstream in(file);
  if (!in) ctx.fail("", "", "cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  if (jsonNestingDepth(content) > kMaxJsonDepth)
    ctx.fail("", "", "nests lists and objects deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  json doc;
  try {
    doc = json::parse(content);
  } catch (const json::exception& e) {  // a syntax fault, or a number no double holds (1e400)
    ctx.fail("", "", std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    ctx.fail("", "", "expected {\"objects\": [...]}");
  checkKeys(ctx, "", "", doc, {"objects", "name"});
  std::vector<std::unique_ptr<GameObject>> roots;
  ctx.depth = 1;
  for (const json& o : doc["objects"]) roots.push_back(readObject(ctx, o));
  // Components before bindings, so that a binding finds its target wherever it sits.
  runPass(ctx, Pass::components);
  runPass(ctx, Pass::bindings);
  return roots;
}

}  // namespace runtime
