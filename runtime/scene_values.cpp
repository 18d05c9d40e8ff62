// Typed reads of scene-file values: numbers, colours, object references and component fields.
#include <string_view>

#include "core/platform.h"
#include "core/types.h"
#include "runtime/scene_context.h"
#include "runtime/scene_loader.h"

namespace runtime::scene_file {

// Turns one JSON value at a time into a typed value, or stops the load: a reader checks the JSON
// type first and reports a mismatch through fail, which throws SceneError. Since fail never
// returns, the code after a check can use the value without testing it again. fieldValue chooses
// the reader by field kind and builds lists out of the same one-value readers. Object and widget
// references go through lookup, which sees only names already in ctx.byName, so they can be
// resolved only once the tree has been read.
void Context::fail(const std::string& object, const std::string& field, const std::string& problem) const {
  std::string msg = "scene " + file + ": ";
  if (!object.empty()) msg += "object '" + object + "', ";
  if (!field.empty()) msg += "field '" + field + "': ";
  throw SceneError(msg + problem);
}

namespace {

std::string got(const json& v) { return std::string(", got ") + v.type_name(); }

// The name is resolved first, so a missing or shared name is reported as such before the widget is
// tested. Returns the object that carries the widget, not the widget. `kind` must be text, image
// or button: another kind leaves `ok` false.
GameObject* lookupWidget(const Context& ctx, const std::string& obj, const std::string& field, const json& v,
                         core::FieldKind kind) {
  GameObject* o = lookup(ctx, obj, field, v);
  bool ok = (kind == core::FieldKind::text && o->text()) || (kind == core::FieldKind::image && o->image()) ||
            (kind == core::FieldKind::button && o->button());
  const char* what = kind == core::FieldKind::text ? "text" : kind == core::FieldKind::image ? "image" : "button";
  if (!ok) ctx.fail(obj, field, "object '" + o->name() + "' has no " + what);
  return o;
}

std::string soundNames() {
  std::string out;
  for (const SoundName& s : kSoundNames) out += (out.empty() ? "" : ", ") + std::string(s.name);
  return out;
}

// A string is looked up by name and an integer by value. Another type, including a fraction such
// as 2.0, leaves `s` empty, as an unknown name does, and all of them end in the one message below.
long long soundOf(const Context& ctx, const std::string& obj, const std::string& field, const json& v) {
  std::optional<Sound> s;
  if (v.is_string()) s = soundFromName(v.get<std::string>());
  else if (v.is_number_integer()) s = soundFromValue(v.get<long long>());
  // The range in the message comes from the first and last entries of kSoundNames, so it is right
  // only while that table is ordered by value.
  if (!s)
    ctx.fail(obj, field,
             "expected a sound name (" + soundNames() + ") or its number " +
                 std::to_string(static_cast<int>(kSoundNames.front().value)) + " to " +
                 std::to_string(static_cast<int>(kSoundNames.back().value)));
  return static_cast<long long>(*s);
}

}  // namespace

// Takes integers and fractions alike and narrows them to float, so 16777217 arrives as 16777216.
// There is no range check here; limits are the caller's concern.
float number(const Context& ctx, const std::string& obj, const std::string& field, const json& v) {
  if (!v.is_number()) ctx.fail(obj, field, "expected a number" + got(v));
  return v.get<float>();
}

bool boolean(const Context& ctx, const std::string& obj, const std::string& field, const json& v) {
  if (!v.is_boolean()) ctx.fail(obj, field, "expected true or false");
  return v.get<bool>();
}

core::Color color(const Context& ctx, const std::string& obj, const std::string& field, const json& v) {
  if (!v.is_string()) ctx.fail(obj, field, "expected a colour like \"#rrggbb\"" + got(v));
  std::string s = v.get<std::string>();
  // Call only once `ok` holds: on a pair that is not hex, stoi would throw its own exception
  // instead of a SceneError.
  auto hex = [&](std::size_t i) { return static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)); };
  // The digit search starts at 1 to pass over the '#'. "#ff8000" has 7 characters and gives 255,
  // 128, 0 with alpha 255; "#ff800080" has 9 and takes alpha 128 from position 7.
  bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
  if (!ok) ctx.fail(obj, field, "expected a colour like \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
  core::Color c{hex(1), hex(3), hex(5), 255};
  if (s.size() == 9) c.a = hex(7);
  return c;
}

