#include "platform/files/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <memory>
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

namespace {

// Links followed at most before a name is taken as a loop (as the system's
// own limit for one look-up).
constexpr int MAX_LINKS = 40;

AfterResolve after_resolve = nullptr;

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int dup_fd(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0); }

// A path with ".." and "." taken out lexically (a path the walk built from
// folders it found, so that no link lies under a "..").
std::string normal(const fs::path& p) {
  std::string s = p.lexically_normal().string();
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

ResolvedName::~ResolvedName() {
  close_fd(name_folder_fd_);
  close_fd(folder_fd_);
  close_fd(file_fd_);
}

ResolvedName::ResolvedName(ResolvedName&& other) noexcept { *this = std::move(other); }

ResolvedName& ResolvedName::operator=(ResolvedName&& other) noexcept {
  if (this == &other) return *this;
  close_fd(name_folder_fd_);
  close_fd(folder_fd_);
  close_fd(file_fd_);
  found_ = std::move(other.found_);
  name_ = std::move(other.name_);
  name_folder_fd_ = std::exchange(other.name_folder_fd_, -1);
  name_folder_st_ = other.name_folder_st_;
  name_folder_ = std::move(other.name_folder_);
  name_leaf_ = std::move(other.name_leaf_);
  name_folder_real_ = std::move(other.name_folder_real_);
  folder_fd_ = std::exchange(other.folder_fd_, -1);
  folder_st_ = other.folder_st_;
  file_fd_ = std::exchange(other.file_fd_, -1);
  file_st_ = other.file_st_;
  places_ = std::move(other.places_);
  shape_ = other.shape_;
  shape_linked_ = other.shape_linked_;
  return *this;
}

bool ResolvedName::on_chain(const struct stat& folder, const std::string& leaf) const {
  for (const Place& p : places_)
    if (p.dev == folder.st_dev && p.ino == folder.st_ino && p.leaf == leaf) return true;
  return false;
}

std::string ResolvedName::shown_target() const {
  return shown_path(found_.folder.empty() ? found_.leaf : (fs::path(found_.folder) / found_.leaf).string());
}

AfterResolve set_after_resolve(AfterResolve after) { return std::exchange(after_resolve, after); }

bool link_followed(const struct stat& link, const struct stat& folder, uid_t target_owner) {
  if (link.st_uid == geteuid()) return true;
  // The system's protected links: in a folder that is sticky and writable
  // by all, a link is followed only when the folder's owner owns it.
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (shared && folder.st_uid != link.st_uid) return false;
  return target_owner == link.st_uid;
}

namespace {

// One step of the walk: a component to look up, or (check >= 0) the point
// where a link of a folder's place has been followed, at which the folder
// reached is judged against that link's owner.
struct Step {
  std::string part;
  int check = -1;
};

// The components of P to walk, put before the steps left. A name that ends
// in "/" or "/." names a folder, as the system takes it: its last component
// is followed if it is a link and must be a folder ("file/" is no name of
// the file), so a last "." stays as the step that ends the walk there.
void push_parts(std::deque<Step>& steps, const fs::path& p) {
  std::vector<Step> parts;
  for (const fs::path& c : p) {
    const std::string s = c.string();
    if (s.empty() || s == "/" || s == ".") continue;
    parts.push_back(Step{s});
  }
  const std::string& whole = p.native();
  if (!parts.empty() && (whole.ends_with('/') || whole.ends_with("/."))) parts.push_back(Step{"."});
  steps.insert(steps.begin(), parts.begin(), parts.end());
}

bool more_parts(const std::deque<Step>& steps) {
  for (const Step& s : steps)
    if (s.check < 0) return true;
  return false;
}

}  // namespace

void ResolvedName::walk(ResolvedName& r, int cur, const std::string& real_path, const std::string& given_name,
                        const std::string& given_folder) {
  fs::path real(real_path);
  const fs::path given(given_name);
  WrittenFile& found = r.found_;
  found.kind = WrittenFile::Kind::Failed;
  struct FdGuard {
    int& fd;
    ~FdGuard() { close_fd(fd); }
  } cur_closed{cur};
  if (cur < 0) {
    found.error = errno;
    return;
  }
  std::deque<Step> steps;
  push_parts(steps, given);
  // The links followed, each with its status; judged where what it leads to
  // is known.
  struct Followed {
    std::string shown;  // the link, as lines name it
    struct stat st;
    bool judged = false;
  };
  std::vector<Followed> links;
  int hops = 0;
  bool leaf_link = false;  // the name's own last component was a link, followed
  std::string shown_at = given.string();  // the name now looked at, for the chain
  auto refuse = [&](const Followed& link, const fs::path& to) {
    found.kind = WrittenFile::Kind::File;
    found.foreign_link = link.shown;
    const fs::path t(normal(to));
    found.folder = t.parent_path().string();
    found.leaf = t.filename().string();
  };
  while (!steps.empty()) {
    const Step step = steps.front();
    steps.pop_front();
    if (step.check >= 0) {
      // A folder's link followed: what it led to must be its owner's.
      Followed& link = links[static_cast<std::size_t>(step.check)];
      struct stat here {};
      if (fstat(cur, &here) != 0) {
        found.error = errno;
        return;
      }
      if (link.st.st_uid != geteuid() && here.st_uid != link.st.st_uid) {
        refuse(link, real);
        return;
      }
      link.judged = true;
      continue;
    }
    const bool last = !more_parts(steps);
    if (step.part == "..") {
      const int up = openat(cur, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (up < 0) {
        found.error = errno;
        return;
      }
      close(cur);
      cur = up;
      real = real.has_relative_path() ? real.parent_path() : real;
    }
    if (step.part == "." || step.part == "..") {
      // The end of a name that names a folder: the walk stands at one.
      if (last) {
        found.kind = WrittenFile::Kind::NotAFile;
        r.shape_ = Shape::Folder;
        r.shape_linked_ = leaf_link;
        return;
      }
      continue;
    }
    if (last && r.name_folder_fd_ < 0 && !leaf_link) {
      // The folder the name's own last component lies in.
      r.name_folder_fd_ = dup_fd(cur);
      if (r.name_folder_fd_ < 0 || fstat(r.name_folder_fd_, &r.name_folder_st_) != 0) {
        found.error = errno;
        return;
      }
      r.name_folder_ = given_folder;
      r.name_folder_real_ = normal(real);
      r.name_leaf_ = step.part;
    }
    const int at = openat(cur, step.part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (at < 0 || fstat(at, &st) != 0) {
      const int err = errno;
      if (at >= 0) close(at);
      if (err == ENOENT && last) {
        // Nothing there: a new file under the name itself; a link that
        // leads nowhere is never written through.
        found.chain.push_back(shown_at);
        if (leaf_link) {
          found.kind = WrittenFile::Kind::NotAFile;
          r.shape_ = Shape::LeadsNowhere;
          r.shape_linked_ = true;
          return;
        }
        found.kind = WrittenFile::Kind::None;
        found.folder = given_folder;
        found.leaf = step.part;
        r.folder_fd_ = dup_fd(cur);
        if (r.folder_fd_ < 0 || fstat(r.folder_fd_, &r.folder_st_) != 0) {
          found.kind = WrittenFile::Kind::Failed;
          found.error = errno;
        }
        return;
      }
      if (leaf_link && (err == ENOENT || err == ENOTDIR)) {
        found.chain.push_back(shown_at);
        found.kind = WrittenFile::Kind::NotAFile;
        r.shape_ = Shape::LeadsNowhere;
        r.shape_linked_ = true;
        return;
      }
      found.error = err;
      return;  // Failed
    }
    if (S_ISLNK(st.st_mode)) {
      if (++hops > MAX_LINKS) {
        close(at);
        found.kind = WrittenFile::Kind::NotAFile;  // a loop, or too many links
        r.shape_ = Shape::LinkLoop;
        r.shape_linked_ = leaf_link;
        return;
      }
      std::string target(PATH_MAX, '\0');
      const ssize_t n = readlinkat(at, "", target.data(), target.size());
      const int err = errno;
      close(at);
      if (n < 0) {
        found.error = err;
        return;
      }
      target.resize(static_cast<std::size_t>(n));
      struct stat folder {};
      if (fstat(cur, &folder) != 0) {
        found.error = errno;
        return;
      }
      const fs::path to = fs::path(target).is_absolute() ? fs::path(target) : real / target;
      Followed link{last ? shown_at : normal(real / step.part), st};
      if (last) {
        found.chain.push_back(shown_at);
        r.places_.push_back({folder.st_dev, folder.st_ino, step.part});
      }
      // Another user's link in a shared folder that its owner does not own
      // is not followed at all, as the system's protected links would not.
      if (!link_followed(st, folder, st.st_uid)) {
        refuse(link, to);
        return;
      }
      links.push_back(link);
      if (!last) steps.push_front(Step{{}, static_cast<int>(links.size() - 1)});
      push_parts(steps, fs::path(target));
      if (fs::path(target).is_absolute()) {
        const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) {
          found.error = errno;
          return;
        }
        close(cur);
        cur = root;
        real = "/";
      }
      if (last) {
        leaf_link = true;
        shown_at = fs::path(target).is_absolute() ? target : normal(fs::path(link.shown).parent_path() / target);
      }
      continue;
    }
    if (last) {
      found.chain.push_back(shown_at);
      if (!S_ISREG(st.st_mode)) {
        close(at);
        found.kind = WrittenFile::Kind::NotAFile;
        r.shape_ = shape_of_mode(st.st_mode);
        r.shape_linked_ = leaf_link;
        return;
      }
      r.places_.push_back({0, 0, step.part});
      struct stat folder {};
      if (fstat(cur, &folder) != 0) {
        found.error = errno;
        close(at);
        return;
      }
      r.places_.back().dev = folder.st_dev;
      r.places_.back().ino = folder.st_ino;
      found.kind = WrittenFile::Kind::File;
      r.file_fd_ = at;
      r.file_st_ = st;
      r.folder_fd_ = cur;
      r.folder_st_ = folder;
      cur = -1;
      if (leaf_link) {
        found.folder = normal(real);
        found.leaf = step.part;
      } else {
        found.folder = given_folder;
        found.leaf = step.part;
      }
      // A link of another user's on the way that leads to a file of its
      // own owner's only is followed.
      for (const Followed& link : links) {
        if (!link.judged && link.st.st_uid != geteuid() && link.st.st_uid != st.st_uid) {
          found.foreign_link = link.shown;
          break;
        }
      }
      return;
    }
    if (!S_ISDIR(st.st_mode)) {
      close(at);
      if (leaf_link) {
        found.chain.push_back(shown_at);
        found.kind = WrittenFile::Kind::NotAFile;
        r.shape_ = Shape::LeadsNowhere;
        r.shape_linked_ = true;
        return;
      }
      found.error = ENOTDIR;
      return;
    }
    close(cur);
    cur = at;
    real /= step.part;
  }
  // The name ended at a folder.
  found.kind = WrittenFile::Kind::NotAFile;
  r.shape_ = Shape::Folder;
  r.shape_linked_ = leaf_link;
}

ResolvedName resolve_name(const std::string& name) {
  ResolvedName r;
  r.name_ = name;
  if (name.size() >= PATH_MAX) {
    // The system looks at no name this long, whatever it would lead to.
    r.found_.error = ENAMETOOLONG;
  } else if (!name.empty()) {
    const fs::path given(name);
    ResolvedName::walk(r, open(given.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC),
                       given.is_absolute() ? std::string("/") : current_directory(), name,
                       given.parent_path().string());
  }
  if (after_resolve != nullptr) after_resolve(r);
  return r;
}

ResolvedName resolve_again(const ResolvedName& earlier) {
  if (earlier.name_folder_fd_ < 0) return resolve_name(earlier.name_);
  ResolvedName r;
  r.name_ = earlier.name_;
  ResolvedName::walk(r, dup_fd(earlier.name_folder_fd_), earlier.name_folder_real_, earlier.name_leaf_,
                     earlier.name_folder_);
  if (!r.found_.chain.empty()) r.found_.chain.front() = earlier.name_;
  if (after_resolve != nullptr) after_resolve(r);
  return r;
}

ResolvedName resolve_beside(const ResolvedName& earlier, const std::string& leaf) {
  const std::string folder = earlier.name_folder_fd_ >= 0 ? earlier.name_folder_ : fs::path(earlier.name_).parent_path().string();
  const std::string name = folder.empty() ? leaf : (fs::path(folder) / leaf).string();
  // A leaf is one component: anything else is looked at whole, as a name.
  if (earlier.name_folder_fd_ < 0 || leaf.empty() || leaf.find('/') != std::string::npos || leaf == "." || leaf == "..")
    return resolve_name(name);
  ResolvedName r;
  r.name_ = name;
  ResolvedName::walk(r, dup_fd(earlier.name_folder_fd_), earlier.name_folder_real_, leaf, earlier.name_folder_);
  if (!r.found_.chain.empty()) r.found_.chain.front() = name;
  if (after_resolve != nullptr) after_resolve(r);
  return r;
}

Shape shape_of_mode(mode_t mode) {
  if (S_ISDIR(mode)) return Shape::Folder;
  if (S_ISFIFO(mode)) return Shape::Fifo;
  if (S_ISCHR(mode)) return Shape::CharDevice;
  if (S_ISBLK(mode)) return Shape::BlockDevice;
  if (S_ISSOCK(mode)) return Shape::Socket;
  return Shape::Other;
}

std::string shape_wording(Shape shape, bool through_link) {
  std::string what;
  switch (shape) {
    case Shape::None:
      return {};
    case Shape::LeadsNowhere:
      return "a link that leads nowhere";
    case Shape::LinkLoop:
      return "a loop of links";
    case Shape::Folder:
      what = "a folder";
      break;
    case Shape::Fifo:
      what = "a FIFO";
      break;
    case Shape::CharDevice:
    case Shape::BlockDevice:
      what = "a device";
      break;
    case Shape::Socket:
      what = "a socket";
      break;
    case Shape::Other:
      what = "not a regular file";
      break;
  }
  return through_link ? "a link to " + what : what;
}

bool ResolvedName::names_a_file() const {
  if (kind() == WrittenFile::Kind::File) return true;
  if (kind() != WrittenFile::Kind::NotAFile) return false;
  return shape_ != Shape::Folder && shape_ != Shape::LeadsNowhere && shape_ != Shape::LinkLoop;
}

ResolvedName resolve_found(const std::string& name) {
  ResolvedName look = resolve_name(name);
  if (name.empty() || look.names_a_file() || look.name_folder_fd() < 0) return look;
  // The folder the look holds, listed through its descriptor: the one name
  // in it that differs only in letter case and leads to a regular file,
  // looked at from that same descriptor.
  const int listing = openat(look.name_folder_fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* names = listing >= 0 ? fdopendir(listing) : nullptr;
  if (names == nullptr) {
    if (listing >= 0) close(listing);
    return look;
  }
  std::vector<std::string> candidates;
  {
    // Closed however the listing ends (a failed allocation among them).
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(names, closedir);
    while (const dirent* e = readdir(names))
      if (same_ignoring_case(e->d_name, look.name_leaf()) && look.name_leaf() != e->d_name)
        candidates.emplace_back(e->d_name);
  }
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& leaf : candidates) {
    ResolvedName other = resolve_beside(look, leaf);
    if (other.kind() == WrittenFile::Kind::File) return other;
  }
  return look;
}

FileIdentity file_identity(const ResolvedName& target) {
  FileIdentity id;
  id.name = target.name();
  if (target.kind() != WrittenFile::Kind::File || target.refused() || target.file_fd() < 0) return id;
  const struct stat& st = target.file_st();
  id.known = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  id.linked = target.linked();
  id.folder_dev = target.folder_st().st_dev;
  id.folder_ino = target.folder_st().st_ino;
  id.leaf = target.found().leaf;
  id.name_folder_dev = target.name_folder_st().st_dev;
  id.name_folder_ino = target.name_folder_st().st_ino;
  return id;
}

std::string moved_since(const FileIdentity& READ, const WrittenFile& TARGET, const struct stat& TARGET_FOLDER) {
  if (!READ.known || TARGET.chain.empty()) return {};
  if (TARGET.kind != WrittenFile::Kind::File) return {};
  if (TARGET.chain.size() < 2) return READ.linked ? "it is no longer the link it was when read" : std::string();
  const std::string now = shown_path((fs::path(TARGET.folder) / TARGET.leaf).string());
  if (!READ.linked) return "it is now a link to " + now;
  if (TARGET_FOLDER.st_dev != READ.folder_dev || TARGET_FOLDER.st_ino != READ.folder_ino || TARGET.leaf != READ.leaf)
    return "it now leads to " + now;
  return {};
}

bool look_failed_itself(const ResolvedName& look) {
  return look.kind() == WrittenFile::Kind::Failed && look.found().error != ENOENT && look.found().error != ENOTDIR;
}

std::string moved_since(const FileIdentity& READ, const ResolvedName& NOW) {
  if (!READ.known) return {};
  // A look cut short by a want of its own (EMFILE, ENOMEM, EACCES) has not
  // seen the folder: that is no sign of a folder replaced.
  if (look_failed_itself(NOW)) return {};
  // The folder first, whatever the name holds now: a file made in a folder
  // put in place of the one read is not a save of what was read. Compared
  // as the look holds it, whether or not a file has the name.
  if (NOW.name_folder_fd() < 0 || NOW.name_folder_st().st_dev != READ.name_folder_dev ||
      NOW.name_folder_st().st_ino != READ.name_folder_ino)
    return "its folder is no longer the one it was read from";
  return moved_since(READ, NOW.found(), NOW.folder_st());
}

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

std::string safe_file_part(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '-' || c == '_' || c == '.')) c = '_';
  }
  return s;
}

}  // namespace kebo
