/*
 * Runs a program in a forked child whose stdout and stderr share one pipe and whose stdin reads
 * /dev/null, after moving to workDir and adding the env entries. The parent collects the pipe in a
 * thread while polling waitpid every 10 ms, and past the deadline it kills the child with SIGKILL
 * and reaps it. exitCode changes only on a normal exit, so a killed child, or a failed pipe or
 * fork, leaves it at -1.
 */
#include "support/run_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace nivar::testing {

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, 0);
    if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) ::_exit(127);
    // setenv runs only in the child, so the test's own environment is untouched; the 1 replaces a
    // variable that already exists.
    for (const auto& [key, value] : options.env) ::setenv(key.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  ProcessResult result;
  // Read in a thread so a chatty program cannot block on a full pipe.
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    // read returns 0 only once every write end is closed, which is why the parent closes its own
    // copy before this thread starts; otherwise neither this loop nor the join below would end.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
      result.output.append(buffer, static_cast<size_t>(n));
    }
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  ::close(pipeFds[0]);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

// Without NIVAR_BIN_DIR the bare name comes back, and since execv does not search PATH it then
// names a file relative to the child's working folder, which is workDir when one is given.
std::string BuiltProgram(const std::string& name) {
#ifdef NIVAR_BIN_DIR
  return std::string(NIVAR_BIN_DIR) + "/" + name;
#else
  return name;
#endif
}

}  // namespace nivar::testing