void checkKeys(const Context& ctx, const std::string& obj, const std::string& where, const json& v,
               std::initializer_list<const char*> allowed) {
  // `v` must be an object, since it.key() throws on list elements; an empty object passes. With
  // `where` "rect", an unknown key "w" is reported as "rect.w".
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == a;
    if (!known) ctx.fail(obj, where.empty() ? it.key() : where + "." + it.key(), "unknown field");
  }
}

GameObject* lookup(const Context& ctx, const std::string& obj, const std::string& field, const json& v) {
  if (!v.is_string()) ctx.fail(obj, field, "expected an object name" + got(v));
  const std::string name = v.get<std::string>();
  auto it = ctx.byName.find(name);
  if (it == ctx.byName.end()) ctx.fail(obj, field, "no object named '" + name + "'");
  if (it->second.size() > 1)
    ctx.fail(obj, field,
             std::to_string(it->second.size()) + " objects are named '" + name + "', so the reference could mean any of them");
  // Exactly one object is left here, provided byName never holds an empty list for a name.
  return it->second.front();
}

core::FieldValue fieldValue(const Context& ctx, const std::string& obj, const std::string& field, core::FieldKind kind,
                            const json& v) {
  using K = core::FieldKind;
  // Applies a one-value reader to each element in file order; the first bad element ends the load,
  // and the message names the field but not the index.
  auto list = [&](auto&& one) {
    if (!v.is_array()) ctx.fail(obj, field, "expected a list" + got(v));
    using T = decltype(one(v[0]));
    // T comes from decltype, which does not evaluate one(v[0]), so an empty list is never indexed
    // and yields an empty vector.
    std::vector<T> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(one(v[i]));
    return out;
  };
  // The cast makes list(object) a vector of core::Object* instead of GameObject*, the same element
  // type that the widget lists have.
  auto object = [&](const json& e) { return static_cast<core::Object*>(lookup(ctx, obj, field, e)); };
  auto widget = [&](K single) {
    // `single` is copied because the returned lambda outlives this call's parameter; the other
    // captures refer to fieldValue's own arguments, which are still alive when it runs.
    return [&, single](const json& e) { return static_cast<core::Object*>(lookupWidget(ctx, obj, field, e, single)); };
  };
  auto sprite = [&](const json& e) {
    if (!e.is_string()) ctx.fail(obj, field, "expected a sprite name" + got(e));
    core::Sprite s = core::resources().loadSprite(e.get<std::string>());
    if (!s) ctx.fail(obj, field, "no sprite named '" + e.get<std::string>() + "'");
    return s;
  };
  auto clip = [&](const json& e) {
    if (!e.is_string()) ctx.fail(obj, field, "expected a clip name" + got(e));
    core::Clip c = core::resources().loadClip(e.get<std::string>());
    if (!c) ctx.fail(obj, field, "no clip named '" + e.get<std::string>() + "'");
    return c;
  };
  auto str = [&](const json& e) {
    if (!e.is_string()) ctx.fail(obj, field, "expected a text" + got(e));
    return e.get<std::string>();
  };
  switch (kind) {
    case K::object: return object(v);
    case K::text:
    case K::image:
    case K::button: return widget(kind)(v);
    case K::objectList: return list(object);
    case K::textList: return list(widget(K::text));
    case K::imageList: return list(widget(K::image));
    case K::buttonList: return list(widget(K::button));
    case K::sprite: return sprite(v);
    case K::spriteList: return list(sprite);
    case K::clip: return clip(v);
    case K::clipList: return list(clip);
    case K::number:
      if (!v.is_number()) ctx.fail(obj, field, "expected a number" + got(v));
      return v.get<double>();
    case K::integer:
      // The parser stores 3.0 as a floating-point number, so it is refused here although it is
      // whole.
      if (!v.is_number_integer()) ctx.fail(obj, field, "expected an integer" + got(v));
      return v.get<long long>();
    case K::boolean:
      if (!v.is_boolean()) ctx.fail(obj, field, "expected true or false" + got(v));
      return v.get<bool>();
    case K::string: return str(v);
    case K::stringList: return list(str);
    case K::sound: return soundOf(ctx, obj, field, v);
  }
  // Reached only by a kind without a case above. No return is needed after it, as fail always
  // throws.
  ctx.fail(obj, field, "unsupported field kind");
}

}  // namespace runtime::scene_file
