// The tree pass of the scene loader: an object's name, active flag, rect and widgets, and its
// children, one small reader per key.
#include "runtime/object_reader.h"

#include <algorithm>
#include <sstream>

#include "core/platform.h"
#include "runtime/scene_loader.h"

namespace runtime::scene_file {
namespace {

void readActive(Context& ctx, GameObject& o, const json& v) { o.setActiveQuiet(boolean(ctx, o.name(), "active", v)); }

// A number of the file within [lo, hi]; NaN and infinities never are.
float bounded(const Context& ctx, const std::string& obj, const std::string& field, const char* what, const json& v,
              double lo, double hi) {
  if (!v.is_number()) ctx.fail(obj, field, std::string("expected a number for ") + what + ", got " + v.type_name());
  const double d = v.get<double>();
  // Written as a negated range test because every comparison with NaN is false, so NaN lands in
  // the failure branch; both ends of the range are allowed.
  if (!(d >= lo && d <= hi)) {
    std::ostringstream msg;
    msg << what << " " << d << " is out of range (" << lo << " to " << hi << ")";
    ctx.fail(obj, field, msg.str());
  }
  return static_cast<float>(d);
}

// x and y are relative to the parent and may be negative; width and height may be zero but not
// less.
void readRect(Context& ctx, GameObject& o, const json& v) {
  if (!v.is_array() || v.size() != 4) ctx.fail(o.name(), "rect", "expected [x, y, width, height]");
  const double c = kMaxCoordinate;
  o.rect = {bounded(ctx, o.name(), "rect", "x", v[0], -c, c), bounded(ctx, o.name(), "rect", "y", v[1], -c, c),
            bounded(ctx, o.name(), "rect", "width", v[2], 0, c), bounded(ctx, o.name(), "rect", "height", v[3], 0, c)};
}

void readFill(Context& ctx, GameObject& o, const json& v) { o.fill = color(ctx, o.name(), "fill", v); }

// "image": "name" or {"sprite": "name", "color": "#rrggbb", "fit": "stretch"|"cover"}; an empty name is
// an image with no sprite yet. "stretch" (UI art) fills the rect whatever the picture's shape;
// "cover" (a photo) keeps the shape and crops what overhangs the rect around the centre.
void readImage(Context& ctx, GameObject& o, const json& v) {
  auto& w = o.ensureImage();
  // Both forms of the key end up in this one value, so the type check and the lookup below serve
  // either. An object form without "sprite" becomes the empty name.
  json sprite = v;
  if (v.is_object()) {
    checkKeys(ctx, o.name(), "image", v, {"sprite", "color", "fit"});
    sprite = v.value("sprite", json(""));
    if (v.contains("color")) w.tint = color(ctx, o.name(), "image.color", v["color"]);
    if (v.contains("fit")) {
      const json& fit = v["fit"];
      // A value that is not a string equals neither word, so it fails here too.
      if (fit != "stretch" && fit != "cover") ctx.fail(o.name(), "image.fit", "expected \"stretch\" or \"cover\"");
      w.cover = fit == "cover";
    }
  }
  if (!sprite.is_string()) ctx.fail(o.name(), "image", "expected a sprite name");
  if (auto s = sprite.get<std::string>(); !s.empty()) {
    core::Sprite loaded = core::resources().loadSprite(s);
    if (!loaded) ctx.fail(o.name(), "image", "no sprite named '" + s + "'");
    // initSprite rather than setSprite, so loading a scene leaves no sprite change in the trace.
    w.initSprite(loaded);
  }
}

// "text": "words" or {"text": "words", "size": 48, "minSize": 32, "color": "#rrggbb", "align": "left"}.
void readText(Context& ctx, GameObject& o, const json& v) {
  auto& w = o.ensureText();
  // The short form keeps the widget's defaults: size 48, white, centred, no shrinking.
  if (v.is_string()) return w.initText(v.get<std::string>());
  if (!v.is_object()) ctx.fail(o.name(), "text", "expected a text or {text, size, color, align}");
  checkKeys(ctx, o.name(), "text", v, {"text", "size", "minSize", "color", "align"});
  if (v.contains("text")) {
    if (!v["text"].is_string()) ctx.fail(o.name(), "text.text", "expected a text");
    w.initText(v["text"].get<std::string>());
  }
  if (v.contains("size")) w.size = bounded(ctx, o.name(), "text.size", "size", v["size"], kMinTextSize, kMaxTextSize);
  if (v.contains("minSize")) {
    w.minSize = number(ctx, o.name(), "text.minSize", v["minSize"]);
    // "size" has to be read before this, as the limit is the size in force: with no "size" in the
    // file that is 48, so a minSize of 32 passes and 60 fails.
    if (!(w.minSize > 0 && w.minSize <= w.size))
      ctx.fail(o.name(), "text.minSize", "expected a size above 0 and not above text.size");
  }
  if (v.contains("color")) w.color = color(ctx, o.name(), "text.color", v["color"]);
  if (v.contains("align")) {
    // A value of another type becomes the empty string, which matches no alignment and so reaches
    // the failure below.
    const std::string a = v["align"].is_string() ? v["align"].get<std::string>() : "";
    if (a == "left") w.align = core::Align::left;
    else if (a == "center") w.align = core::Align::center;
    else if (a == "right") w.align = core::Align::right;
    else ctx.fail(o.name(), "text.align", "expected \"left\", \"center\" or \"right\"");
  }
}

// The widget now; its binding in the bindings pass.
void readButton(Context&, GameObject& o, const json&) { o.ensureButton(); }

void readAudio(Context& ctx, GameObject& o, const json& v) {
  if (!v.is_object()) ctx.fail(o.name(), "audio", "expected {clip, loop, playOnAwake, volume}");
  checkKeys(ctx, o.name(), "audio", v, {"clip", "loop", "playOnAwake", "volume"});
  auto& w = o.ensureAudio();
  if (v.contains("clip")) {
    if (!v["clip"].is_string()) ctx.fail(o.name(), "audio.clip", "expected a clip name");
    w.clip = core::resources().loadClip(v["clip"].get<std::string>());
    if (!w.clip) ctx.fail(o.name(), "audio.clip", "no clip named '" + v["clip"].get<std::string>() + "'");
  }
  if (v.contains("loop")) w.loop = boolean(ctx, o.name(), "audio.loop", v["loop"]);
  if (v.contains("playOnAwake")) w.playOnAwake = boolean(ctx, o.name(), "audio.playOnAwake", v["playOnAwake"]);
  if (v.contains("volume")) w.volume = number(ctx, o.name(), "audio.volume", v["volume"]);
}

void readChildren(Context& ctx, GameObject& o, const json& v) {
  if (!v.is_array()) ctx.fail(o.name(), "children", "expected a list of objects");
  // Checked before going down a level, which bounds the recursion between readObject and this
  // reader. An empty list at the limit is accepted because it adds no level.
  if (ctx.depth >= kMaxObjectDepth && !v.empty())
    ctx.fail(o.name(), "children", "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
  ++ctx.depth;
  // A child is attached only once its whole subtree has been read. Until then its parent is null,
  // so a tree-pass reader must not rely on parentObject() or on worldRect() being in canvas
  // coordinates.
  for (const json& c : v) o.addChild(readObject(ctx, c));
  --ctx.depth;
}

// Keys are read in the order of this table, not the order in the file, so an object's rect is set
// before its body and its children are read. "button" stands twice: the tree pass makes the
// widget, and the bindings pass fills in what it calls. A new key needs a row here, or
// checkObjectKeys refuses it.
const ObjectKey kKeys[] = {
    {"active", Pass::tree, readActive},
    {"rect", Pass::tree, readRect},
    {"fill", Pass::tree, readFill},
    {"image", Pass::tree, readImage},
    {"text", Pass::tree, readText},
    {"button", Pass::tree, readButton},
    {"audio", Pass::tree, readAudio},
    {"body", Pass::tree, readBody},
    {"children", Pass::tree, readChildren},
    {"components", Pass::components, readComponents},
    {"button", Pass::bindings, readBinding},
};

void checkObjectKeys(const Context& ctx, const std::string& name, const json& node) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    // "name" is accepted separately because readObject takes it itself and it has no row in the
    // table. Keys of later passes count as known already, so a misspelt key fails during the tree
    // pass.
    const bool known = it.key() == "name" || std::any_of(std::begin(kKeys), std::end(kKeys),
                                                         [&](const ObjectKey& k) { return it.key() == k.key; });
    if (!known) ctx.fail(name, it.key(), "unknown field");
  }
}

}  // namespace

