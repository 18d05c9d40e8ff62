#include "runtime/scene_loader.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/platform.h"
#include "core/reflect.h"
#include "runtime/engine.h"

namespace runtime {
namespace {

using json = nlohmann::json;

struct Context {
  std::string file;
  Engine& engine;
  std::map<std::string, GameObject*> byName;
  // Components and bindings wait until every object exists, so references may point forward.
  struct Pending {
    GameObject* object;
    const json* node;
  };
  std::vector<Pending> pending;

  [[noreturn]] void fail(const std::string& object, const std::string& field, const std::string& problem) const {
    std::string msg = "scene " + file + ": ";
    if (!object.empty()) msg += "object '" + object + "', ";
    if (!field.empty()) msg += "field '" + field + "': ";
    throw SceneError(msg + problem);
  }
};

const char* jsonType(const json& v) { return v.type_name(); }

core::Color parseColor(const Context& ctx, const std::string& obj, const std::string& field, const json& v) {
  if (!v.is_string()) ctx.fail(obj, field, std::string("expected a colour like \"#rrggbb\", got ") + jsonType(v));
  std::string s = v.get<std::string>();
  auto hex = [&](std::size_t i) { return static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)); };
  bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
  if (!ok) ctx.fail(obj, field, "expected a colour like \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
  core::Color c{hex(1), hex(3), hex(5), 255};
  if (s.size() == 9) c.a = hex(7);
  return c;
}

void checkKeys(const Context& ctx, const std::string& obj, const std::string& where, const json& v,
               std::initializer_list<const char*> allowed) {
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == a;
    if (!known) ctx.fail(obj, where.empty() ? it.key() : where + "." + it.key(), "unknown field");
  }
}

float number(const Context& ctx, const std::string& obj, const std::string& field, const json& v) {
  if (!v.is_number()) ctx.fail(obj, field, std::string("expected a number, got ") + jsonType(v));
  return v.get<float>();
}

