#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix_env.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TempDir;

// The lock is on the folder itself: a second lock on it, even from the same
// process, is refused until the first goes; other folders are free.
TEST(FolderLock, OneHolderPerFolderAndNoFileMade) {
  TempDir dir;
  TempDir other;
  {
    const FolderLock first(dir.path());
    ASSERT_EQ(first.outcome(), FolderLock::Outcome::taken);
    const FolderLock second(dir.path());
    EXPECT_EQ(second.outcome(), FolderLock::Outcome::busy);
    const FolderLock elsewhere(other.path());
    EXPECT_EQ(elsewhere.outcome(), FolderLock::Outcome::taken);
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
  }
  const FolderLock again(dir.path());
  EXPECT_EQ(again.outcome(), FolderLock::Outcome::taken);

  const FolderLock missing(dir.path() + "/missing");
  EXPECT_EQ(missing.outcome(), FolderLock::Outcome::failed);
  EXPECT_EQ(missing.reason(), "No such file or directory");
}

// In a child process, so that the test's own descriptors stay as they are:
// each closed standard descriptor comes back on the null device, the open
// ones are left alone.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnTheNullDevice) {
  struct stat null_device {};
  ASSERT_EQ(::stat("/dev/null", &null_device), 0);
  for (const int closed : {0, 1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int spare = ::dup(closed == 1 ? 2 : 1);
      ::close(closed);
      open_closed_standard_descriptors();
      int failures = 0;
      for (int fd = 0; fd <= 2; ++fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) ++failures;
        const bool is_null = st.st_rdev == null_device.st_rdev && S_ISCHR(st.st_mode);
        if (fd == closed && !is_null) ++failures;
      }
      const int flags = ::fcntl(closed, F_GETFL);
      if ((closed == 0) != ((flags & O_ACCMODE) == O_RDONLY)) ++failures;
      ::close(spare);
      ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace docbase
