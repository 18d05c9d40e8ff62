// The later passes of the scene loader: an object's components with their fields, then its
// button's binding to an operation of one of the scene's components.
#include "core/platform.h"
#include "runtime/object_reader.h"

namespace runtime::scene_file {

// Adds the components in list order and sets their fields at once. The engine calls onCreate only
// after the whole scene is built, so a creation handler finds its scene fields already set.
void readComponents(Context& ctx, GameObject& object, const json& list) {
  const std::string& name = object.name();
  if (!list.is_array()) ctx.fail(name, "components", "expected a list of components");
  for (const json& c : list) {
    // The order of the tests matters: indexing a const json object with a key it lacks is
    // undefined, so contains comes first.
    if (!c.is_object() || !c.contains("class") || !c["class"].is_string())
      ctx.fail(name, "components", "every component needs a \"class\"");
    const std::string cls = c["class"].get<std::string>();
    const core::ClassInfo* info = core::components().find(cls);
    if (!info) ctx.fail(name, "components", "no component class '" + cls + "'");
    core::Component& comp = object.addComponent(info->make(), cls);
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == "class") continue;
      // Errors name the field with its class, as in gameEngine.buttonHint.
      const std::string field = cls + "." + it.key();
      const core::FieldInfo* f = info->field(it.key());
      if (!f) ctx.fail(name, field, "unknown field");
      if (!f->sceneSet) ctx.fail(name, field, "is kept by the code and cannot be set in a scene");
      // The kind registered for the field decides how the JSON value is read before the setter
      // gets it.
      f->set(comp, fieldValue(ctx, name, field, f->kind, it.value()));
    }
  }
}

// {"onClick": "gameEngine.actionAnswer(2)", "key": "1"}: class, operation, optional argument,
// and the keyboard shortcut that presses the button.
void readBinding(Context& ctx, GameObject& object, const json& node) {
  const std::string& name = object.name();
  if (!node.is_object()) ctx.fail(name, "button", "expected {\"onClick\": \"Class.operation(arg)\"}");
  checkKeys(ctx, name, "button", node, {"onClick", "key"});
  if (node.contains("key")) {
    const json& k = node["key"];
    // A key that is no string becomes empty, which fits none of the accepted forms, so the one
    // message below covers it.
    const std::string key = k.is_string() ? k.get<std::string>() : "";
    const bool single = key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || (key[0] >= 'a' && key[0] <= 'z'));
    if (!single && key != "enter" && key != "escape")
      ctx.fail(name, "button.key", "expected \"enter\", \"escape\", a digit or a lower-case letter");
    // The object must already have its button widget here; the pointer is used without a test.
    object.buttonWidget()->key = key;
  }
  if (!node.contains("onClick")) return;  // a button that does nothing, e.g. a decoration
  if (!node["onClick"].is_string()) ctx.fail(name, "button.onClick", "expected \"Class.operation(arg)\"");
  const std::string text = node["onClick"].get<std::string>();
  const auto dot = text.find('.');
  const auto open = text.find('(');
  // An empty text has no dot and stops at the first test, so back() is not reached on it.
  if (dot == std::string::npos || open == std::string::npos || open < dot || text.back() != ')')
    ctx.fail(name, "button.onClick", "expected \"Class.operation(arg)\", got \"" + text + "\"");
  Binding b;
  b.className = text.substr(0, dot);
  // In "gameEngine.actionAnswer(2)" the dot is at 10 and the parenthesis at 23, so the operation
  // is the 12 characters from 11, and the argument the 26 - 23 - 2 = 1 character from 24.
  b.op = text.substr(dot + 1, open - dot - 1);
  const std::string arg = text.substr(open + 1, text.size() - open - 2);

  const core::ClassInfo* info = core::components().find(b.className);
  if (!info) ctx.fail(name, "button.onClick", "no component class '" + b.className + "'");
  const core::OpInfo* op = info->op(b.op);
  if (!op) ctx.fail(name, "button.onClick", "class '" + b.className + "' has no operation '" + b.op + "'");
  // The target: the first component of that class in this scene, in tree order.
  for (const Context::Read& r : ctx.objects) {
    // Components of all objects must have been read before this search, or one later in the tree
    // would count as absent. The test of b.target keeps the first match.
    for (auto& slot : r.object->components())
      if (slot.component->className() == b.className && !b.target) b.target = slot.component.get();
  }
  if (!b.target) ctx.fail(name, "button.onClick", "no '" + b.className + "' component in this scene");
  switch (op->arg) {
    case core::ArgKind::none:
      if (!arg.empty()) ctx.fail(name, "button.onClick", b.op + " takes no argument");
      break;
    case core::ArgKind::integer: {
      std::size_t used = 0;
      try {
        // stoll stops at the first character that is no digit and reports how many it used: "2x"
        // gives 2 with used 1, which the length test below refuses.
        b.arg = std::stoll(arg, &used);
      } catch (const std::exception&) {
        // No digits, or a number too large for long long.
        used = 0;
      }
      // The empty argument needs its own test: used and its size are both 0.
      if (arg.empty() || used != arg.size()) ctx.fail(name, "button.onClick", b.op + " takes an integer argument");
      b.hasArg = true;
      break;
    }
    case core::ArgKind::boolean:
      if (arg != "true" && arg != "false") ctx.fail(name, "button.onClick", b.op + " takes true or false");
      // A boolean travels in the same numeric argument, as 1 or 0.
      b.arg = arg == "true";
      b.hasArg = true;
      break;
  }
  b.call = op->call;
  // Stored last, once every check has passed, so a press needs no lookup by name.
  object.buttonWidget()->binding = std::move(b);
}

}  // namespace runtime::scene_file
