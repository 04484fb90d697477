// The single-instance base: registration, the duplicate's error line, deregistration.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"
#include "game/base/Singleton.h"
#include "game/ui/UIBootingController.h"

namespace {

// Empty on purpose: the base, instantiated with this type, supplies the slot and the registration.
class Registry final : public mallowby::Singleton<Registry> {};

// An interface that a world hands out by type. Its destructor is protected and not virtual, so
// nobody can delete the component through this pointer.
class Greeting {
 public:
  virtual int Greet() const = 0;

 protected:
  ~Greeting() = default;
};
// Naming the interface after the class itself is what makes the base provide it to the world; the
// class adds only the override.
class Greeter final : public mallowby::Singleton<Greeter, Greeting> {
 public:
  int Greet() const override { return 1; }
};

// Runs one frame, so that a requested destruction or load has been carried out before the test
// looks at the result.
void Flush(mb::World& world) { world.Step(1.0f / 60); }

TEST(Singleton, TheFirstToWakeStaysRegisteredAndDestroyingItEmptiesTheSlot) {
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  mb::World world;
  EXPECT_EQ(Registry::Instance(), nullptr);
  EXPECT_FALSE(Registry::IsInitialized());
  auto* first = world.CreateGameObject("A")->AddComponent<Registry>();
  mb::GameObject* secondObject = world.CreateGameObject("B");
  auto* second = secondObject->AddComponent<Registry>();
  EXPECT_EQ(Registry::Instance(), first);
  EXPECT_EQ(log.CountContaining("[Singleton] Trying to instantiate a second instance of a singleton class."), 1u);
  EXPECT_FALSE(second->IsDestroying()) << "the duplicate lives on";

  // The duplicate goes first, while the registered instance still lives: deregistration must check
  // that the slot holds the object being destroyed, or this would empty it.
  world.Destroy(secondObject);
  Flush(world);
  EXPECT_EQ(Registry::Instance(), first);
  world.Destroy(&first->GetGameObject());
  Flush(world);
  EXPECT_EQ(Registry::Instance(), nullptr);

  auto* next = world.CreateGameObject("C")->AddComponent<Registry>();
  EXPECT_EQ(Registry::Instance(), next) << "a new object registers once the slot is empty";
}

TEST(Singleton, TheRegisteredInstanceProvidesItsInterfacesToItsWorldUntilItIsDestroyed) {
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  mb::World world;
  EXPECT_EQ(world.Get<Greeting>(), nullptr);
  auto* first = world.CreateGameObject("A")->AddComponent<Greeter>();
  // The cast matters: the interface is a base of the component and may lie at another address
  // within it, so the pointers are compared as the interface type.
  EXPECT_EQ(world.Get<Greeting>(), static_cast<Greeting*>(first));
  mb::GameObject* duplicate = world.CreateGameObject("B");
  duplicate->AddComponent<Greeter>();
  world.Destroy(duplicate);
  Flush(world);
  EXPECT_EQ(world.Get<Greeting>(), static_cast<Greeting*>(first)) << "the duplicate neither took nor emptied the slot";
  world.Destroy(&first->GetGameObject());
  Flush(world);
  EXPECT_EQ(world.Get<Greeting>(), nullptr);
}

// The slot is reached statically and so could outlive the world. Nothing is destroyed explicitly
// here; the end of the scope alone has to empty it, or the next test would find a dangling
// instance.
TEST(Singleton, AFreshWorldStartsWithAnEmptySlot) {
  {
    mb::World world;
    world.CreateGameObject("A")->AddComponent<Registry>();
    ASSERT_TRUE(Registry::IsInitialized());
  }
  EXPECT_FALSE(Registry::IsInitialized());
}

// A bare world knows no scene of that name, so the load fails. One error line is expected, and the
// boot object must survive the failure.
TEST(Boot, AnUnknownManagerSceneLogsTheBootErrorAndStays) {
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  mb::World world;
  auto* boot = world.CreateGameObject("Boot")->AddComponent<mallowby::UIBootingController>();
  boot->StartLoad();
  Flush(world);
  EXPECT_EQ(log.CountContaining("[Boot] Unable to load [Manager]"), 1u);
  EXPECT_FALSE(boot->IsDestroying());
}

}  // namespace
