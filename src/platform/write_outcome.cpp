/*
 * Turns the result of a whole-file write into lines for the user. outcome_lines picks the wording
 * from the outcome and the writer, working from the report alone, except that a refused result
 * file goes to refusal_line, which asks the file system again for the reason. The small helpers
 * return pieces of sentences, so their punctuation has to fit the text their callers put around
 * them.
 */
#include "platform/write_outcome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kebo {

namespace {

// A file's name with its folder part ("" for the current folder).
std::string joined_path(const std::string& folder, const std::string& leaf) {
  // An empty folder adds no slash, since "/a.txt" would name a file in the root folder; "out" and
  // "a.txt" give "out/a.txt".
  return folder.empty() ? leaf : folder + "/" + leaf;
}

// What a name that is no regular file is, for the line that refuses it.
std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Where the new text went: " the new text is in K." or "... could not be kept."
std::string kept_clause(const WriteReport& r, Writer w) {
  // Starts in lower case with no blank before it, because callers run it on after "; " or "and ",
  // and ends the sentence with its full stop.
  const std::string what = w == Writer::Bitmap ? "the new bitmap" : "the new text";
  if (r.kept.empty()) return what + " could not be kept.";
  return r.kept_before ? what + " is already in " + r.kept + ", kept earlier." : what + " is in " + r.kept + ".";
}

}  // namespace

// Has no full stop, so that refusal_line can end it with one and outcome_lines can go on with what
// became of the text.
std::string foreign_link_line(const std::string& NAME, const std::string& TO) {
  return NAME + " is a link of another user's (to " + TO + "); it is not written through";
}

// Goes from the particular to the general: another user's link, a missing name, a wrong kind of
// file, missing permission, then the folder. The first that applies gives the line.
std::string refusal_line(const std::string& NAME) {
  const std::string kept = "; it is as it was.";
  auto not_a_file = [&](const std::string& what) { return NAME + " is not a regular file (" + what + ")" + kept; };
  struct stat seen {};
  const WrittenFile target = written_file(NAME);
  // Tested before the link branch below, which would follow such a link to a regular file and find
  // nothing to report.
  if (target.kind == WrittenFile::Kind::File && !target.foreign_link.empty())
    return foreign_link_line(NAME, shown_path(joined_path(target.folder, target.leaf))) + ".";
  // lstat looks at the name itself, so a dangling link passes here and is explained below. A
  // failure leaves out "it is as it was", since no file was found to speak of.
  if (lstat(NAME.c_str(), &seen) != 0) {
    // errno is saved first because the calls made by folder_problem may overwrite it.
    const int err = errno;
    const std::string folder = folder_problem(NAME);
    return NAME + " cannot be made (" + (folder.empty() ? std::string(std::strerror(err)) : folder) + ").";
  }
  if (S_ISLNK(seen.st_mode)) {
    struct stat led {};
    // stat follows the link, so its error tells a loop from a missing target; other errors, such
    // as a folder that may not be searched, are given in the system's words.
    if (stat(NAME.c_str(), &led) != 0) {
      const int err = errno;
      if (err == ELOOP) return not_a_file("a loop of links");
      if (err == ENOENT || err == ENOTDIR) return not_a_file("a link that leads nowhere");
      return NAME + " cannot be written (" + std::strerror(err) + ")" + kept;
    }
    if (!S_ISREG(led.st_mode)) return not_a_file("a link to " + kind_of(led.st_mode));
  } else if (!S_ISREG(seen.st_mode)) {
    return not_a_file(kind_of(seen.st_mode));
  }
  // The name now leads to a regular file. access follows links, so the permission tested is that
  // of the file at the end.
  if (access(NAME.c_str(), W_OK) != 0) {
    const int err = errno;
    return NAME + " may not be written (" + std::strerror(err) + ")" + kept;
  }
  // A writable file can still be refused, because a whole write makes its temporary in the folder
  // and renames it there.
  const std::string folder = folder_problem(NAME);
  return NAME + " cannot be written" + (folder.empty() ? std::string() : " (" + folder + ")") + kept;
}

