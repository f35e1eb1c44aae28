// Locks that other threads keep: the window waits a bounded time, then shows what it could read.
#include <future>
#include <thread>

#include "config/debug_fixture.h"
#include "config/debug_model.h"
#include "core/locks.h"
#include "script/registers.h"

namespace nivar::config::testing {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// Holds the variable lock on a thread of its own until destroyed.
class VariableLockHolder {
 public:
  // The constructor waits on ready, which the worker sets only after its LockGuard holds the
  // variable lock, so the test body that follows runs with the lock already taken.
  VariableLockHolder() {
    std::promise<void> taken;
    std::future<void> ready = taken.get_future();
    // The taken promise is moved into the lambda so only the worker can set it; release_ is
    // reached through this, which stays valid because the destructor joins the thread before the
    // object goes away.
    thread_ = std::thread([this, taken = std::move(taken)]() mutable {
      platform::LockGuard guard(Locks().variable);
      taken.set_value();
      release_.get_future().wait();
    });
    ready.wait();
  }
  ~VariableLockHolder() {
    // Setting release_ wakes the worker, whose guard then drops the lock; the join follows so the
    // lock is free again once the holder's scope ends.
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> release_;
  std::thread thread_;
};

TEST_F(DebugWindowTest, ATakenVariableLockLeavesRegistersAlone) {
  ASSERT_TRUE(script::CreateRegister("_x", script::kRegInt));
  ASSERT_TRUE(script::InsertRegister("_x[0]", 5));
  DebugModel m;
  {
    // While the lock is held, selection, Set and Show all leave "?" in the value box, and Fill
    // gives an empty list.
    VariableLockHolder held;
    m.Select(DebugList::kLocalInt, 0);
    EXPECT_EQ(m.Box(DebugBox::kLocalIntValue), "?");
    m.SetBox(DebugBox::kLocalIntValue, "9");
    m.SetBox(DebugBox::kLocalIntIndex, "0");
    m.Press(DebugButton::kLocalIntSet);
    m.Press(DebugButton::kLocalIntShow);
    EXPECT_EQ(m.Box(DebugBox::kLocalIntValue), "?");
    m.Fill();
    EXPECT_THAT(m.Lines(DebugList::kLocalInt), IsEmpty());
  }
  // Read after the holder is gone: the refused Set left element 0 at 5.
  EXPECT_EQ(script::IntRead("_x[0]"), 5);
  m.Fill();
  EXPECT_THAT(m.Lines(DebugList::kLocalInt), ::testing::ElementsAre("_x"));
}

TEST_F(DebugWindowTest, TakenFrameAndMovieSemaphoresLeaveTheirLinesOut) {
  // Both semaphores are taken before the model is built and released only before Fill, so the
  // first lists see them busy and the refilled ones do not.
  ASSERT_TRUE(Locks().frame.Acquire(0));
  ASSERT_TRUE(Locks().movie.Acquire(0));
  DebugModel m;
  EXPECT_THAT(m.Lines(DebugList::kLayers), IsEmpty());
  EXPECT_THAT(m.Lines(DebugList::kInfo), Contains("MOVIE0 = ?"));
  Locks().movie.Release();
  Locks().frame.Release();
  m.Fill();
  EXPECT_THAT(m.Lines(DebugList::kInfo), Contains("MOVIE0 = FALSE"));
  EXPECT_EQ(m.Lines(DebugList::kLayers).size(), 5u);  // four OFF layers and the background
}

}  // namespace
}  // namespace nivar::config::testing
