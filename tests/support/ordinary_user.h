// Runs a part of a test in a child process as an ordinary user: the user
// nobody (no supplementary groups) when the test runs as root, whose reads
// and writes the file modes do stop; the running user otherwise. What the
// child says comes back through a pipe.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace kebo::testing {

// What the child said, and how it ended.
struct ChildSaid {
  int status = -1;   // its exit status (BODY's); -1 when it did not exit, 120 when it could not become nobody,
                     // 121 when its text could not be sent, 122 when BODY threw (its text then says what)
  std::string text;  // the text BODY gave
};

// Runs BODY in a child process as an ordinary user. BODY puts its text in
// its argument and returns the child's exit status. The child ends there,
// whatever BODY does: an exception it lets out ends the child (status 122),
// never unwinds into the test runner's own code in the child.
inline ChildSaid in_child_as_ordinary_user(const std::function<int(std::string&)>& body) {
  ChildSaid said;
  int ends[2];
  if (pipe(ends) != 0) return said;
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return said;
  }
  if (child == 0) {
    close(ends[0]);
    constexpr uid_t NOBODY = 65534;
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(120);
    std::string text;
    int status = 122;
    try {
      status = body(text);
    } catch (const std::exception& e) {
      text += std::string("\nThe child's body threw: ") + e.what() + "\n";
    } catch (...) {
      text += "\nThe child's body threw.\n";
    }
    if (::write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(121);
    _exit(status);
  }
  close(ends[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) said.text.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  said.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return said;
}

}  // namespace kebo::testing