std::unique_ptr<GameObject> buildObject(Context& ctx, const json& node) {
  if (!node.is_object()) ctx.fail("", "objects", std::string("expected an object, got ") + jsonType(node));
  if (!node.contains("name") || !node["name"].is_string() || node["name"].get<std::string>().empty())
    ctx.fail("", "name", "every object needs a non-empty name");
  const std::string name = node["name"].get<std::string>();
  if (ctx.byName.count(name)) ctx.fail(name, "name", "another object has the same name");
  checkKeys(ctx, name, "", node,
            {"name", "active", "rect", "fill", "image", "text", "button", "audio", "components", "children"});

  auto obj = std::make_unique<GameObject>(ctx.engine, name);
  ctx.byName[name] = obj.get();

  if (node.contains("active")) {
    if (!node["active"].is_boolean()) ctx.fail(name, "active", "expected true or false");
    obj->setActiveQuiet(node["active"].get<bool>());
  }
  if (node.contains("rect")) {
    const json& r = node["rect"];
    if (!r.is_array() || r.size() != 4) ctx.fail(name, "rect", "expected [x, y, width, height]");
    obj->rect = {number(ctx, name, "rect", r[0]), number(ctx, name, "rect", r[1]), number(ctx, name, "rect", r[2]),
                 number(ctx, name, "rect", r[3])};
  }
  if (node.contains("fill")) obj->fill = parseColor(ctx, name, "fill", node["fill"]);
  if (node.contains("image")) {
    const json& im = node["image"];
    auto& w = obj->ensureImage();
    json sprite = im;
    if (im.is_object()) {
      checkKeys(ctx, name, "image", im, {"sprite", "color"});
      sprite = im.value("sprite", json(""));
      if (im.contains("color")) w.tint = parseColor(ctx, name, "image.color", im["color"]);
    }
    if (!sprite.is_string()) ctx.fail(name, "image", "expected a sprite name");
    if (auto s = sprite.get<std::string>(); !s.empty()) {
      core::Sprite loaded = core::resources().loadSprite(s);
      if (!loaded) ctx.fail(name, "image", "no sprite named '" + s + "'");
      w.initSprite(loaded);
    }
  }
  if (node.contains("text")) {
    const json& t = node["text"];
    auto& w = obj->ensureText();
    if (t.is_string()) {
      w.initText(t.get<std::string>());
    } else if (t.is_object()) {
      checkKeys(ctx, name, "text", t, {"text", "size", "minSize", "color", "align"});
      if (t.contains("text")) {
        if (!t["text"].is_string()) ctx.fail(name, "text.text", "expected a text");
        w.initText(t["text"].get<std::string>());
      }
      if (t.contains("size")) w.size = number(ctx, name, "text.size", t["size"]);
      if (t.contains("minSize")) {
        w.minSize = number(ctx, name, "text.minSize", t["minSize"]);
        if (!(w.minSize > 0 && w.minSize <= w.size))
          ctx.fail(name, "text.minSize", "expected a size above 0 and not above text.size");
      }
      if (t.contains("color")) w.color = parseColor(ctx, name, "text.color", t["color"]);
      if (t.contains("align")) {
        std::string a = t["align"].is_string() ? t["align"].get<std::string>() : "";
        if (a == "left") w.align = core::Align::left;
        else if (a == "center") w.align = core::Align::center;
        else if (a == "right") w.align = core::Align::right;
        else ctx.fail(name, "text.align", "expected \"left\", \"center\" or \"right\"");
      }
    } else {
      ctx.fail(name, "text", "expected a text or {text, size, color, align}");
    }
  }
  if (node.contains("button")) obj->ensureButton();
  if (node.contains("audio")) {
    const json& a = node["audio"];
    if (!a.is_object()) ctx.fail(name, "audio", "expected {clip, loop, playOnAwake, volume}");
    checkKeys(ctx, name, "audio", a, {"clip", "loop", "playOnAwake", "volume"});
    auto& w = obj->ensureAudio();
    if (a.contains("clip")) {
      if (!a["clip"].is_string()) ctx.fail(name, "audio.clip", "expected a clip name");
      w.clip = core::resources().loadClip(a["clip"].get<std::string>());
      if (!w.clip) ctx.fail(name, "audio.clip", "no clip named '" + a["clip"].get<std::string>() + "'");
    }
    if (a.contains("loop")) {
      if (!a["loop"].is_boolean()) ctx.fail(name, "audio.loop", "expected true or false");
      w.loop = a["loop"].get<bool>();
    }
    if (a.contains("playOnAwake")) {
      if (!a["playOnAwake"].is_boolean()) ctx.fail(name, "audio.playOnAwake", "expected true or false");
      w.playOnAwake = a["playOnAwake"].get<bool>();
    }
    if (a.contains("volume")) w.volume = number(ctx, name, "audio.volume", a["volume"]);
  }
  ctx.pending.push_back({obj.get(), &node});

  if (node.contains("children")) {
    const json& ch = node["children"];
    if (!ch.is_array()) ctx.fail(name, "children", "expected a list of objects");
    for (const json& c : ch) obj->addChild(buildObject(ctx, c));
  }
  return obj;
}

GameObject* lookup(const Context& ctx, const std::string& obj, const std::string& field, const json& v) {
  if (!v.is_string()) ctx.fail(obj, field, std::string("expected an object name, got ") + jsonType(v));
  auto it = ctx.byName.find(v.get<std::string>());
  if (it == ctx.byName.end()) ctx.fail(obj, field, "no object named '" + v.get<std::string>() + "'");
  return it->second;
}

GameObject* lookupWidget(const Context& ctx, const std::string& obj, const std::string& field, const json& v,
                         core::FieldKind kind) {
  GameObject* o = lookup(ctx, obj, field, v);
  bool ok = (kind == core::FieldKind::text && o->text()) || (kind == core::FieldKind::image && o->image()) ||
            (kind == core::FieldKind::button && o->button());
  const char* what = kind == core::FieldKind::text ? "text" : kind == core::FieldKind::image ? "image" : "button";
  if (!ok) ctx.fail(obj, field, "object '" + o->name() + "' has no " + what);
  return o;
}

