#include "runtime/scene_loader.h"

#include "core/content_file.h"
#include "runtime/json_depth.h"
#include "runtime/object_reader.h"

namespace runtime {

std::vector<std::unique_ptr<GameObject>> buildScene(const std::string& file, Engine& engine) {
  using namespace scene_file;
  Context ctx{file, engine, {}, {}};
  // Never an open of a FIFO that waits for ever, nor a read of /dev/zero that never ends.
  const core::ContentFile read = core::readContentFile(file, kMaxSceneBytes);
  if (!read.ok()) ctx.fail("", "", read.fault == core::ContentFile::Fault::missing ? "cannot open the file" : read.why);
  const std::string& content = read.bytes;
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
