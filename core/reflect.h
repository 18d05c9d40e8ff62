/*
 * Turns typed member pointers into a table that can be used by name, without knowing the class.
 * ClassBuilder wraps each member in closures that take a plain Component, FieldTraits supplies the
 * kind, the assignment and the text for each member type, and the finished ClassInfo is kept in
 * ComponentRegistry under its class name. The closures cast the Component to the described class
 * without a check, so a ClassInfo may be applied only to components of its own class.
 */
#pragma once
// What a component class shows to scene files and to the headless driver: its name, how to make
// one, the fields a scene may set (references, sprites, clips, numbers), the state fields that
// may be read, and the operations a button may be bound to. One small table per class:
//
//   core::ClassInfo gameEngine::describe() {
//     return core::describe<gameEngine>("gameEngine")
//         .field("panelGameOver", &gameEngine::panelGameOver)
//         .state("rank", &gameEngine::rank)
//         .op("actionAnswer", &gameEngine::actionAnswer);
//   }
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/component.h"
#include "core/types.h"

namespace core {

// A new kind also needs its name in fieldKindName and a FieldTraits that yields it. The single
// widgets and widget lists have no traits; their kinds come from widgetKind and widgetListKind.
enum class FieldKind {
  object, text, image, button,
  objectList, textList, imageList, buttonList,
  sprite, spriteList, clip, clipList,
  number, integer, boolean, string, stringList, sound,
};
const char* fieldKindName(FieldKind kind);

// A field value as the scene loader resolved it. Widget references arrive as their objects.
using FieldValue = std::variant<std::monostate, Object*, std::vector<Object*>, Sprite, std::vector<Sprite>, Clip,
                                std::vector<Clip>, double, long long, bool, std::string, std::vector<std::string>>;

// `set` is empty when sceneSet is false, and calling an empty std::function throws
// std::bad_function_call, so test sceneSet first. `get` works for both sorts.
struct FieldInfo {
  std::string name;
  FieldKind kind;
  bool sceneSet;  // false: state, readable only
  std::function<void(Component&, const FieldValue&)> set;
  std::function<std::string(Component&)> get;
};

enum class ArgKind { none, integer, boolean };

// `call` takes a number whatever the operation wants; `arg` tells how it is used. With none it is
// ignored, with boolean any value but 0 means true.
struct OpInfo {
  std::string name;
  ArgKind arg;
  std::function<void(Component&, long long)> call;
};

struct ClassInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;

