#include "platform/files/write_outcome.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/source_mode.h"

namespace kebo {

namespace {

// The folder part of a name, as lines show it ("." for none).
std::string fs_folder(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// Where the new text went: " the new text is in K." or "... could not be kept."
std::string kept_clause(const WriteReport& r, Writer w) {
  const std::string what = w == Writer::Bitmap ? "the new bitmap" : "the new text";
  if (r.kept.empty()) return what + " could not be kept.";
  return r.kept_before ? what + " is already in " + r.kept + ", kept earlier." : what + " is in " + r.kept + ".";
}

// A user's name, or its number where the user database has none.
std::string user_name(uid_t user) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  while (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE) buffer.resize(buffer.size() * 2);
  return found != nullptr ? std::string(found->pw_name) : std::to_string(user);
}

std::string group_name(gid_t group) {
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group* found = nullptr;
  while (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == ERANGE) buffer.resize(buffer.size() * 2);
  return found != nullptr ? std::string(found->gr_name) : std::to_string(group);
}

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The system's cause of a step that failed, as the lines say it in
// brackets before their end: a sticky folder's refusal with whose file it
// was; else the system's own words where said_cause takes them, or where
// the text's own write or flush failed (a failing disk: EIO); "" where no
// cause of the run's own is known.
std::string cause_clause(const WriteReport& r) {
  if (r.sticky) {
    const std::string folder = fs_folder(r.sticky->name);
    return " (" + (folder == "." ? std::string("the current folder") : "the folder " + folder) +
           " is sticky: only the owner of " + r.sticky->name + ", " + user_name(r.sticky->owner) +
           ", may replace it)";
  }
  // The text itself could not be written (or flushed to disk): whatever
  // the system gave for it is its cause.
  const bool said = said_cause(r.error) || (r.text_failed && r.error != 0);
  return said ? std::string(" (") + std::strerror(r.error) + ")" : std::string();
}

}  // namespace

std::vector<std::string> given_lines(const WriteReport& REPORT) {
  std::vector<std::string> lines;
  const GivenBack& g = REPORT.given;
  if (REPORT.done != WholeWrite::Done || !g.replaced) return lines;
  const std::string& name = REPORT.name;
  if (g.owner_withheld) {
    const std::string was = user_name(g.was_owner);
    lines.push_back(name + " is now owned by " + user_name(g.owner) + " (it was owned by " + was +
                    "): this run read " + first_unread_by_user(g.was_owner) + ", which " + was + " may not read.");
  }
  if (g.group_withheld) {
    const std::string was = group_name(g.was_group);
    lines.push_back(name + " is now in group " + group_name(g.group) + " (it was in group " + was +
                    "): this run read " + first_unread_by_group(g.was_group) + ", which group " + was +
                    " may not read.");
  }
  if (g.owner_not_given) {
    // Another user's file written by the running user (its ACL or its group
    // lets it): the new file is the running user's, and only its new owner
    // or root can give it back.
    const std::string was = user_name(g.was_owner);
    lines.push_back(name + " is now owned by " + user_name(g.owner) + " (it was owned by " + was +
                    ", to whom this run may not give it back)" +
                    (g.owner_shut_out ? "; " + was + " can no longer read it." : "."));
  }
  if (g.group_not_given) {
    const std::string was = group_name(g.was_group);
    lines.push_back(name + " is now in group " + group_name(g.group) + " (it was in group " + was +
                    ", which this run may not give it)" +
                    (g.group_shut_out ? "; group " + was + " can no longer read it." : "."));
  }
  if (g.access_unread) {
    // What the file replaced granted beyond its owner could not be read
    // (no /proc, and the file not readable here): the new file is its
    // owner's alone, and that is said where it took something away.
    if ((g.was_mode & 077 & ~g.mode) != 0)
      lines.push_back(name + " is now " + octal(g.mode) + " (it was " + octal(g.was_mode) +
                      "): what it granted others could not be read, so it is its owner's alone.");
    return lines;
  }
  if (g.acl) {
    // A file with an ACL: each entry it lost, as its ACL named it.
    for (const AclEntry& e : g.lost) {
      std::string entry, file, who;
      switch (e.kind) {
        case AclKind::User:
          who = user_name(e.id);
          entry = "user:" + who + ":";
          file = first_unread_by_user(e.id);
          break;
        case AclKind::Group:
          entry = "group:" + group_name(e.id) + ":";
          who = "group " + group_name(e.id);
          file = first_unread_by_group(e.id);
          break;
        case AclKind::OwnGroup:
          entry = "group::";
          who = "its group";
          file = first_unread_by_group(g.group);
          break;
        case AclKind::Others:
          entry = "other::";
          who = "others";
          file = first_unread_by_others(g.group);
          break;
      }
      lines.push_back(name + " lost its ACL entry " + entry + perm_text(e.perm) + ": this run read " + file +
                      ", which " + who + " may not read.");
    }
    return lines;
  }
  const mode_t taken = g.was_mode & 0777 & ~g.mode;
  if (taken != 0) {
    const std::string group_out = (taken & 070) != 0 ? first_unread_by_group(g.group) : std::string();
    const std::string others_out = (taken & 07) != 0 ? first_unread_by_others(g.group) : std::string();
    std::string why;
    if (!group_out.empty() && group_out == others_out)
      why = group_out + ", which its group and others may not read";
    else if (!group_out.empty() && !others_out.empty())
      why = group_out + ", which its group may not read, and " + others_out + ", which others may not read";
    else if (!group_out.empty())
      why = group_out + ", which its group may not read";
    else
      why = others_out + ", which others may not read";
    lines.push_back(name + " is now " + octal(g.mode) + " (it was " + octal(g.was_mode) + "): this run read " + why +
                    ".");
  }
  return lines;
}

bool said_cause(int ERR) {
  return ERR == EMFILE || ERR == ENFILE || ERR == ENOMEM || ERR == EACCES || ERR == EPERM || ERR == EINVAL ||
         ERR == EROFS || ERR == ENOSPC || ERR == EDQUOT || ERR == EFBIG;
}

std::string backup_not_a_file_line(const std::string& NAME, const std::string& BACKUP, const std::string& WHAT) {
  return BACKUP + ", the name of " + NAME + "'s backup, is not a regular file (" + WHAT + "); " + NAME + " and " +
         BACKUP + " are as they were.";
}

std::string foreign_link_line(const std::string& NAME, const std::string& TO) {
  return NAME + " is a link of another user's (to " + TO + "); it is not written through";
}

std::string refusal_line(const std::string& NAME) { return refusal_line(resolve_name(NAME)); }

std::string refusal_line(const ResolvedName& LOOK) {
  const std::string& NAME = LOOK.name();
  const std::string kept = "; it is as it was.";
  const std::string shown_folder = LOOK.name_folder().empty() ? "." : LOOK.name_folder();
  // Whether the folder the look found the name in may have names made in it.
  auto folder_writable = [&] {
    return LOOK.name_folder_fd() >= 0 && faccessat(LOOK.name_folder_fd(), ".", W_OK | X_OK, 0) == 0;
  };
  switch (LOOK.kind()) {
    case WrittenFile::Kind::File:
      break;
    case WrittenFile::Kind::NotAFile:
      return NAME + " is not a regular file (" + shape_wording(LOOK.shape(), LOOK.shape_linked()) + ")" + kept;
    case WrittenFile::Kind::None:
      if (!folder_writable()) return NAME + " cannot be made (the folder " + shown_folder + " cannot be written).";
      return NAME + " cannot be made (" + std::strerror(ENOENT) + ").";
    case WrittenFile::Kind::Failed: {
      const std::string folder = fs_folder(NAME);
      const int err = LOOK.found().error;
      if (err == ENOENT) return NAME + " cannot be made (the folder " + folder + " does not exist).";
      if (err == ENOTDIR) return NAME + " cannot be made (" + folder + " is not a folder).";
      return NAME + " cannot be made (" + std::strerror(err) + ").";
    }
  }
  if (LOOK.refused()) return foreign_link_line(NAME, LOOK.shown_target()) + ".";
  if (faccessat(LOOK.folder_fd(), LOOK.found().leaf.c_str(), W_OK, 0) != 0) {
    const int err = errno;
    return NAME + " may not be written (" + std::strerror(err) + ")" + kept;
  }
  return NAME + " cannot be written" +
         (folder_writable() ? std::string() : " (the folder " + shown_folder + " cannot be written)") + kept;
}

std::vector<std::string> outcome_lines(const WriteReport& REPORT, Writer WRITER) {
  const WriteReport& r = REPORT;
  const std::string& N = r.name;
  const std::string& B = r.backup;
  const WholeWrite done = r.done;
  std::vector<std::string> lines;
  if (done == WholeWrite::Done) return lines;
  const bool changed = done == WholeWrite::Changed || done == WholeWrite::Moved ||
                       done == WholeWrite::BackupChanged || done == WholeWrite::ForeignLink ||
                       done == WholeWrite::NoPrivateFolder || done == WholeWrite::ReadUnknown;
  // The name after the error, for the writers whose error does not say it.
  if (WRITER == Writer::ResultFile || WRITER == Writer::MenuEdit || (WRITER == Writer::Settings && !changed))
    lines.push_back(N);
  // What a changed name is said with: SAVE's words, or the writer's own.
  std::string not_done;
  switch (WRITER) {
    case Writer::DataFile:
    case Writer::ResultFile:
    case Writer::Bitmap:
      not_done = "Not saved: ";
      break;
    case Writer::MenuAdd:
      not_done = "Not added: ";
      break;
    case Writer::MenuEdit:
    case Writer::Settings:
      break;
  }
  switch (done) {
    case WholeWrite::Done:
      break;
    case WholeWrite::Changed:
      lines.push_back(not_done + N + " was changed by another program during the save; " + kept_clause(r, WRITER));
      break;
    case WholeWrite::Moved:
      lines.push_back(not_done + N + " was changed by another program since this run read it: " + r.moved_how +
                      "; nothing was written through it, and " + kept_clause(r, WRITER));
      break;
    case WholeWrite::BackupChanged:
      lines.push_back(not_done + B + " was changed by another program during the save; " + N + " is as it was, and " +
                      kept_clause(r, WRITER));
      break;
    case WholeWrite::ForeignLink:
      lines.push_back(not_done + foreign_link_line(N, r.moved_how) +
                      (r.kept.empty() ? "; " + kept_clause(r, WRITER) : ", and " + kept_clause(r, WRITER)));
      break;
    case WholeWrite::ReadUnknown:
      lines.push_back(not_done + N + " is as it was: this run did not keep which file it read under that name, so "
                      "what the name holds now is not replaced, and " + kept_clause(r, WRITER));
      break;
    case WholeWrite::NoPrivateFolder:
      lines.push_back(not_done + N + " is as it was; no folder of this run's own could be made beside it (" +
                      r.moved_how + "), and " + kept_clause(r, WRITER));
      break;
    case WholeWrite::NotAFile:
      if (WRITER == Writer::ResultFile) {
        lines.push_back(refusal_line(N));
      } else if (WRITER == Writer::DataFile) {
        lines.push_back("Not saved: " + N + " is not a regular file, nor a link to one; it is as it was.");
      } else if (WRITER == Writer::MenuAdd) {
        lines.push_back("Not added: " + N + " is as it was.");
      } else if (WRITER == Writer::Bitmap) {
        lines.push_back(N + " is not written.");
      }
      break;
    case WholeWrite::BackupNotAFile:
      lines.push_back((WRITER == Writer::DataFile || WRITER == Writer::ResultFile ? "Not saved: " : not_done) +
                      backup_not_a_file_line(N, B, r.moved_how));
      break;
    case WholeWrite::OwnBackup:
      if (WRITER == Writer::Bitmap)
        lines.push_back(N + " is not written.");
      else
        lines.push_back("Not saved: " + N + " is a link to its own backup " + B + "; it is as it was.");
      break;
    case WholeWrite::BackupOnly:
      if (WRITER == Writer::Bitmap)
        lines.push_back(N + " is not written" + cause_clause(r) + ".");
      else
        lines.push_back((WRITER == Writer::DataFile ? "Not saved: " : "") + N + " is as it was" + cause_clause(r) +
                        "; " + B + " is now a copy of it" +
                        (r.older_kept.empty() ? "." : ", and the older " + B + " is in " + r.older_kept + "."));
      break;
    case WholeWrite::NotWritten:
    case WholeWrite::NotRenamed: {
      // No descriptor or memory left, no permission, a file system without
      // a call the write needs (neither a rename that keeps a name in use
      // nor links: EINVAL, then EPERM), a read-only one, a full one (or a
      // quota, a file-size limit; a failing disk where the text's own write
      // or flush failed): not another program's doing, and said with the
      // system's own cause so that it is not taken for anything else; a
      // sticky folder's refusal with whose file it was.
      const std::string said = cause_clause(r);
      const bool own_cause = !said.empty();
      const std::string cause = said + ".";
      if (WRITER == Writer::DataFile) {
        // "was not made" only where the look found no file at the name.
        lines.push_back("Not saved: " + (!r.existed && r.looked ? N + " was not made" + cause
                                         : B.empty()      ? N + " is as it was" + cause
                                                          : N + " and " + B + " are as they were" + cause));
      } else if (WRITER == Writer::MenuAdd) {
        lines.push_back("Not added: " + N + " is as it was" + cause);
      } else if (WRITER == Writer::Bitmap) {
        lines.push_back(N + " is not written" + cause);
      } else if (own_cause) {
        lines.push_back(N + " is not written" + cause);
      }
      break;
    }
  }
  // An older backup that a failed save could not give its name back.
  if (!r.older_kept.empty() && done != WholeWrite::BackupOnly)
    lines.push_back("The older " + B + " is in " + r.older_kept + ".");
  return lines;
}

}  // namespace kebo