std::span<const ObjectKey> objectKeys() { return kKeys; }

// Builds one object and, through readChildren, everything below it. The first two failures carry
// an empty object name because no valid name is known yet.
std::unique_ptr<GameObject> readObject(Context& ctx, const json& node) {
  if (!node.is_object()) ctx.fail("", "objects", std::string("expected an object, got ") + node.type_name());
  if (!node.contains("name") || !node["name"].is_string() || node["name"].get<std::string>().empty())
    ctx.fail("", "name", "every object needs a non-empty name");
  const std::string name = node["name"].get<std::string>();
  checkObjectKeys(ctx, name, node);

  auto obj = std::make_unique<GameObject>(ctx.engine, name);
  // Names may be shared, so each one maps to a list of objects.
  ctx.byName[name].push_back(obj.get());
  // Recorded before the children are read, so parents precede their children: A holding B and C is
  // listed as A, B, C. The entry points into the parsed JSON and at the object, so both must stay
  // in place until the last runPass.
  ctx.objects.push_back({obj.get(), &node});
  for (const ObjectKey& k : kKeys)
    if (k.pass == Pass::tree && node.contains(k.key)) k.read(ctx, *obj, node[k.key]);
  return obj;
}

// Walks the objects that readObject recorded, so the tree pass must be finished first. Each call
// completes one pass for the whole list; with components run before bindings, a button can refer
// to a component of an object that comes later in the file.
void runPass(Context& ctx, Pass pass) {
  for (const Context::Read& r : ctx.objects)
    for (const ObjectKey& k : kKeys)
      if (k.pass == pass && r.node->contains(k.key)) k.read(ctx, *r.object, (*r.node)[k.key]);
}

}  // namespace runtime::scene_file
