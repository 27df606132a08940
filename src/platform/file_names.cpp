/*
 * Answers questions about file names, mostly from folder entries and file status, without reading
 * what the files hold. The central step is a walk along a name's symbolic links that records each
 * name passed and where the last one ends; the link-chain test, the identity of a file and the
 * check for a moved file all build on it. An identity is taken when a file is read and later
 * compared with a fresh walk, to tell whether the name still leads to the same place. No state is
 * kept between calls, so each answer holds only for the moment it was made.
 */
#include "platform/file_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

namespace kebo {

namespace fs = std::filesystem;

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Links are followed, so a link to nothing counts as no file. A missing name or a path through
// something that is not a folder is a plain "no"; other errors set failed.
bool file_exists(const std::string& name, bool* failed) {
  if (failed) *failed = false;
  std::error_code ec;
  fs::file_status st = fs::status(name, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    if (failed) *failed = true;
    return false;
  }
  return fs::exists(st) && !fs::is_directory(st);
}

// The link itself is looked at, so a link that leads nowhere still uses its name.
bool name_in_use(const std::string& name, bool* failed) {
  if (failed) *failed = false;
  std::error_code ec;
  fs::file_status st = fs::symlink_status(name, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    if (failed) *failed = true;
    return false;
  }
  return fs::exists(st);
}

std::string folder_problem(const std::string& name) {
  const fs::path folder = fs::path(name).parent_path();
  const std::string shown = folder.empty() ? "." : folder.string();
  std::error_code ec;
  const fs::file_status st = fs::status(folder.empty() ? fs::path(".") : folder, ec);
  if (!fs::exists(st)) return "the folder " + shown + " does not exist";
  if (!fs::is_directory(st)) return shown + " is not a folder";
  // Making a file needs the right to write in the folder and the right to pass through it.
  if (access(shown.c_str(), W_OK | X_OK) != 0) return "the folder " + shown + " cannot be written";
  return {};
}

// An exact name wins over any other spelling. Otherwise the first match in the folder's listing is
// taken, and that order is unspecified when several names differ only in case.
std::optional<std::string> find_file(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (file_exists(name)) return name;
  fs::path p(name);
  fs::path dir = p.parent_path();
  std::string leaf = p.filename().string();
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return std::nullopt;
  for (const fs::directory_entry& e : it) {
    std::string candidate = e.path().filename().string();
    if (same_ignoring_case(candidate, leaf) && e.is_regular_file(ec)) {
      // A name typed without a folder comes back without one, although "." was searched.
      return dir.empty() ? candidate : (dir / candidate).string();
    }
  }
  return std::nullopt;
}

// False also when nothing bore the name. A link is removed itself, not the file it leads to.
bool delete_file(const std::string& name) {
  std::error_code ec;
  return fs::remove(name, ec) && !ec;
}

namespace {

// Links followed at most before a name is taken as a loop (as the system's
// own limit for one look-up).
constexpr int MAX_LINKS = 40;

}  // namespace

// Walks the links one at a time with lstat, since a single stat would hide the names between and
// their owners. The chain starts with the name itself, so a chain longer than one means a link was
// passed.
WrittenFile written_file(const std::string& name) {
  WrittenFile found;
  if (name.empty()) return found;
  fs::path at = name;
  // The links passed, with their owners: a link of another user's is
  // followed only to a file of that user's own.
  std::vector<std::pair<std::string, uid_t>> links;
  for (int hop = 0; hop <= MAX_LINKS; ++hop) {
    found.chain.push_back(at.string());
    struct stat seen {};
    if (lstat(at.c_str(), &seen) != 0) {
      if (errno != ENOENT) return found;  // Failed
      // Nothing there: a new file under the name itself; a link that leads
      // nowhere is never written through.
      found.kind = hop == 0 ? WrittenFile::Kind::None : WrittenFile::Kind::NotAFile;
      if (hop != 0) return found;
      found.folder = at.parent_path().string();
      found.leaf = at.filename().string();
      return found;
    }
    if (S_ISREG(seen.st_mode)) {
      found.kind = WrittenFile::Kind::File;
      for (const auto& [link, owner] : links) {
        // A link is foreign when it belongs neither to the running user nor to the owner of the
        // file at the end. The first such link is kept, and the kind stays File, so callers have
        // to look at foreign_link as well.
        if (owner != geteuid() && owner != seen.st_uid) {
          found.foreign_link = link;
          break;
        }
      }
      // With no link passed, the folder stays as typed, perhaps relative or empty.
      if (hop == 0) {
        found.folder = at.parent_path().string();
        found.leaf = at.filename().string();
        return found;
      }
      // The folder as the system finds it (links in it resolved): the file
      // the links end at, in its own folder.
      std::error_code ec;
      const fs::path target = fs::canonical(name, ec);
      if (ec) {
        found.kind = WrittenFile::Kind::NotAFile;
        return found;
      }
      found.folder = target.parent_path().string();
      found.leaf = target.filename().string();
      return found;
    }
    if (!S_ISLNK(seen.st_mode)) {
      found.kind = WrittenFile::Kind::NotAFile;
      return found;
    }
    links.emplace_back(at.string(), seen.st_uid);
    std::error_code ec;
    const fs::path led = fs::read_symlink(at, ec);
    if (ec) return found;  // Failed
    // A relative link counts from the folder that holds it: "data/a" pointing to "b" leads to
    // "data/b".
    at = led.is_absolute() ? led : at.parent_path() / led;
  }
  found.kind = WrittenFile::Kind::NotAFile;  // a loop, or too many links
  return found;
}

// Folders are compared by device and inode, so "x" and "./x" match; leaves must match exactly,
// case included. The other name need not exist, but its folder must. The name itself is on its own
// chain.
bool on_link_chain(const std::string& name, const std::string& other) {
  // A name is its folder (by device and number) and its leaf.
  auto place = [](const fs::path& p, struct stat& folder, std::string& leaf) {
    leaf = p.filename().string();
    const fs::path f = p.parent_path();
    return !leaf.empty() && stat(f.empty() ? "." : f.c_str(), &folder) == 0;
  };
  struct stat other_folder {};
  std::string other_leaf;
  if (!place(other, other_folder, other_leaf)) return false;
  for (const std::string& step : written_file(name).chain) {
    struct stat folder {};
    std::string leaf;
    if (place(step, folder, leaf) && leaf == other_leaf && folder.st_dev == other_folder.st_dev &&
        folder.st_ino == other_folder.st_ino)
      return true;
  }
  return false;
}

namespace {

// The folder a name is in ("." for none).
std::string folder_of(const std::string& name) {
  const fs::path folder = fs::path(name).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

}  // namespace

// The identity stays unknown unless every look-up succeeds. Size, time and inode are those of the
// file at the end of the links; the folder of that file and the folder of the name are kept apart,
// as a link may join two folders.
FileIdentity file_identity(const std::string& name) {
  FileIdentity id;
  id.name = name;
  struct stat st {};
  if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return id;
  const WrittenFile target = written_file(name);
  struct stat folder {}, name_folder {};
  if (target.kind != WrittenFile::Kind::File ||
      stat(target.folder.empty() ? "." : target.folder.c_str(), &folder) != 0 ||
      stat(folder_of(name).c_str(), &name_folder) != 0)
    return id;
  id.known = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
  id.modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  id.linked = target.chain.size() > 1;
  id.folder_dev = folder.st_dev;
  id.folder_ino = folder.st_ino;
  id.leaf = target.leaf;
  id.name_folder_dev = name_folder.st_dev;
  id.name_folder_ino = name_folder.st_ino;
  return id;
}

// An empty answer means no move was found, or that there was nothing to compare. The file's own
// inode, size and time are not compared, so a file replaced under the same name in the same folder
// does not count as moved.
std::string moved_since(const FileIdentity& READ, const WrittenFile& TARGET, const struct stat& TARGET_FOLDER) {
  if (!READ.known || TARGET.chain.empty()) return {};
  // The folder first, whatever the name holds now: a file made in a folder
  // put in place of the one read is not a save of what was read.
  struct stat name_folder {};
  if (stat(folder_of(TARGET.chain.front()).c_str(), &name_folder) != 0 || name_folder.st_dev != READ.name_folder_dev ||
      name_folder.st_ino != READ.name_folder_ino)
    return "its folder is no longer the one it was read from";
  // A name that now holds no regular file is not reported as moved.
  if (TARGET.kind != WrittenFile::Kind::File) return {};
  if (TARGET.chain.size() < 2) return READ.linked ? "it is no longer the link it was when read" : std::string();
  const std::string now = shown_path((fs::path(TARGET.folder) / TARGET.leaf).string());
  if (!READ.linked) return "it is now a link to " + now;
  // Still a link: it must end in the same folder, under the same leaf, as when it was read.
  if (TARGET_FOLDER.st_dev != READ.folder_dev || TARGET_FOLDER.st_ino != READ.folder_ino || TARGET.leaf != READ.leaf)
    return "it now leads to " + now;
  return {};
}

std::string moved_since(const FileIdentity& READ, const std::string& NAME) {
  const WrittenFile target = written_file(NAME);
  struct stat folder {};
  // The folder is looked up only for a regular file; for other kinds it stays zeroed, and the
  // comparison returns before using it.
  if (target.kind == WrittenFile::Kind::File && stat(target.folder.empty() ? "." : target.folder.c_str(), &folder) != 0)
    return {};
  return moved_since(READ, target, folder);
}

// Shortens an absolute path inside the current folder: in /work/run, "/work/run/a/b.txt" shows as
// "a/b.txt", while "/work/x" would begin with ".." and stays whole. The comparison is by text
// alone, with no links resolved.
std::string shown_path(const std::string& path) {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec || !fs::path(path).is_absolute()) return path;
  const fs::path inside = fs::path(path).lexically_normal().lexically_relative(here);
  if (inside.empty() || *inside.begin() == "..") return path;
  return inside.string();
}

std::string current_directory() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

// Works byte by byte and keeps the length: "BP (mm)" gives "BP__mm_". Different texts can
// therefore end up as the same name.
std::string safe_file_part(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '-' || c == '_' || c == '.')) c = '_';
  }
  return s;
}

}  // namespace kebo
