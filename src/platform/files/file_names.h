// Names of files: the one look at a name (ResolvedName and its walk), the
// rule another user's link is judged by, the identity of a file read, the
// current directory, and safe names built from data. (The checks of a name a
// user typed, before it is taken, are in typed_names.h.)
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace kebo {

// Where a writer puts the text of a name, and where the lock of that write
// lies: the name itself, or, when it is a symbolic link (or a chain of them)
// to a regular file, the file the links end at. A chain that passes through
// another user's link that is not followed (foreign_link) is never written
// through.
struct WrittenFile {
  enum class Kind {
    File,      // a regular file (reached through links or not): it is replaced
    None,      // nothing has the name: a file is made
    NotAFile,  // a device, a FIFO, a folder, a link to one, a link that leads nowhere, a loop
    Failed,    // the name could not be looked at (a folder that cannot be searched, no descriptor left)
  };
  Kind kind = Kind::Failed;
  std::string folder;               // the folder of the file replaced or made ("" for the current one)
  std::string leaf;                 // its name in that folder
  std::vector<std::string> chain;   // the name, then each name its links lead to, in order; the file last
  // A link on the way (of the name itself, or of a folder in it) belongs to
  // another user and is not followed: the system's protected links would
  // not follow it (it lies in a folder that is sticky and writable by all,
  // and the folder's owner does not own it), or it leads to a file or
  // folder that is not of the link's own owner. Its name; the kind is then
  // File and folder/leaf say where it leads. Empty when every link is the
  // running user's, or is followed by that rule.
  std::string foreign_link;
  int error = 0;  // Failed: the system's error
};

// What a name is that the look found no file to read or write in (a
// look of kind NotAFile). A folder, a FIFO, a device, a socket or another
// kind of file may be reached through links or not (ResolvedName::
// shape_linked says which); a link that leads nowhere and a loop of links
// are links by what they are.
enum class Shape {
  None,          // the look found a regular file, nothing, or failed
  Folder,
  Fifo,
  CharDevice,
  BlockDevice,
  Socket,
  Other,         // a kind of file the system has and no name here fits
  LeadsNowhere,  // a link that leads nowhere (to nothing, or through a file as a folder)
  LinkLoop,      // a loop of links, or more links than the system follows in one look
};

// The wording lines use for what a name is: "a folder", "a FIFO", "a
// device" (a character or block device alike), "a socket", "not a regular
// file" (Other), each after "a link to " when it was reached through a link
// (THROUGH_LINK); "a link that leads nowhere" and "a loop of links" as they
// are; "" for None.
std::string shape_wording(Shape shape, bool through_link);

// What a file that is no regular file and no link is, by its mode.
Shape shape_of_mode(mode_t mode);

// One look at a name, component by component at descriptors: each
// component opened with O_PATH | O_NOFOLLOW relative to its folder's
// descriptor and judged by what that descriptor is; a symbolic link read
// through its own descriptor and judged (its owner, the folder that holds
// it) before it is followed. The result holds the descriptors of the folder
// the name's own last component lies in, of the folder of the file reached
// (through any links), and of that file: every later step (the lock, the
// write, the folder check, the backup, a kept text, the lines) acts through
// them, and nothing is looked up by the name again. Move-only.
class ResolvedName {
 public:
  ResolvedName() = default;
  ~ResolvedName();
  ResolvedName(ResolvedName&& other) noexcept;
  ResolvedName& operator=(ResolvedName&& other) noexcept;
  ResolvedName(const ResolvedName&) = delete;
  ResolvedName& operator=(const ResolvedName&) = delete;

  // What the look found (kind, folder, leaf, chain, foreign link).
  const WrittenFile& found() const { return found_; }
  // The name looked at.
  const std::string& name() const { return name_; }
  // The folder the name's own last component lies in, held open (O_PATH),
  // its status, its name ("" for the current one) and the component; -1
  // where the walk did not reach it. The look keeps the descriptor: a
  // caller passes it to openat/fstat and the like, never closes it.
  int name_folder_fd() const { return name_folder_fd_; }
  const struct stat& name_folder_st() const { return name_folder_st_; }
  const std::string& name_folder() const { return name_folder_; }
  const std::string& name_leaf() const { return name_leaf_; }
  // The folder of the file reached (File), or of the name (None), held open
  // (O_PATH), and its status.
  int folder_fd() const { return folder_fd_; }
  const struct stat& folder_st() const { return folder_st_; }
  // File: the file judged, held open (O_PATH) so that its identity holds.
  int file_fd() const { return file_fd_; }
  const struct stat& file_st() const { return file_st_; }
  // NotAFile: what the name is, and whether the name's own last component
  // was a link followed to it; shape_wording gives its wording.
  Shape shape() const { return shape_; }
  bool shape_linked() const { return shape_linked_; }

  WrittenFile::Kind kind() const { return found_.kind; }
  bool linked() const { return found_.chain.size() > 1; }
  bool refused() const { return !found_.foreign_link.empty(); }
  // Whether the look found what a test of a file's existence calls a file:
  // anything but nothing, a folder, a link that leads nowhere or a loop (a
  // FIFO, a device, a regular file, through links or not).
  bool names_a_file() const;
  // Whether the look found a folder (through links or not): no file, but
  // something a reader of the name says as what it is, never as a file that
  // is not there.
  bool names_a_folder() const { return kind() == WrittenFile::Kind::NotAFile && shape_ == Shape::Folder; }
  // Whether the name `leaf` of the folder whose status is FOLDER lies on
  // the chain.
  bool on_chain(const struct stat& folder, const std::string& leaf) const;
  // Where the name leads, as lines show it (shown_path of folder and leaf).
  std::string shown_target() const;

 private:
  // The looks below fill a look; nothing else writes one.
  friend ResolvedName resolve_name(const std::string& name);
  friend ResolvedName resolve_again(const ResolvedName& earlier);
  friend ResolvedName resolve_beside(const ResolvedName& earlier, const std::string& leaf);
  // The walk of GIVEN (the name, or its last component) from the folder
  // open as CUR (taken over), whose path as the system finds it is REAL;
  // GIVEN_FOLDER is the name's folder part as lines show it.
  static void walk(ResolvedName& r, int cur, const std::string& real, const std::string& given,
                   const std::string& given_folder);

  WrittenFile found_;
  std::string name_;
  int name_folder_fd_ = -1;
  struct stat name_folder_st_ {};
  std::string name_folder_, name_leaf_;
  std::string name_folder_real_;  // the name's folder's path as the system finds it (links resolved)
  int folder_fd_ = -1;
  struct stat folder_st_ {};
  int file_fd_ = -1;
  struct stat file_st_ {};
  // Each name on the chain that held a link or the file (the name itself,
  // each link a leaf link led to, the file), as its folder and leaf.
  struct Place {
    dev_t dev = 0;
    ino_t ino = 0;
    std::string leaf;
  };
  std::vector<Place> places_;
  Shape shape_ = Shape::None;
  bool shape_linked_ = false;
};
// A name that ends in "/" or "/." names a folder, as the system takes it:
// a file there fails with ENOTDIR, a link there is followed, and where
// nothing has the name it fails (ENOENT), never a name to make; a name of
// PATH_MAX bytes or more fails with ENAMETOOLONG. A failed look holds the
// system's error.
ResolvedName resolve_name(const std::string& name);
// The name looked at again from the folder an earlier look found it in
// (held by that look's descriptor, never looked up again by its path): what
// its last component holds now, its links judged anew. Where the earlier
// look reached no folder, the name is looked at whole.
ResolvedName resolve_again(const ResolvedName& earlier);
// Another name of the folder an earlier look found its name in (its
// backup, a scratch name): LEAF looked at from that folder's descriptor,
// never by a path. Its name is the earlier name's folder part and LEAF.
ResolvedName resolve_beside(const ResolvedName& earlier, const std::string& leaf);
// One look at a name found without regard to letter case: the look at the
// name itself where it holds a file (a FIFO, a device or a link to one
// included, so that a reader says what it is), otherwise the look, from the
// same folder's descriptor, at the name of that folder that differs only in
// letter case and leads to a regular file (the first in byte order where
// there are several); the look at the name itself when there is none. Its
// `name` is the name found, with the given folder part.
ResolvedName resolve_found(const std::string& name);

// A stand-in called at the end of each resolve_name, with its result: a
// test changes the folders or links there, as another program might right
// after the look. Returns the previous one; nullptr removes it.
using AfterResolve = void (*)(const ResolvedName& resolved);
AfterResolve set_after_resolve(AfterResolve after);

// The rule another user's symbolic link is judged by: followed only where
// the system's protected links would follow it (the folder holding it,
// whose status is FOLDER, is not both sticky and writable by all, or the
// folder's owner owns the link) and it leads to something (TARGET_OWNER)
// of the link's own owner. A link of the running user's own is followed.
bool link_followed(const struct stat& link, const struct stat& folder, uid_t target_owner);

// What a file a name leads to is on disk, so that a later look can tell
// whether another program has changed or replaced it meanwhile, and where a
// write of the name goes (its look), so that a name that no longer leads
// there is not written through.
struct FileIdentity {
  bool known = false;  // the name led to a regular file
  bool none = false;   // nothing had the name when it was judged (a name chosen for a new file)
  std::string name;    // the name looked at
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long modified_ns = 0;
  bool linked = false;              // the name is a symbolic link (or a chain of them) to the file
  dev_t folder_dev = 0;             // the folder of the file (through the links), by identity
  ino_t folder_ino = 0;
  std::string leaf;                 // the file's name in that folder
  dev_t name_folder_dev = 0;        // the folder of the name itself
  ino_t name_folder_ino = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity file_identity(const ResolvedName& resolved);

// Whether the look failed for a cause of its own (no descriptor or memory
// left, a folder on the way that may not be searched), not because its path
// no longer leads to a folder (ENOENT, ENOTDIR): it then tells nothing of
// where the name leads, and nothing is to be taken for another program's
// change.
bool look_failed_itself(const ResolvedName& look);

// Whether a write of NAME, which now leads as TARGET (its look's found) to a
// regular file in the folder whose status is TARGET_FOLDER, would no longer
// go where it went when READ was taken: empty when it goes there (the file
// itself may have been replaced by another program's save); otherwise what
// the name is now: "it is now a link to T" (a name read as a regular file,
// or one read as a link, that is now a link), "it now leads to T" (a link
// that now leads to another file), "its folder is no longer the one it was
// read from" (the folder holding the name was replaced, whatever the name
// holds now), "it is no longer the link it was when read" (a name read as a
// link that is now a regular file). A name that is a regular file now, read
// as one, in the folder it was read from, goes where it went. (This form
// judges the links alone; the forms below first compare the name's folder.)
std::string moved_since(const FileIdentity& READ, const WrittenFile& TARGET, const struct stat& TARGET_FOLDER);
// The same on one look (its name's folder compared as the look holds it; a
// look that failed itself, look_failed_itself, is no change: empty).
std::string moved_since(const FileIdentity& READ, const ResolvedName& NOW);

// A path as lines show it: relative to the current folder when it lies in
// it, else as it is.
std::string shown_path(const std::string& path);

// The current directory.
std::string current_directory();

// A name built from data (a variable's name used as a file stem): every
// character that is not a letter, a digit, '-', '_' or '.' becomes '_'.
std::string safe_file_part(std::string_view text);

}  // namespace kebo
