// The "body" key of a scene-file object: its physics shape, size, mass and bounce.
//
//   "body": {"shape": "sphere", "size": 0.8, "mass": 1, "restitution": 0.7}
//   "body": {"shape": "box", "size": [6, 0.4, 1], "kinematic": true}
//
// A sphere's size is its diameter, a box's its width, height and depth, in world units.
#include <sstream>

#include "runtime/object_reader.h"

namespace runtime::scene_file {
namespace {

// Bounds that keep Bullet's numbers sane; a scene beyond them is a typo, not a design.
constexpr double kMaxSize = 1000;
constexpr double kMaxMass = 1e6;
constexpr double kMaxFriction = 10;

// Default stream formatting drops trailing zeros, so a bound reads 1000 in a message and not
// 1000.000000; 1e6 reads 1e+06.
std::string shown(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Returns v as a double once it lies within the bounds. The maximum itself is allowed; the minimum
// only with minIncluded. The readers here rely on ctx.fail not returning: nothing after a failed
// check handles the bad value.
double numberIn(const Context& ctx, const std::string& obj, const std::string& field, const json& v, double min,
                bool minIncluded, double max) {
  if (!v.is_number()) ctx.fail(obj, field, std::string("expected a number, got ") + v.type_name());
  const double d = v.get<double>();
  // The comparisons are negated so that a NaN, for which each of them is false, is refused too.
  // With min 0 excluded and max 1000, 0 fails the middle test and 1000 passes.
  if (!(d >= min) || (!minIncluded && d == min) || !(d <= max))
    ctx.fail(obj, field,
             "expected a number " + std::string(minIncluded ? "from " : "above ") + shown(min) + " to " + shown(max) +
                 ", got " + shown(d));
  return d;
}

}  // namespace

void readBody(Context& ctx, GameObject& o, const json& node) {
  const std::string& name = o.name();
  if (!node.is_object())
    ctx.fail(name, "body", std::string("expected {shape, size, mass, kinematic, restitution, friction}, got ") + node.type_name());
  checkKeys(ctx, name, "body", node, {"shape", "size", "mass", "kinematic", "restitution", "friction"});
  // Optional keys that are absent leave the defaults of BodyDesc in place.
  core::BodyDesc desc;
  if (!node.contains("shape") || !node["shape"].is_string()) ctx.fail(name, "body.shape", "expected \"box\" or \"sphere\"");
  const std::string shape = node["shape"].get<std::string>();
  if (shape == "box") desc.shape = core::BodyShape::box;
  else if (shape == "sphere") desc.shape = core::BodyShape::sphere;
  else ctx.fail(name, "body.shape", "expected \"box\" or \"sphere\", got \"" + shape + "\"");

  if (!node.contains("size")) ctx.fail(name, "body.size", "every body needs a size");
  const json& size = node["size"];
  if (desc.shape == core::BodyShape::sphere) {
    if (!size.is_number()) ctx.fail(name, "body.size", "a sphere's size is its diameter, a number");
    // The diameter fills all three extents: 0.8 gives {0.8, 0.8, 0.8}.
    const auto d = static_cast<float>(numberIn(ctx, name, "body.size", size, 0, false, kMaxSize));
    desc.size = {d, d, d};
  } else {
    // The length is settled first, so the loop below can index three entries; numberIn then checks
    // that each is a number above 0.
    if (!size.is_array() || size.size() != 3) ctx.fail(name, "body.size", "a box's size is [width, height, depth]");
    float v[3];
    for (int i = 0; i < 3; ++i) v[i] = static_cast<float>(numberIn(ctx, name, "body.size", size[i], 0, false, kMaxSize));
    desc.size = {v[0], v[1], v[2]};
  }
  // Read before the mass, whose check depends on it, whatever the order of the keys in the file.
  if (node.contains("kinematic")) desc.kinematic = boolean(ctx, name, "body.kinematic", node["kinematic"]);
  if (node.contains("mass")) {
    if (desc.kinematic) ctx.fail(name, "body.mass", "a kinematic body has no mass: it moves only where it is put");
    desc.mass = static_cast<float>(numberIn(ctx, name, "body.mass", node["mass"], 0, false, kMaxMass));
  }
  if (node.contains("restitution"))
    desc.restitution = static_cast<float>(numberIn(ctx, name, "body.restitution", node["restitution"], 0, true, 1));
  if (node.contains("friction"))
    desc.friction = static_cast<float>(numberIn(ctx, name, "body.friction", node["friction"], 0, true, kMaxFriction));
  // Only the description is stored. The engine's syncBodies makes the physics body from it while
  // the object is shown, and removes it when the object is hidden.
  o.bodyDesc = desc;
}

}  // namespace runtime::scene_file