int soundValue(const std::string& s) {
  static const std::map<std::string, int> names = {{"none", -1},  {"menu", 0}, {"correctAnswer", 1},
                                                   {"wrongAnswer", 2}, {"winner", 3}, {"quiz", 4},
                                                   {"card", 5},   {"hint", 6}, {"coin", 7}};
  auto it = names.find(s);
  return it == names.end() ? -2 : it->second;
}

core::FieldValue convert(const Context& ctx, const std::string& obj, const std::string& field, core::FieldKind kind,
                         const json& v) {
  using K = core::FieldKind;
  auto list = [&](auto&& one) {
    if (!v.is_array()) ctx.fail(obj, field, std::string("expected a list, got ") + jsonType(v));
    using T = decltype(one(v[0]));
    std::vector<T> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(one(v[i]));
    return out;
  };
  auto widgetOne = [&](K single) { return [&, single](const json& e) { return static_cast<core::Object*>(lookupWidget(ctx, obj, field, e, single)); }; };
  auto sprite = [&](const json& e) {
    if (!e.is_string()) ctx.fail(obj, field, std::string("expected a sprite name, got ") + jsonType(e));
    core::Sprite s = core::resources().loadSprite(e.get<std::string>());
    if (!s) ctx.fail(obj, field, "no sprite named '" + e.get<std::string>() + "'");
    return s;
  };
  auto clip = [&](const json& e) {
    if (!e.is_string()) ctx.fail(obj, field, std::string("expected a clip name, got ") + jsonType(e));
    core::Clip c = core::resources().loadClip(e.get<std::string>());
    if (!c) ctx.fail(obj, field, "no clip named '" + e.get<std::string>() + "'");
    return c;
  };
  auto str = [&](const json& e) {
    if (!e.is_string()) ctx.fail(obj, field, std::string("expected a text, got ") + jsonType(e));
    return e.get<std::string>();
  };
  switch (kind) {
    case K::object: return static_cast<core::Object*>(lookup(ctx, obj, field, v));
    case K::text:
    case K::image:
    case K::button: return static_cast<core::Object*>(lookupWidget(ctx, obj, field, v, kind));
    case K::objectList:
      return list([&](const json& e) { return static_cast<core::Object*>(lookup(ctx, obj, field, e)); });
    case K::textList: return list(widgetOne(K::text));
    case K::imageList: return list(widgetOne(K::image));
    case K::buttonList: return list(widgetOne(K::button));
    case K::sprite: return sprite(v);
    case K::spriteList: return list(sprite);
    case K::clip: return clip(v);
    case K::clipList: return list(clip);
    case K::number:
      if (!v.is_number()) ctx.fail(obj, field, std::string("expected a number, got ") + jsonType(v));
      return v.get<double>();
    case K::integer:
      if (!v.is_number_integer()) ctx.fail(obj, field, std::string("expected an integer, got ") + jsonType(v));
      return v.get<long long>();
    case K::boolean:
      if (!v.is_boolean()) ctx.fail(obj, field, std::string("expected true or false, got ") + jsonType(v));
      return v.get<bool>();
    case K::string: return str(v);
    case K::stringList: return list(str);
    case K::sound: {
      long long s = -2;
      if (v.is_string()) s = soundValue(v.get<std::string>());
      else if (v.is_number_integer()) s = v.get<long long>();
      if (s < -1 || s > 7) ctx.fail(obj, field, "expected a sound name (none, menu, correctAnswer, ...) or -1 to 7");
      return s;
    }
  }
  ctx.fail(obj, field, "unsupported field kind");
}

