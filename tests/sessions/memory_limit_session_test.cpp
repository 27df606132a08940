// The program as a user builds it, run under a limit on its address space
// (`ulimit -v`, RLIMIT_AS) from well above what a run needs down, a
// megabyte at a time, until the system's loader itself can no longer start
// it: every run that starts ends with a status of its own, never by an abort
// (status 134, "terminate called after throwing an instance of
// 'std::bad_alloc'"): short of memory for the global stores (which the
// start-up makes, nothing before main), for the load, or for EXIT's command,
// it ends with " Not enough memory to go on; KEBO ends here." and status 1.
// The sanitizers' runtime cannot start under such a limit: the runs take
// the program built without them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/session.h"

namespace kebo::testing {
namespace {

constexpr const char* ENDED = " Not enough memory to go on; KEBO ends here.";

// Whether the run never got to the program: the system's loader could not
// start it (its libraries not mapped, no room for the initial thread's TLS
// data, whatever line it gives), or the run could not be started at all.
// Status 127 is the system's: KEBO's own are 0, 1 and 128 + a signal, and
// nothing of KEBO's was shown (its banner, or the lines of a run that
// could not go on before it).
bool not_started(const SessionResult& r) {
  if (r.status != 127) return false;
  for (const char* own : {"+-----------------+", ENDED, "We're off to a bad start"})
    if (r.screen.find(own) != std::string::npos) return false;
  return true;
}

TEST(MemoryLimit, EveryRunUnderALimitEndsWithALineAndAStatusNeverAnAbort) {
  const std::string data = "$NVAR:  1\nGroup Ego Alter A\n1 1 2 1\n1 2 1 0\n";
  struct Case {
    const char* what;
    std::string typed;
  };
  // No data (the start-up and EXIT), and a load and EXIT: EXIT after a
  // load ends the run whatever the memory, by its own lines or by the line
  // that memory ran out; no end of input is needed to leave it.
  const Case cases[] = {{"without data", "$NONE\nEXIT\n\n"}, {"after a load", "d.dat\n\nEXIT\n\n"}};
  constexpr std::uint64_t KB = 1024;
  for (const Case& c : cases) {
    int ended_for_memory = 0, bye = 0, started = 0;
    // A megabyte at a time down to the first limit the loader cannot start
    // under; then the last megabyte again, 25 KB at a time, where the run
    // starts with too little room left for even a failure to be thrown.
    std::uint64_t step = 1000;
    for (std::uint64_t limit = 64000; limit >= 4000; limit -= step) {
      SCOPED_TRACE(std::string(c.what) + ", ulimit -v " + std::to_string(limit));
      Session s;
      s.input = c.typed;
      s.files = {{"d.dat", data}};
      s.program = KEBO_PLAIN_PROGRAM;
      s.address_space_limit = limit * KB;
      const SessionResult r = run_session(s);
      if (not_started(r)) {
        if (step == 25) break;
        step = 25;
        limit += 1000;  // the last megabyte again, finely
        continue;
      }
      ++started;
      EXPECT_EQ(r.signal, 0) << r.screen;
      EXPECT_EQ(r.screen.find("terminate called"), std::string::npos) << r.screen;
      const bool ended = r.screen.find(ENDED) != std::string::npos;
      const bool done = r.screen.find("Bye!") != std::string::npos;
      EXPECT_TRUE(ended != done) << r.screen;
      EXPECT_EQ(r.status, ended ? 1 : 0) << r.screen;
      EXPECT_EQ(r.screen.find("Input ended."), std::string::npos) << r.screen;
      ended_for_memory += ended ? 1 : 0;
      bye += done ? 1 : 0;
    }
    SCOPED_TRACE(c.what);
    // From runs that end as asked down to runs whose start-up finds no
    // memory for the stores, well below 30 000 KB.
    EXPECT_GT(bye, 0);
    EXPECT_GT(ended_for_memory, 0);
    EXPECT_GT(started, 40);
  }
}

}  // namespace
}  // namespace kebo::testing
