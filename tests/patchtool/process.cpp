/*
 * Runs a child program for end-to-end tests in two ways. RunProcess sends the child's standard
 * output and error to temporary files and reads them back once the child has exited. RunOnTerminal
 * gives the child a pseudo-terminal, types the input into it and collects everything the terminal
 * shows until reading stops. In both, the child changes into `folder` and execs `command[0]`
 * through the PATH search, exiting with 127 if either step fails.
 */
#include "process.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "game_fixture.h"

namespace nivar::patchtool::testing {
namespace {

// Rewinds first because the child wrote through the shared descriptor and left the offset at the
// end; the file is closed here, so each FILE can be slurped only once.
std::string Slurp(FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& command, const std::string& folder) {
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  // Flushing every stdio stream before fork keeps buffered parent output from being written twice,
  // once by each process.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int input = open("/dev/null", O_RDONLY);
    dup2(input, STDIN_FILENO);
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    // 127 is also what a failed exec gives, so a caller sees one exit code for both failures.
    if (chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    // execvp wants a null-terminated array of char*; the pointers borrow from `command`, which
    // stays alive until the exec replaces the process.
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ProcessResult result;
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal leaves exitCode at -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = Slurp(out);
  result.err = Slurp(err);
  return result;
}

ProcessResult RunOnTerminal(const std::vector<std::string>& command, const std::string& folder,
                            const std::string& input) {
  std::fflush(nullptr);
  int terminal = -1;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ProcessResult result;
  // If forkpty failed, there is no terminal to use, so the result keeps exit code -1 and empty
  // output.
  if (child < 0) return result;
  // All input is written in one go, before any output is read.
  if (write(terminal, input.data(), input.size()) < 0) result.err = "cannot type";
  char buffer[4096];
  ssize_t got = 0;
  // The loop ends when read returns 0 or fails, which on Linux happens once the child has closed
  // its side of the terminal.
  while ((got = read(terminal, buffer, sizeof buffer)) > 0)
    result.out.append(buffer, static_cast<size_t>(got));
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace nivar::patchtool::testing