  // Finds scene fields and state alike; when a name was added twice, the first wins. The pointer
  // leads into the vector, so adding fields may invalidate it.
  const FieldInfo* field(const std::string& n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const OpInfo* op(const std::string& n) const {
    for (auto& o : ops)
      if (o.name == n) return &o;
    return nullptr;
  }
};

class ComponentRegistry {
 public:
  // A second class of the same name replaces the first. The key is read intact although `info` is
  // moved from: std::move is only a cast, and the assignment happens after the lookup.
  void add(ClassInfo info) { classes_[info.name] = std::move(info); }
  // The pointer stays valid while other classes are added, since a std::map does not move its
  // entries.
  const ClassInfo* find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, ClassInfo> classes_;
};

ComponentRegistry& components();

namespace detail {

// Left undefined for other types, so describing a member of an unsupported type fails to compile.
template <class T>
struct FieldTraits;  // kind, assignment from a FieldValue, text for the driver

inline std::string objectName(const Object* o) { return o ? o->name() : std::string("none"); }
inline std::string widgetName(Widget* w) { return w ? w->owner().name() : std::string("none"); }

// Gives nullptr both for no object and for an object without that widget; the result does not tell
// which.
template <class W>
W* widgetOf(Object* o) {
  if (!o) return nullptr;
  if constexpr (std::is_same_v<W, Text>) return o->text();
  if constexpr (std::is_same_v<W, Image>) return o->image();
  if constexpr (std::is_same_v<W, Button>) return o->button();
}

template <class W>
inline constexpr FieldKind widgetKind = std::is_same_v<W, Text>    ? FieldKind::text
                                        : std::is_same_v<W, Image> ? FieldKind::image
                                                                   : FieldKind::button;
template <class W>
inline constexpr FieldKind widgetListKind = std::is_same_v<W, Text>    ? FieldKind::textList
                                            : std::is_same_v<W, Image> ? FieldKind::imageList
                                                                       : FieldKind::buttonList;

// `show` must return a std::string, as the separator is a bare literal. Items a and b give
// "[a,b]", no items give "[]"; commas inside an item are not escaped.
template <class T>
std::string joined(const std::vector<T>& items, auto&& show) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + show(items[i]);
  return out + "]";
}

template <>
struct FieldTraits<Object*> {
  static constexpr FieldKind kind = FieldKind::object;
  // std::get converts nothing: a value holding another alternative, the empty one included, throws
  // std::bad_variant_access. The same holds for every assign below, so the loader must build
  // exactly the type that the kind calls for.
  static void assign(Object*& m, const FieldValue& v) { m = std::get<Object*>(v); }
  static std::string show(Object* m) { return objectName(m); }
};
template <>
struct FieldTraits<std::vector<Object*>> {
  static constexpr FieldKind kind = FieldKind::objectList;
  // Replaces the whole list; null entries are kept and show as "none".
  static void assign(std::vector<Object*>& m, const FieldValue& v) { m = std::get<std::vector<Object*>>(v); }
  static std::string show(const std::vector<Object*>& m) { return joined(m, objectName); }
};

template <>
struct FieldTraits<Sprite> {
  static constexpr FieldKind kind = FieldKind::sprite;
  static void assign(Sprite& m, const FieldValue& v) { m = std::get<Sprite>(v); }
  static std::string show(const Sprite& m) { return m.name; }
};
template <>
struct FieldTraits<std::vector<Sprite>> {
  static constexpr FieldKind kind = FieldKind::spriteList;
  static void assign(std::vector<Sprite>& m, const FieldValue& v) { m = std::get<std::vector<Sprite>>(v); }
  static std::string show(const std::vector<Sprite>& m) {
    return joined(m, [](const Sprite& s) { return s.name; });
  }
};
template <>
struct FieldTraits<Clip> {
  static constexpr FieldKind kind = FieldKind::clip;
  static void assign(Clip& m, const FieldValue& v) { m = std::get<Clip>(v); }
  static std::string show(const Clip& m) { return m.name; }
};
template <>
struct FieldTraits<std::vector<Clip>> {
  static constexpr FieldKind kind = FieldKind::clipList;
  static void assign(std::vector<Clip>& m, const FieldValue& v) { m = std::get<std::vector<Clip>>(v); }
  static std::string show(const std::vector<Clip>& m) {
    return joined(m, [](const Clip& c) { return c.name; });
  }
};
template <>
struct FieldTraits<float> {
  static constexpr FieldKind kind = FieldKind::number;
  // Numbers travel as double, so a whole number such as 3 must arrive as 3.0; a long long would
  // throw.
  static void assign(float& m, const FieldValue& v) { m = static_cast<float>(std::get<double>(v)); }
  static std::string show(float m) {
    std::ostringstream s;
    // The stream's default precision keeps six significant digits: 1234567 shows as 1.23457e+06.
    s << m;
    return s.str();
  }
};
template <>
struct FieldTraits<int> {
  static constexpr FieldKind kind = FieldKind::integer;
  // Integers travel as long long and are narrowed here with no range check.
  static void assign(int& m, const FieldValue& v) { m = static_cast<int>(std::get<long long>(v)); }
  static std::string show(int m) { return std::to_string(m); }
};
template <>
struct FieldTraits<bool> {
  static constexpr FieldKind kind = FieldKind::boolean;
  static void assign(bool& m, const FieldValue& v) { m = std::get<bool>(v); }
  static std::string show(bool m) { return m ? "true" : "false"; }
};
template <>
struct FieldTraits<std::string> {
  static constexpr FieldKind kind = FieldKind::string;
  static void assign(std::string& m, const FieldValue& v) { m = std::get<std::string>(v); }
  static std::string show(const std::string& m) { return m; }
};
template <>
struct FieldTraits<std::vector<std::string>> {
  static constexpr FieldKind kind = FieldKind::stringList;
  static void assign(std::vector<std::string>& m, const FieldValue& v) { m = std::get<std::vector<std::string>>(v); }
  static std::string show(const std::vector<std::string>& m) {
    return joined(m, [](const std::string& s) { return s; });
  }
};
template <>
struct FieldTraits<Sound> {
  static constexpr FieldKind kind = FieldKind::sound;
  // A sound must arrive as its number; a sound name has to be turned into one before the value
  // gets here.
  static void assign(Sound& m, const FieldValue& v) { m = static_cast<Sound>(std::get<long long>(v)); }
  static std::string show(Sound m) { return std::to_string(static_cast<int>(m)); }
};

}  // namespace detail