std::vector<std::string> outcome_lines(const WriteReport& REPORT, Writer WRITER) {
  const WriteReport& r = REPORT;
  const std::string& N = r.name;
  const std::string& B = r.backup;
  const WholeWrite done = r.done;
  std::vector<std::string> lines;
  if (done == WholeWrite::Done) return lines;
  // These outcomes get a full sentence from every writer, with the file named in it, so Settings
  // needs no separate line for the name.
  const bool changed = done == WholeWrite::Changed || done == WholeWrite::Moved ||
                       done == WholeWrite::BackupChanged || done == WholeWrite::ForeignLink ||
                       done == WholeWrite::NoPrivateFolder;
  // The name after the error, for the writers whose error does not say it.
  if (WRITER == Writer::ResultFile || WRITER == Writer::MenuEdit || (WRITER == Writer::Settings && !changed))
    lines.push_back(N);
  // What a changed name is said with: SAVE's words, or the writer's own.
  std::string not_done;
  // MenuEdit and Settings leave not_done empty, so their sentences start with the file's name.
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
      // moved_how depends on the outcome: here how the name changed, for ForeignLink where the
      // link leads, for NoPrivateFolder why no folder could be made.
      lines.push_back(not_done + N + " was changed by another program since this run read it: " + r.moved_how +
                      "; nothing was written through it, and " + kept_clause(r, WRITER));
      break;
    case WholeWrite::BackupChanged:
      lines.push_back(not_done + B + " was changed by another program during the save; " + N + " is as it was, and " +
                      kept_clause(r, WRITER));
      break;
    case WholeWrite::ForeignLink:
      // The link sentence already holds a semicolon, so a kept text is joined with ", and" and a
      // lost one with a second "; ".
      lines.push_back(not_done + foreign_link_line(N, r.moved_how) +
                      (r.kept.empty() ? "; " + kept_clause(r, WRITER) : ", and " + kept_clause(r, WRITER)));
      break;
    case WholeWrite::NoPrivateFolder:
      lines.push_back(not_done + N + " is as it was; no folder of this run's own could be made beside it (" +
                      r.moved_how + "), and " + kept_clause(r, WRITER));
      break;
    case WholeWrite::NotAFile:
      // MenuEdit and Settings add nothing here; the bare name pushed above is their whole report.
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
    case WholeWrite::OwnBackup:
      if (WRITER == Writer::Bitmap)
        lines.push_back(N + " is not written.");
      else
        lines.push_back("Not saved: " + N + " is a link to its own backup " + B + "; it is as it was.");
      break;
    case WholeWrite::BackupOnly:
      if (WRITER == Writer::Bitmap)
        lines.push_back(N + " is not written.");
      else
        lines.push_back((WRITER == Writer::DataFile ? "Not saved: " : "") + N + " is as it was; " + B +
                        " is now a copy of it.");
      break;
    case WholeWrite::NotWritten:
    case WholeWrite::NotRenamed:
      // Example for DataFile: with existed false, "a.dat was not made."; with no backup name,
      // "a.dat is as it was."; with backup a.bak, "a.dat and a.bak are as they were." The other
      // writers not named here report only the bare name pushed above.
      if (WRITER == Writer::DataFile) {
        lines.push_back("Not saved: " + (!r.existed       ? N + " was not made."
                                         : B.empty()      ? N + " is as it was."
                                                          : N + " and " + B + " are as they were."));
      } else if (WRITER == Writer::MenuAdd) {
        lines.push_back("Not added: " + N + " is as it was.");
      } else if (WRITER == Writer::Bitmap) {
        lines.push_back(N + " is not written.");
      }
      break;
  }
  return lines;
}

}  // namespace kebo
