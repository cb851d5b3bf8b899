// Runs one command and reports what it cost, for the benchmark script:
//
//   bench_measure [--cd DIR] [--log FILE] [--disk DIR] -- COMMAND [ARGS...]
//
// The command starts in DIR (--cd), inherits standard input, and writes its
// standard output and error to FILE (--log; default: inherited). One line
// goes to standard output when it has ended:
//
//   wall_s=12.345 cpu_s=11.020 maxrss_kib=5120 threads=2 peak_disk_bytes=0 samples=0 exit=0
//
// cpu_s is the user and system time of the command and of every process it
// waited for; on a busy machine it varies less than the wall time.
// maxrss_kib is the largest resident set of the command or of any process
// it waited for. threads is the largest number of threads the command's
// process was seen to run at once, looked at every 20 ms (a command that
// ends sooner shows 1). With --disk, the space allocated under DIR (files and
// folders, as du counts it: a file with several names once) is sampled
// before the start, every 50 ms while the command runs and once after it
// ends; peak_disk_bytes is the largest sample minus the first. Walking a
// large tree takes time of its own, so the script measures time and disk in
// separate runs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Files already counted: a file with several names (hard links) takes its
// space once, as du counts it.
using Seen = std::set<std::pair<dev_t, ino_t>>;

// Bytes allocated to the entries below the open folder fd (which it closes).
std::int64_t allocated_below(int fd, Seen& seen) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return 0;
  }
  std::int64_t total = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat info;
    // Entries vanish while the command works: such an entry counts nothing.
    if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!seen.emplace(info.st_dev, info.st_ino).second) continue;
    total += static_cast<std::int64_t>(info.st_blocks) * 512;
    if (S_ISDIR(info.st_mode)) {
      const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) total += allocated_below(child, seen);
    }
  }
  ::closedir(dir);
  return total;
}

std::int64_t allocated(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return 0;
  std::int64_t total = static_cast<std::int64_t>(info.st_blocks) * 512;
  Seen seen{{info.st_dev, info.st_ino}};
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) total += allocated_below(fd, seen);
  return total;
}

// The number of threads of a running process; 0 once it is gone.
int threads_of(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  std::FILE* status = std::fopen(path.c_str(), "r");
  if (status == nullptr) return 0;
  char line[256];
  int threads = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
  }
  std::fclose(status);
  return threads;
}

int usage() {
  std::fprintf(stderr, "usage: bench_measure [--cd DIR] [--log FILE] [--disk DIR] -- COMMAND [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cd, log, disk;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) return usage();
    if (arg == "--cd") cd = argv[++i];
    else if (arg == "--log") log = argv[++i];
    else if (arg == "--disk") disk = argv[++i];
    else return usage();
  }
  if (i >= argc) return usage();
  char** command = argv + i;

  const std::int64_t baseline = disk.empty() ? 0 : allocated(disk);
  std::int64_t peak = baseline;
  int samples = 0;

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("bench_measure: fork");
    return 1;
  }
  if (pid == 0) {
    if (!cd.empty() && ::chdir(cd.c_str()) != 0) {
      std::perror("bench_measure: chdir");
      ::_exit(127);
    }
    if (!log.empty()) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) {
        std::perror("bench_measure: log");
        ::_exit(127);
      }
    }
    ::execvp(command[0], command);
    std::perror("bench_measure: exec");
    ::_exit(127);
  }

  // A sampler looks at the running command while this thread blocks until
  // it ends, so that the wall time stops when the command does, not at the
  // sampler's next look.
  int threads = 1;
  std::mutex mutex;
  std::condition_variable wake;
  bool ended = false;
  // The disk is walked every 50 ms, the thread count read every 20 ms.
  const auto interval = std::chrono::milliseconds(disk.empty() ? 20 : 50);
  std::thread sampler([&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (!ended) {
      lock.unlock();
      const auto tick = std::chrono::steady_clock::now();
      const int seen = threads_of(pid);
      const std::int64_t used = disk.empty() ? 0 : allocated(disk);
      lock.lock();
      threads = std::max(threads, seen);
      if (!disk.empty()) {
        peak = std::max(peak, used);
        ++samples;
      }
      wake.wait_until(lock, tick + interval, [&] { return ended; });
    }
  });
  // Waits for the end without reaping the process, so that the sampler
  // never looks at a recycled process number.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  {
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
  }
  wake.notify_all();
  sampler.join();
  int status = 0;
  struct rusage usage_info {};
  while (::wait4(pid, &status, 0, &usage_info) < 0 && errno == EINTR) {
  }
  if (!disk.empty()) {
    peak = std::max(peak, allocated(disk));
    ++samples;
  }

  const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  const double cpu = seconds(usage_info.ru_utime) + seconds(usage_info.ru_stime);
  std::printf("wall_s=%.3f cpu_s=%.3f maxrss_kib=%ld threads=%d peak_disk_bytes=%lld samples=%d exit=%d\n", wall,
              cpu, usage_info.ru_maxrss, threads, static_cast<long long>(peak - baseline), samples, exit_code);
  return 0;
}