template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(std::string name) {
    info_.name = std::move(name);
    // Needs C to be default-constructible and derived from Component. Fields then hold their
    // in-class defaults until they are set.
    info_.make = [] { return std::make_unique<C>(); };
  }

  // A field the scene sets.
  template <class T>
  ClassBuilder& field(const char* name, T C::*member) {
    using Traits = detail::FieldTraits<T>;
    // The closures capture the member pointer and no object, so one table serves every instance of
    // C.
    info_.fields.push_back({name, Traits::kind, true,
                            [member](Component& c, const FieldValue& v) { Traits::assign(static_cast<C&>(c).*member, v); },
                            [member](Component& c) { return Traits::show(static_cast<C&>(c).*member); }});
    return *this;
  }
  // A widget reference (text label, image, button), resolved from an object name.
  template <class W>
  ClassBuilder& widget(const char* name, W* C::*member) {
    // The value is an object, and the member receives that object's widget. Objects without such a
    // widget leave the member null rather than raising an error, so it can be null after a
    // successful set.
    info_.fields.push_back({name, detail::widgetKind<W>, true,
                            [member](Component& c, const FieldValue& v) {
                              static_cast<C&>(c).*member = detail::widgetOf<W>(std::get<Object*>(v));
                            },
                            [member](Component& c) { return detail::widgetName(static_cast<C&>(c).*member); }});
    return *this;
  }
  template <class W>
  ClassBuilder& widgets(const char* name, std::vector<W*> C::*member) {
    info_.fields.push_back({name, detail::widgetListKind<W>, true,
                            [member](Component& c, const FieldValue& v) {
                              auto& out = static_cast<C&>(c).*member;
                              // Setting again replaces the list instead of adding to it.
                              out.clear();
                              // Objects without the widget still take a place as nullptr, so
                              // positions match the scene's list: if the second of three has none,
                              // the list shows as "[a,none,c]". Code that walks the list must
                              // expect nulls.
                              for (Object* o : std::get<std::vector<Object*>>(v)) out.push_back(detail::widgetOf<W>(o));
                            },
                            [member](Component& c) {
                              return detail::joined(static_cast<C&>(c).*member, [](W* w) { return detail::widgetName(w); });
                            }});
    return *this;
  }
  // State the code keeps; the driver may read it, a scene may not set it.
  template <class T>
  ClassBuilder& state(const char* name, T C::*member) {
    using Traits = detail::FieldTraits<T>;
    // Uses the same traits as field, but only for the kind and the text; the setter stays null.
    info_.fields.push_back(
        {name, Traits::kind, false, nullptr, [member](Component& c) { return Traits::show(static_cast<C&>(c).*member); }});
    return *this;
  }
  // The three overloads pick the ArgKind from the method's signature, so the table cannot disagree
  // with the method.
  ClassBuilder& op(const char* name, void (C::*fn)()) {
    info_.ops.push_back({name, ArgKind::none, [fn](Component& c, long long) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  ClassBuilder& op(const char* name, void (C::*fn)(int)) {
    // The argument is narrowed to int, so it should lie within int's range.
    info_.ops.push_back(
        {name, ArgKind::integer, [fn](Component& c, long long a) { (static_cast<C&>(c).*fn)(static_cast<int>(a)); }});
    return *this;
  }
  ClassBuilder& op(const char* name, void (C::*fn)(bool)) {
    info_.ops.push_back({name, ArgKind::boolean, [fn](Component& c, long long a) { (static_cast<C&>(c).*fn)(a != 0); }});
    return *this;
  }
  // Lets a chain of calls be returned directly as a ClassInfo. It moves the table out, so a
  // builder can be converted only once to any use.
  operator ClassInfo() { return std::move(info_); }

 private:
  ClassInfo info_;
};

// Starts the chain with a temporary builder, and each call returns a reference to it. Convert to
// ClassInfo within the same expression, as a return statement does; a reference kept for later
// would dangle.
template <class C>
ClassBuilder<C> describe(std::string name) {
  return ClassBuilder<C>(std::move(name));
}

}  // namespace core