// "gameEngine.actionAnswer(2)" -> class, op, optional argument.
void bindButton(Context& ctx, GameObject& object, const json& node) {
  const std::string& name = object.name();
  if (!node.is_object()) ctx.fail(name, "button", "expected {\"onClick\": \"Class.operation(arg)\"}");
  checkKeys(ctx, name, "button", node, {"onClick", "key"});
  if (node.contains("key")) {
    const json& k = node["key"];
    const std::string key = k.is_string() ? k.get<std::string>() : "";
    const bool single = key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || (key[0] >= 'a' && key[0] <= 'z'));
    if (!single && key != "enter" && key != "escape")
      ctx.fail(name, "button.key", "expected \"enter\", \"escape\", a digit or a lower-case letter");
    object.buttonWidget()->key = key;
  }
  if (!node.contains("onClick")) return;  // a button that does nothing, e.g. a decoration
  if (!node["onClick"].is_string()) ctx.fail(name, "button.onClick", "expected \"Class.operation(arg)\"");
  std::string text = node["onClick"].get<std::string>();
  auto dot = text.find('.');
  auto open = text.find('(');
  if (dot == std::string::npos || open == std::string::npos || open < dot || text.back() != ')')
    ctx.fail(name, "button.onClick", "expected \"Class.operation(arg)\", got \"" + text + "\"");
  Binding b;
  b.className = text.substr(0, dot);
  b.op = text.substr(dot + 1, open - dot - 1);
  std::string arg = text.substr(open + 1, text.size() - open - 2);

  const core::ClassInfo* info = core::components().find(b.className);
  if (!info) ctx.fail(name, "button.onClick", "no component class '" + b.className + "'");
  const core::OpInfo* op = info->op(b.op);
  if (!op) ctx.fail(name, "button.onClick", "class '" + b.className + "' has no operation '" + b.op + "'");
  // The target: the first component of that class in this scene.
  for (auto& p : ctx.pending) {
    for (auto& slot : p.object->components())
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
        b.arg = std::stoll(arg, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (arg.empty() || used != arg.size()) ctx.fail(name, "button.onClick", b.op + " takes an integer argument");
      b.hasArg = true;
      break;
    }
    case core::ArgKind::boolean:
      if (arg != "true" && arg != "false") ctx.fail(name, "button.onClick", b.op + " takes true or false");
      b.arg = arg == "true";
      b.hasArg = true;
      break;
  }
  b.call = op->call;
  object.buttonWidget()->binding = std::move(b);
}

void buildComponents(Context& ctx, GameObject& object, const json& node) {
  if (!node.contains("components")) return;
  const json& list = node["components"];
  if (!list.is_array()) ctx.fail(object.name(), "components", "expected a list of components");
  for (const json& c : list) {
    if (!c.is_object() || !c.contains("class") || !c["class"].is_string())
      ctx.fail(object.name(), "components", "every component needs a \"class\"");
    const std::string cls = c["class"].get<std::string>();
    const core::ClassInfo* info = core::components().find(cls);
    if (!info) ctx.fail(object.name(), "components", "no component class '" + cls + "'");
    core::Component& comp = object.addComponent(info->make(), cls);
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == "class") continue;
      const std::string field = cls + "." + it.key();
      const core::FieldInfo* f = info->field(it.key());
      if (!f) ctx.fail(object.name(), field, "unknown field");
      if (!f->sceneSet) ctx.fail(object.name(), field, "is kept by the code and cannot be set in a scene");
      f->set(comp, convert(ctx, object.name(), field, f->kind, it.value()));
    }
  }
}

}  // namespace

std::vector<std::unique_ptr<GameObject>> buildScene(const std::string& file, Engine& engine) {
  Context ctx{file, engine, {}, {}};
  std::ifstream in(file);
  if (!in) ctx.fail("", "", "cannot open the file");
  json doc;
  try {
    doc = json::parse(in);
  } catch (const json::parse_error& e) {
    ctx.fail("", "", std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    ctx.fail("", "", "expected {\"objects\": [...]}");
  checkKeys(ctx, "", "", doc, {"objects", "name"});
  std::vector<std::unique_ptr<GameObject>> roots;
  for (const json& o : doc["objects"]) roots.push_back(buildObject(ctx, o));
  // Components first (so bindings can find their targets), in tree order.
  for (auto& p : ctx.pending) buildComponents(ctx, *p.object, *p.node);
  for (auto& p : ctx.pending)
    if (p.node->contains("button")) bindButton(ctx, *p.object, (*p.node)["button"]);
  return roots;
}

}  // namespace runtime
