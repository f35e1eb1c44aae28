#include "platform/instance_guard.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace nivar::platform {
namespace {

TEST(InstanceGuard, SecondHolderIsRefusedUntilTheFirstProcessEnds) {
  testing::TempDir dir;
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char held = AcquireInstanceGuard("Game Title") ? 'y' : 'n';
    (void)!::write(toParent[1], &held, 1);
    char go;
    (void)!::read(toChild[0], &go, 1);  // keep the guard until told to end
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(toParent[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_FALSE(AcquireInstanceGuard("Game Title"));
  EXPECT_TRUE(AcquireInstanceGuard("Other Title"));  // another title has its own guard
  (void)!::write(toChild[1], "x", 1);
  int status;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(AcquireInstanceGuard("Game Title"));
  EXPECT_FALSE(AcquireInstanceGuard("Game Title"));  // and now this process holds it
}

}  // namespace
}  // namespace nivar::platform
