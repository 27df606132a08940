// The whole of a file as its bytes, for tests that compare what a file
// holds: "" when it cannot be opened.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kebo::testing {

inline std::string text_of(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

#ifdef KEBO_SESSION_DATA
// A file of the session tests' data folder (tests/sessions/data), whole.
inline std::string session_data(const std::string& name) {
  return text_of(std::filesystem::path(KEBO_SESSION_DATA) / name);
}
#endif

}  // namespace kebo::testing
