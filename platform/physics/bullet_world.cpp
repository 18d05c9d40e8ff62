#include "platform/physics/bullet_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace platform_physics {

namespace {

// A few decorations need a few contact manifolds, not the thousands the defaults pool up front
// (about 4 MB); the pools grow from the heap should a scene ever need more.
btDefaultCollisionConstructionInfo smallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 64;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
  return info;
}

}  // namespace

struct BulletWorld::Bullet {
  btDefaultCollisionConfiguration config{smallPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

struct BulletWorld::Body {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btRigidBody> body;
  core::Object* owner = nullptr;
  bool kinematic = false;
};

namespace {

btVector3 toBt(const core::Vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

BulletWorld::BulletWorld(float gravity) : bt_(std::make_unique<Bullet>()) {
  bt_->world.setGravity(btVector3(0, -gravity, 0));
}

BulletWorld::~BulletWorld() {
  for (auto& [id, b] : bodies_) bt_->world.removeRigidBody(b->body.get());
  bodies_.clear();
}

core::BodyId BulletWorld::addBody(const core::BodyDesc& desc, const core::Vec3& position, core::Object* owner) {
  auto b = std::make_unique<Body>();
  b->owner = owner;
  b->kinematic = desc.kinematic;
  if (desc.shape == core::BodyShape::sphere) {
    b->shape = std::make_unique<btSphereShape>(desc.size.x / 2);
  } else {
    b->shape = std::make_unique<btBoxShape>(btVector3(desc.size.x / 2, desc.size.y / 2, desc.size.z / 2));
  }
  const btScalar mass = desc.kinematic ? 0 : desc.mass;
  btVector3 inertia(0, 0, 0);
  if (mass > 0) b->shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b->shape.get(), inertia);
  info.m_startWorldTransform.setIdentity();
  info.m_startWorldTransform.setOrigin(toBt(position));
  info.m_restitution = desc.restitution;
  info.m_friction = desc.friction;
  b->body = std::make_unique<btRigidBody>(info);
  if (desc.kinematic) {
    // Moved by hand between steps; Bullet derives its speed from the move. Each move wakes it
    // (and through it what it touches); left in place, it falls asleep like any body.
    b->body->setCollisionFlags(b->body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    // The game is drawn on a flat canvas: dynamic bodies stay in their plane and turn only about z.
    b->body->setLinearFactor(btVector3(1, 1, 0));
    b->body->setAngularFactor(btVector3(0, 0, 1));
  }
  const core::BodyId id = nextId_++;
  b->body->setUserIndex(static_cast<int>(id));
  bt_->world.addRigidBody(b->body.get());
  bodies_[id] = std::move(b);
  return id;
}

void BulletWorld::removeBody(core::BodyId id) {
  auto it = bodies_.find(id);
  if (it == bodies_.end()) return;
  btRigidBody* gone = it->second->body.get();
  // What rested on it must fall: Bullet leaves sleeping neighbours asleep in mid-air.
  for (int i = 0; i < bt_->dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* m = bt_->dispatcher.getManifoldByIndexInternal(i);
    if (m->getBody0() == gone) const_cast<btCollisionObject*>(m->getBody1())->activate(true);
    if (m->getBody1() == gone) const_cast<btCollisionObject*>(m->getBody0())->activate(true);
  }
  bt_->world.removeRigidBody(gone);
  bodies_.erase(it);
  std::erase_if(touching_, [id](const Pair& p) { return p.first == id || p.second == id; });
}

core::Vec3 BulletWorld::position(core::BodyId id) const {
  auto it = bodies_.find(id);
  if (it == bodies_.end()) return {};
  const btVector3& o = it->second->body->getWorldTransform().getOrigin();
  return {static_cast<float>(o.x()), static_cast<float>(o.y()), static_cast<float>(o.z())};
}

void BulletWorld::setPosition(core::BodyId id, const core::Vec3& position) {
  auto it = bodies_.find(id);
  if (it == bodies_.end()) return;
  btRigidBody& body = *it->second->body;
  btTransform t = body.getWorldTransform();
  t.setOrigin(toBt(position));
  body.setWorldTransform(t);
  // A dynamic body put somewhere else arrives there, not swept along the way.
  if (!it->second->kinematic) body.setInterpolationWorldTransform(t);
  body.activate(true);
  bt_->world.updateSingleAabb(&body);
}

std::vector<core::ContactBegin> BulletWorld::step(float dt) {
  bt_->world.stepSimulation(dt, 1, dt);

  // A pair touches when its manifold holds a point: Bullet keeps those while the bodies are
  // within its small contact distance, so a body resting on another stays one steady contact.
  std::set<Pair> now;
  const int manifolds = bt_->dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = bt_->dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    auto a = static_cast<core::BodyId>(m->getBody0()->getUserIndex());
    auto b = static_cast<core::BodyId>(m->getBody1()->getUserIndex());
    now.insert(std::minmax(a, b));
  }
  std::vector<core::ContactBegin> begun;
  for (const Pair& p : now) {  // ordered by body ids: the same run gives the same order
    if (touching_.count(p)) continue;
    begun.push_back({bodies_.at(p.first)->owner, bodies_.at(p.second)->owner});
  }
  touching_ = std::move(now);
  return begun;
}

bool BulletWorld::moving() const {
  for (auto& [id, b] : bodies_)
    if (!b->kinematic && b->body->isActive()) return true;
  return false;
}

bool BulletWorld::awake(core::BodyId id) const {
  auto it = bodies_.find(id);
  return it != bodies_.end() && !it->second->kinematic && it->second->body->isActive();
}

}  // namespace platform_physics
