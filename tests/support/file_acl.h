// POSIX ACLs for tests, set and read through the system's ACL library
// itself (not through the program's file layer), in the short text form
// getfacl prints on one line: "user::rw-,user:nobody:rw-,group::r--,
// mask::rw-,other::r--". A test that needs ACLs skips where the file system
// of its folder keeps none (acl_supported).
#pragma once

#include <acl/libacl.h>
#include <sys/acl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace kebo::testing {

// Sets the ACL TEXT (the access ACL, or with DEFAULT_ACL the folder's
// default ACL) on PATH; false when it cannot be set.
inline bool set_acl(const std::filesystem::path& path, const std::string& text, bool default_acl = false) {
  acl_t acl = acl_from_text(text.c_str());
  if (acl == nullptr) return false;
  const int done = acl_set_file(path.c_str(), default_acl ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS, acl);
  acl_free(acl);
  return done == 0;
}

// The ACL of PATH (or its default ACL) as one line; "" for a default ACL
// that is not there, "?" where it cannot be read.
inline std::string acl_text(const std::filesystem::path& path, bool default_acl = false) {
  acl_t acl = acl_get_file(path.c_str(), default_acl ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS);
  if (acl == nullptr) return "?";
  char* text = acl_to_any_text(acl, nullptr, ',', 0);
  acl_free(acl);
  if (text == nullptr) return "?";
  std::string line = text;
  acl_free(text);
  return line;
}

// Whether the file system of FOLDER keeps ACLs (a named entry can be set on
// a file made there). The file made for the look is removed.
inline bool acl_supported(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / ("acl-probe-" + std::to_string(::getpid()));
  std::ofstream(probe) << "probe\n";
  const bool can = set_acl(probe, "user::rw-,user:nobody:r--,group::---,mask::r--,other::---");
  std::error_code ec;
  std::filesystem::remove(probe, ec);
  return can;
}

}  // namespace kebo::testing
