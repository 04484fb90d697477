// Observable values and event streams: what they publish, in which order, and what a subscriber may
// do while a publication runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/reactive/Reactive.h"

namespace {

TEST(Observable, PublishesTheCurrentValueAtOnceThenOnlyChanges) {
  mb::Observable<float> size(1.0f);
  std::vector<float> seen;
  size.Subscribe([&](const float& v) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<float>{1.0f}));
  size = 1.0f;  // equal: nothing
  size = 2.5f;
  size.SetValue(2.5f);
  size = 0.5f;
  EXPECT_EQ(seen, (std::vector<float>{1.0f, 2.5f, 0.5f}));
  EXPECT_EQ(size.Value(), 0.5f);
  size.ForceNotify();
  EXPECT_EQ(seen.size(), 4u);
}

TEST(Subject, PublishesEveryPushInSubscriptionOrder) {
  mb::Subject<int> s;
  std::string order;
  s.Subscribe([&](const int& v) { order += "a" + std::to_string(v); });
  s.Subscribe([&] { order += "b"; });
  s.OnNext(1);
  s.OnNext(1);
  EXPECT_EQ(order, "a1ba1b");
  mb::Subject<> unit;
  int n = 0;
  unit.Subscribe([&] { ++n; });
  unit.OnNext();
  EXPECT_EQ(n, 1);
}

TEST(Streams, WhereFiltersAndSkipDropsTheFirstValues) {
  mb::Subject<int> s;
  std::vector<int> even, later;
  s.Where([](const int& v) { return v % 2 == 0; }).Subscribe([&](const int& v) { even.push_back(v); });
  mb::Observable<int> o(10);
  o.AsStream().Skip(1).Subscribe([&](const int& v) { later.push_back(v); });
  for (int i = 1; i <= 5; ++i) s.OnNext(i);
  o = 11;
  EXPECT_EQ(even, (std::vector<int>{2, 4}));
  EXPECT_EQ(later, (std::vector<int>{11}));  // the current value on subscribe was skipped
  std::vector<int> big;
  o.Where([](const int& v) { return v > 11; }).Subscribe([&](const int& v) { big.push_back(v); });
  o = 5;
  o = 12;
  EXPECT_EQ(big, (std::vector<int>{12}));
}

TEST(Streams, DisposeEndsASubscriptionAndReleasesItsCaptures) {
  mb::Subject<int> s;
  auto token = std::make_shared<int>(0);
  mb::Subscription sub = s.Subscribe([token](const int&) { ++*token; });
  s.OnNext(1);
  sub.Dispose();
  sub.Dispose();  // twice is harmless
  s.OnNext(2);
  EXPECT_EQ(*token, 1);
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(s.SubscriberCount(), 0u);
  // A stream view of a subject that is gone subscribes to nothing.
  mb::Stream<int> orphan;
  {
    mb::Subject<int> gone;
    orphan = gone.AsStream();
  }
  orphan.Subscribe([](const int&) {}).Dispose();
}

TEST(Streams, SubscribersMayChangeTheListWhilePublishing) {
  mb::Subject<int> s;
  std::string order;
  mb::Subscription self, victim;
  auto keep = std::make_shared<std::string>("kept");
  self = s.Subscribe([&, keep](const int&) {
    self.Dispose();  // unsubscribes itself ...
    order += *keep;  // ... and still uses its captures afterwards
  });
  s.Subscribe([&](const int& v) {
    order += " second";
    victim.Dispose();  // unsubscribes one later in the list: it misses this publication
    if (v == 1) s.Subscribe([&](const int&) { order += " added"; });  // gets only later ones
  });
  victim = s.Subscribe([&](const int&) { order += " victim"; });
  s.OnNext(1);
  EXPECT_EQ(order, "kept second");
  order.clear();
  s.OnNext(2);
  EXPECT_EQ(order, " second added");
  EXPECT_EQ(keep.use_count(), 1);  // released once the publication ended
}

TEST(Streams, APublicationMayPublishAgain) {
  mb::Observable<int> o(0);
  std::vector<std::string> seen;
  o.Subscribe([&](const int& v) {
    seen.push_back("a" + std::to_string(v));
    if (v == 1) o = 2;
  });
  o.Subscribe([&](const int& v) { seen.push_back("b" + std::to_string(v)); });
  o = 1;
  EXPECT_EQ(o.Value(), 2);
  // Each subscriber sees the value it was called for; the nested publication runs inside the outer.
  EXPECT_EQ(seen, (std::vector<std::string>{"a0", "b0", "a1", "a2", "b2", "b1"}));
}

TEST(Streams, AnObservableSubscriberMayDisposeItselfAndKeepUsingItsCaptures) {
  mb::Observable<int> o(3);
  mb::Subscription sub;
  std::vector<int> seen;
  auto keep = std::make_shared<std::vector<int>>(1, 7);
  sub = o.Subscribe([&, keep](const int& v) {
    if (v == 4) sub.Dispose();
    seen.push_back(v + keep->front());
  });
  o = 4;
  o = 5;
  EXPECT_EQ(seen, (std::vector<int>{10, 11}));
  EXPECT_EQ(o.SubscriberCount(), 0u);
  EXPECT_EQ(keep.use_count(), 1);
}

TEST(Streams, SubscriptionsAddedToAnObjectEndWhenItIsDestroyed) {
  mb::World world;
  mb::GameObject* g = world.CreateGameObject("Listener");
  mb::Subject<int> s;
  int n = 0;
  s.Subscribe([&](const int&) { ++n; }).AddTo(*g);
  mb::DisposeBag bag;
  s.Subscribe([&](const int&) { n += 100; }).AddTo(bag);
  s.OnNext(1);
  world.Destroy(g);
  s.OnNext(2);  // still there until the end of the frame
  world.Step(1.0f / 60);
  s.OnNext(3);
  EXPECT_EQ(n, 302);
  bag.Dispose();
  s.OnNext(4);
  EXPECT_EQ(n, 302);
}

TEST(Streams, AStreamMayOutliveItsSubjectAndASubscriberMayDropTheSubject) {
  auto subject = std::make_unique<mb::Subject<int>>();
  mb::Subscription sub = subject->Subscribe([&](const int&) { subject.reset(); });
  subject->OnNext(1);  // the subject dies inside its own publication
  EXPECT_EQ(subject, nullptr);
  sub.Dispose();
}

}  // namespace
