#include "data/datawriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "console/messages.h"
#include "console/questions.h"
#include "data/dyadstore.h"
#include "data/filenames.h"
#include "data/record_parser.h"
#include "data/settings.h"
#include "kebo_limits.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/files/name_claim.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int VALUE_WIDTH = 15;  // F15.7
constexpr int VALUE_DECIMALS = 7;
constexpr int EXPONENT_WIDTH = 14;  // the exponent form after its blank
constexpr int EXPONENT_DIGITS = 8;  // most digits after the point that can fit
constexpr int NAME_FIELD = 9;       // A9 fields of the names line
constexpr int GROUP_WIDTH = 2;      // I2
constexpr int ID_WIDTH = 5;         // I5

// An integer in its field, or in its own width when it does not fit, so that
// the line can still be read back.
std::string int_field(int v, int w) {
  std::string field = format_I(v, w);
  if (field.find('*') != std::string::npos) field = std::to_string(v);
  return field;
}

std::string name_field(std::string name) {
  if (name.size() > static_cast<std::size_t>(NAMELEN)) name.resize(NAMELEN);
  name.resize(NAME_FIELD, ' ');
  return name;
}

// One record line: group, ego, alter and the values of `value(v)`.
template <class Value>
void write_record(std::ostream& out, int group, int ego, int alter, int nvars, double missval, Value value) {
  std::string line =
      int_field(group, GROUP_WIDTH) + " " + int_field(ego, ID_WIDTH) + " " + int_field(alter, ID_WIDTH) + " ";
  for (int v = 1; v <= nvars; ++v) line += data_value_field(value(v), missval);
  line += ' ';
  out << line << '\n';
}

}  // namespace

std::string data_value_field(double v, double MISSVAL) {
  if (!std::isfinite(v)) v = MISSVAL;
  if (!std::isfinite(v)) v = 0.0;  // a missing code that is not finite cannot be written at all
  std::string fixed = format_F(v, VALUE_WIDTH, VALUE_DECIMALS);
  // A negative value that rounds to zero is written as zero, without a sign,
  // so that the text read back saves to the same text.
  if (fixed.find_first_of("123456789*") == std::string::npos) return format_F(0.0, VALUE_WIDTH, VALUE_DECIMALS);
  if (fixed[0] == ' ') return fixed;
  for (int digits = EXPONENT_DIGITS; digits >= 0; --digits) {
    char buf[40];
    int len = std::snprintf(buf, sizeof buf, "%.*E", digits, v);
    if (len <= EXPONENT_WIDTH) return std::string(static_cast<std::size_t>(VALUE_WIDTH - len), ' ') + buf;
  }
  return fixed;  // not reached: one significant digit always fits
}

std::string names_not_kept_line(const std::string& NAME, const std::string* VARNAME, int NVARS) {
  std::vector<std::string> lost;
  for (int v = 1; v <= NVARS; ++v) {
    if (VARNAME[v] != default_var_name(v)) lost.push_back(shown_escaped(VARNAME[v]));
  }
  if (lost.empty()) return {};
  const std::string read_back = NVARS == 1   ? "its variable is called " + default_var_name(1)
                                : NVARS == 2 ? "its variables are called " + default_var_name(1) + " and " +
                                                   default_var_name(2)
                                             : "its variables are called " + default_var_name(1) + " to " +
                                                   default_var_name(NVARS);
  const std::string names = and_joined(lost);
  return NAME + " has no names line, as the file read had none: read back, " + read_back + ", so " +
         (lost.size() == 1 ? "the name " + names + " is" : "the names " + names + " are") + " not kept.";
}

int write_data_file(std::ostream& out, bool HAVENAMES, const std::string* VARNAME, bool DIAGOUT, LoadedFile* PICTURE) {
  const DyadStor& s = DYADSTOR;
  const DataSet& ds = DATASET;
  const int nvars = s.NVARS;
  const double missval = DATAOPTS.MISSVAL;
  out << "$NVAR:" << format_I(nvars, 3) << '\n';
  int line = 1;  // the file line last written
  if (HAVENAMES) {
    ++line;
    std::string line = name_field("Group") + name_field("Ego") + name_field("Alter");
    for (int v = 1; v <= nvars; ++v) line += name_field(VARNAME[v]);
    out << line << ' ' << '\n';
  }
  const int n = s.NDYADS;
  auto at = [](int i) { return static_cast<std::size_t>(i); };
  // The self records due in each group: each of the file's, once, under the
  // number it has; under DIAGOUT also those IMPORT made (no line of a file),
  // and one of missing values (-1) for each person of a group's records that
  // has none and that no other number holds.
  constexpr int MISSING_ONE = -1;
  std::vector<std::map<int, std::vector<int>>> due(MAXGROUPS + 1);  // by group: person, its self records
  const LoadedFile& file = ds.LOADED;
  // A person has a self record when the data set or the file (past the stop
  // of a load in part too) holds one: none is made up for it.
  std::vector<bool> has_self(MAXID + 1, false);
  for (std::size_t k = 0; k < file.SELFRECS.size(); ++k) {
    const FileRecord& r = file.SELFRECS[k].REC;
    if (r.EGO >= 1 && r.EGO <= MAXID) has_self[at(r.EGO)] = true;
  }
  for (const FileRecord& r : file.PAST)
    if (r.EGO == r.ALTER && r.EGO >= 1 && r.EGO <= MAXID) has_self[at(r.EGO)] = true;
  std::vector<bool> own(MAXGROUPS + 1, false);  // the group's self records are placed among its records
  for (int d = 1; d <= n; ++d) {
    const int g = s.COMID[at(d)];
    if (g >= 1 && g <= MAXGROUPS) own[at(g)] = true;
  }
  std::vector<int> rest;  // self records of numbers that hold no record of two persons: after the records
  for (std::size_t k = 0; k < file.SELFRECS.size(); ++k) {
    const FileRecord& r = file.SELFRECS[k].REC;
    if (r.LINE < 1 && !DIAGOUT) continue;
    if (r.G >= 1 && r.G <= MAXGROUPS && own[at(r.G)]) {
      due[at(r.G)][r.EGO].push_back(static_cast<int>(k));
    } else {
      rest.push_back(static_cast<int>(k));
    }
  }
  if (DIAGOUT) {
    std::vector<int> number_of(MAXID + 1, 0);  // the one number holding the person; -1: more than one
    auto hold = [&](int id, int g) {
      if (id < 1 || id > MAXID) return;
      int& held = number_of[at(id)];
      held = held == 0 || held == g ? g : -1;
    };
    // Only a person the store's records hold gets one: a person the file
    // holds past the stop alone has no record in the file written, and a
    // self record of it would be one of a person no other record of its
    // group holds.
    std::vector<bool> in_store(MAXID + 1, false);
    for (int d = 1; d <= n; ++d) {
      hold(s.EGO[at(d)], s.COMID[at(d)]);
      hold(s.ALTER[at(d)], s.COMID[at(d)]);
      for (int id : {s.EGO[at(d)], s.ALTER[at(d)]})
        if (id >= 1 && id <= MAXID) in_store[at(id)] = true;
    }
    for (const SelfRecord& r : file.SELFRECS) hold(r.REC.EGO, r.REC.G);
    for (const FileRecord& r : file.PAST) {
      hold(r.EGO, r.G);
      hold(r.ALTER, r.G);
    }
    for (int id = 1; id <= MAXID; ++id) {
      const int g = number_of[at(id)];
      if (g >= 1 && g <= MAXGROUPS && in_store[at(id)] && !has_self[at(id)]) due[at(g)][id].push_back(MISSING_ONE);
    }
  }
  int lines = 0;
  // The picture of the file written: each record's line, and each self
  // record written with its line (its values where they were; one made up
  // takes DIAGS's row of its person, which the caller sets).
  std::vector<bool> written(file.SELFRECS.size(), false);
  if (PICTURE != nullptr) {
    PICTURE->clear();
    PICTURE->LINES.assign(at(n) + 1, 0);
  }
  auto write_self = [&](int g, int id, int k) {
    write_record(out, g, id, id, nvars, missval,
                 [&](int v) { return k == MISSING_ONE ? missval : ds.SELFVALUE(at(k), v); });
    ++lines;
    ++line;
    if (PICTURE == nullptr) return;
    SelfRecord& made = PICTURE->SELFRECS.emplace_back();
    made.REC = {g, id, id, line};
    if (k == MISSING_ONE) return;
    written[at(k)] = true;
    const SelfRecord& was = file.SELFRECS[at(k)];
    if (was.SPARE < 0) return;
    made.SPARE = static_cast<int>(PICTURE->SPARE.size() / MAXVARS);
    const auto from = file.SPARE.begin() + static_cast<std::ptrdiff_t>(at(was.SPARE) * MAXVARS);
    PICTURE->SPARE.insert(PICTURE->SPARE.end(), from, from + MAXVARS);
  };
  // The self records of person ID in group G still due, written now.
  auto diagonal = [&](int g, int id) {
    if (g < 1 || g > MAXGROUPS) return;
    auto it = due[at(g)].find(id);
    if (it == due[at(g)].end()) return;
    for (int k : it->second) write_self(g, id, k);
    due[at(g)].erase(it);
  };
  // By group: the persons its records hold, ascending, once each.
  std::vector<std::vector<int>> persons_of(MAXGROUPS + 1);
  for (int d = 1; d <= n; ++d) {
    const int g = s.COMID[at(d)];
    if (g < 1 || g > MAXGROUPS) continue;
    persons_of[at(g)].push_back(s.EGO[at(d)]);
    persons_of[at(g)].push_back(s.ALTER[at(d)]);
  }
  for (std::vector<int>& ids : persons_of) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  }
  std::vector<bool> run_met(MAXGROUPS + 1, false);  // a run of the group's records was closed
  // Closes the run of records FIRST..d of one group: its last ego's self
  // record, then, ascending, those of the run's persons not yet written (a
  // run out of the standard order) and, after the group's first run, those
  // of persons no record of the group holds. So each self record goes with
  // the run that first holds its person: the records of one number for two
  // groups (two classes) are written each with its own self records.
  auto close_group = [&](int first, int d) {
    const int g = s.COMID[at(d)];
    diagonal(g, s.EGO[at(d)]);
    if (g < 1 || g > MAXGROUPS || due[at(g)].empty()) return;
    std::vector<int> run;
    for (int k = first; k <= d; ++k) {
      run.push_back(s.EGO[at(k)]);
      run.push_back(s.ALTER[at(k)]);
    }
    std::sort(run.begin(), run.end());
    const std::vector<int>& held = persons_of[at(g)];
    const bool group_first = !run_met[at(g)];
    run_met[at(g)] = true;
    std::vector<int> now;
    for (const auto& [id, selfs] : due[at(g)]) {
      if (std::binary_search(run.begin(), run.end(), id) ||
          (group_first && !std::binary_search(held.begin(), held.end(), id)))
        now.push_back(id);
    }
    for (int id : now) diagonal(g, id);
  };
  if (n >= 1) diagonal(s.COMID[1], s.EGO[1]);
  int run_first = 1;  // the first record of the run being written
  for (int d = 1; d <= n; ++d) {
    write_record(out, s.COMID[at(d)], s.EGO[at(d)], s.ALTER[at(d)], nvars, missval, [&](int v) { return s.VARS(v, d); });
    ++lines;
    ++line;
    if (PICTURE != nullptr) PICTURE->LINES[at(d)] = line;
    if (d == n || s.COMID[at(d) + 1] != s.COMID[at(d)]) {
      close_group(run_first, d);
      run_first = d + 1;
      if (d != n) diagonal(s.COMID[at(d) + 1], s.EGO[at(d) + 1]);
    } else if (s.ALTER[at(d)] < s.EGO[at(d)] && s.ALTER[at(d) + 1] > s.EGO[at(d) + 1]) {
      diagonal(s.COMID[at(d)], s.EGO[at(d)]);
    }
  }
  for (int k : rest) write_self(file.SELFRECS[at(k)].REC.G, file.SELFRECS[at(k)].REC.EGO, k);
  if (PICTURE != nullptr) {
    // The self records not written (IMPORT's, without "Add diagonals") stay
    // with the data set, of no line of the file.
    for (std::size_t k = 0; k < file.SELFRECS.size(); ++k) {
      if (written[k]) continue;
      SelfRecord kept = file.SELFRECS[k];
      kept.REC.LINE = 0;
      if (kept.SPARE >= 0) {
        const auto from = file.SPARE.begin() + static_cast<std::ptrdiff_t>(at(kept.SPARE) * MAXVARS);
        kept.SPARE = static_cast<int>(PICTURE->SPARE.size() / MAXVARS);
        PICTURE->SPARE.insert(PICTURE->SPARE.end(), from, from + MAXVARS);
      }
      PICTURE->SELFRECS.push_back(kept);
    }
    // The groups a stop cut stay cut: the file written holds only their part.
    std::vector<int> cut = file.CUT;
    for (const FileRecord& r : file.PAST) cut.push_back(r.G);
    std::sort(cut.begin(), cut.end());
    cut.erase(std::unique(cut.begin(), cut.end()), cut.end());
    PICTURE->CUT = std::move(cut);
  }
  return lines;
}

SaveResult SAVEFILE(bool HAVENAMES, const std::string& DATANAME, const std::string* VARNAME, bool DIAGOUT,
                    const FileIdentity* LOADED, FileIdentity* OTHERS,
                    const std::function<void(SaveResult&)>& WRITTEN) {
  SaveResult result;
  bool& IERR = result.IERR;
  const std::string name = trimmed(DATANAME);
  if (name.empty()) {
    ERRMESS(181, IERR);
    return result;
  }
  // The file as this run read or saved it, when it was this name's: a name
  // that no longer leads there (a link put in its place) is not written
  // through, and no lock is made beside what it leads to now.
  const bool read_here = LOADED != nullptr && LOADED->known && LOADED->name == name;
  // Read under this name without an identity kept: what the name holds now
  // is never replaced (the text is kept beside it, and the line says so).
  const bool read_unknown =
      LOADED != nullptr && !LOADED->known && !LOADED->none && !name.empty() && LOADED->name == name;
  // One look at the name: the lock lies in the folder it found, and every
  // later look is taken from that folder's descriptor, never by the path.
  ResolvedName look = resolve_name(name);
  const bool moved = (read_here && !moved_since(*LOADED, look).empty()) || read_unknown;
  // Under the data file's lock, which every run takes to save it: of two
  // saves at one moment the second waits, so that its backup holds the
  // first's text; the wait is said, with what it waits for.
  std::string why;
  FileLock lock;
  if (!moved) {
    lock = FileLock::take(look, why, FileLock::DEFAULT_WAIT_MS, [&name](const std::string& held) {
      con().both(free_form("Another run of KEBO holds the lock of " + name + " (" + held + "); waiting up to " +
                           std::to_string(FileLock::DEFAULT_WAIT_MS / 1000) + " seconds for it."));
    });
    if (!lock.held()) {
      ERRMESS(181, IERR);
      con().both(free_form("Not saved: " + name + " cannot be locked: " + why + "; it is as it was."));
      return result;
    }
  }
  // The new text goes to a temporary file first and takes the name only when
  // it was written whole; the previous version then becomes the backup. A
  // file that does not exist yet (the first save of imported data) has none.
  // What the name holds now that the lock is held (another run's save may
  // have replaced the file meanwhile), from the folder the lock lies in.
  if (!moved) look = resolve_again(look);
  // A name chosen for a new file where nothing had it (IMPORT's output
  // name): a file another program put there since is not this run's to
  // replace. It stays as it is, and the text is kept beside it.
  if (LOADED != nullptr && LOADED->none && LOADED->name == name && look.kind() != WrittenFile::Kind::None &&
      !look_failed_itself(look)) {
    FileIdentity unknown;
    unknown.name = name;
    const WriteReport kept = write_whole(
        std::move(look),
        [&](std::ostream& out) { write_data_file(out, HAVENAMES, VARNAME, DIAGOUT); },
        std::string(), &unknown);
    ERRMESS(181, IERR);
    if (kept.done != WholeWrite::ReadUnknown) {
      for (const std::string& line : outcome_lines(kept, Writer::DataFile)) con().both(free_form(line));
      return result;
    }
    con().both(free_form("Not saved: " + name + " is as it was: nothing had that name when it was chosen, and " +
                         "another program has put a file there since, which this run does not replace; " +
                         (kept.kept.empty() ? "the new text could not be kept." : "the new text is in " + kept.kept + ".")));
    return result;
  }
  const bool existing = look.kind() == WrittenFile::Kind::File;
  const std::string backup = backup_name(name);
  // Changed on disk since this run read or saved it: by another run or
  // program, whose text the backup then keeps.
  const FileIdentity now = file_identity(look);
  const bool changed_on_disk = existing && read_here && !(now == *LOADED);
  // The backup's name, looked at from the folder the look found the name in
  // (the backup lies beside it), never by its path.
  const ResolvedName backup_look = resolve_beside(look, std::filesystem::path(backup).filename().string());
  // Another program's version that an earlier save made the backup is kept
  // before this save's backup takes its name.
  if (existing && !read_unknown && OTHERS != nullptr && OTHERS->known && file_identity(backup_look) == *OTHERS) {
    const std::string kept = keep_copy(backup_look);
    if (kept.empty()) {
      ERRMESS(181, IERR);
      con().both(free_form("Not saved: " + backup + " holds another program's version of " + name +
                           ", which could not be kept elsewhere; " + name + " and " + backup + " are as they were."));
      return result;
    }
    con().both(free_form(backup + " held another program's version of " + name + "; it is kept as " + kept + "."));
    *OTHERS = FileIdentity{};
  }
  int lines = 0;
  WriteReport done = write_whole(
      std::move(look),
      [&](std::ostream& out) {
        lines = write_data_file(out, HAVENAMES, VARNAME, DIAGOUT, &result.PICTURE);
      },
      existing && !read_unknown ? backup : std::string(), read_here || read_unknown ? LOADED : nullptr);
  if (done.done != WholeWrite::Done) {
    ERRMESS(181, IERR);
    for (const std::string& line : outcome_lines(done, Writer::DataFile)) con().both(free_form(line));
    return result;
  }
  // The file is written: recorded now, by moves, before anything that could
  // fail (a line, an allocation).
  result.NLINES = lines;
  result.SAVED = std::move(done.written);
  if (WRITTEN) WRITTEN(result);
  // The names as they lead now: where the folder the save's look found them
  // in is no longer at its path (another program renamed it, or put another
  // in its place), the lines name that folder where it is.
  std::string shown_name = name, shown_backup = backup;
  if (backup_look.name_folder_fd() >= 0) {
    const std::string& given = backup_look.name_folder();
    const std::string now = write_steps::folder_now(backup_look.name_folder_fd(), given);
    if (now != given) {
      shown_name = write_steps::joined(now, std::filesystem::path(name).filename().string());
      shown_backup = write_steps::joined(now, std::filesystem::path(backup).filename().string());
    }
  }
  con().both(free_form(existing ? "Changed file saved to " + shown_name + "; old given .bak extension: " +
                                      shown_backup + "."
                                : "New data file saved to " + shown_name + "."));
  // What the file replaced was given less than it had (its owner, its group, its permissions), and why.
  for (const std::string& line : given_lines(done)) con().both(free_form(line));
  if (changed_on_disk) {
    con().both(free_form(shown_name + " had been changed on disk since this run read it; that version is now " +
                         shown_backup + "."));
    if (OTHERS != nullptr) *OTHERS = file_identity(resolve_again(backup_look));
  }
  return result;
}

void say_leftover_temporaries(const std::string& DATANAME) {
  namespace fs = std::filesystem;
  const std::string name = trimmed(DATANAME);
  // Beside the data file and its backup (and the file a linked data file
  // leads to), the settings file and the menu files, then any other in the
  // current folder (a result file whose write was cut off); each named once.
  std::vector<std::string> beside;
  if (!name.empty()) beside = {name, backup_name(name)};
  for (const char* other : {SETTINGS_FILE, "kebo.mnu", "KEBOMNU.BAK", "comb.mnu"}) beside.emplace_back(other);
  std::vector<std::string> where;
  for (const std::string& n : beside) {
    where.push_back(n);
    // Beside the file a link of the name leads to (as a write finds it; not
    // through another user's link that is not followed).
    const ResolvedName look = resolve_name(n);
    if (look.kind() == WrittenFile::Kind::File && look.linked() && !look.refused())
      where.push_back((fs::path(look.found().folder) / look.found().leaf).string());
  }
  // Each name once, however many ways it was found.
  auto once = [](const std::vector<std::string>& found) {
    std::vector<std::string> names;
    std::vector<fs::path> said;
    for (const std::string& left : found) {
      std::error_code ec;
      fs::path one = fs::weakly_canonical(left, ec);
      if (ec) one = left;
      if (std::find(said.begin(), said.end(), one) != said.end()) continue;
      said.push_back(one);
      names.push_back(left);
    }
    return names;
  };
  std::vector<std::string> found, kept;
  for (const std::string& n : where) {
    for (const std::string& left : leftover_temporaries(n)) found.push_back(left);
    for (const std::string& text : kept_texts(n)) kept.push_back(text);
  }
  for (const std::string& left : leftover_temporaries_in("")) found.push_back(left);
  for (const std::string& text : kept_texts_in("")) kept.push_back(text);
  std::string listed;
  // Names found in a folder are shown escaped: a name may hold anything.
  for (const std::string& left : once(found)) {
    listed += ' ';
    listed += shown_escaped(left);  // (appended in two steps: g++ 12 warns falsely on " " + a temporary)
  }
  if (!listed.empty()) con().both(free_form("Files left by a save that did not finish (remove them when not needed):" + listed));
  // A text kept by a write that could not put it in place may be the only
  // copy of changes: each is named in a line of its own.
  for (const std::string& text : once(kept))
    con().both(free_form(shown_escaped(text) + " holds a text a save could not put in place."));
  // The scratch name of STRUCTURE R's swap of the menu files, holding a file:
  // a run killed between the swap's renames left the menu there.
  {
    const ResolvedName scratch = resolve_found("KEBO9.SCR");
    if (scratch.kind() == WrittenFile::Kind::File && !scratch.linked()) {
      const ResolvedName menu = resolve_found("kebo.mnu");
      con().both(free_form(swap_scratch_line(shown_escaped(scratch.name()), shown_escaped(menu.name()))));
    }
  }
  // The claims of names that runs killed while they ran left: they hold no
  // name any more, and go.
  std::string marks;
  for (const std::string& mark : remove_left_claims("")) {
    marks += ' ';
    marks += shown_escaped(mark);
  }
  if (!marks.empty()) con().both(free_form("Removed the name claims of runs that did not finish:" + marks));
}

namespace {

// Whether a save of the data set writes over the file it was read from
// (or its file is not known).
bool saves_over_file_read() {
  const DataSet& ds = DATASET;
  return ds.LOADED.NAME.empty() || trimmed(ds.DATANAME) == ds.LOADED.NAME;
}

// What of the file read the data set lacks, one clause each, the file
// called OF: "Only N records of OF were read" (PARTLOAD, N the record lines
// read), "Only N of OF's M variables were read" (FILEVARS), "Only the first
// N values of each record of OF were read" (LONGRECORDS).
std::vector<std::string> unread_parts(const std::string& OF, const std::string& OFS) {
  const DataSet& ds = DATASET;
  std::vector<std::string> unread;
  // "1 record ... was", "2 records ... were".
  const auto counted = [](int n, const char* one, const char* more) {
    return std::to_string(n) + " " + (n == 1 ? one : more);
  };
  if (ds.PARTLOAD) {
    unread.push_back("Only " + counted(ds.LINESREAD, "record", "records") + " of " + OF +
                     (ds.LINESREAD == 1 ? " was read" : " were read"));
  }
  if (ds.FILEVARS > 0) {
    unread.push_back("Only " + std::to_string(ds.NVARREAD) + " of " + OFS + " " + std::to_string(ds.FILEVARS) +
                     (ds.NVARREAD == 1 ? " variables was read" : " variables were read"));
  }
  if (ds.LONGRECORDS > 0) {
    unread.push_back("Only the first " + counted(ds.LONGRECORDS, "value", "values") + " of each record of " + OF +
                     (ds.LONGRECORDS == 1 ? " was read" : " were read"));
  }
  return unread;
}

}  // namespace

bool save_data_set(bool DIAGOUT) {
  // Made ready before the write: once the file is written, its record is
  // put in place by moves alone.
  std::string ondisk_name = DATASET.DATANAME;
  std::string picture_name = trimmed(DATASET.DATANAME);
  // A part saved under another name than its file's: the file read stays
  // as it is, and the line says what the new one holds.
  std::vector<std::string> elsewhere;
  const std::string read_from = DATASET.LOADED.NAME;
  if (!saves_over_file_read()) elsewhere = unread_parts(read_from, read_from + "'s");
  const std::function<void(SaveResult&)> written = [&](SaveResult& saved) {
    DataSet& ds = DATASET;
    const int lines = saved.NLINES;
    ds.ONDISKNAME.swap(ondisk_name);
    ds.ONDISKID = std::move(saved.SAVED);  // the file the save put at the name, not a second look at it
    ds.DATACHANGED = false;
    ds.PARTLOAD = false;  // the file now holds what the store holds
    ds.FILEVARS = 0;
    ds.LONGRECORDS = 0;
    ds.NVARREAD = DYADSTOR.NVARS;
    if (lines >= 1) ds.NRECREAD = lines;  // a count of 0 would offer to read nothing next time
    // The data set's picture of its file is the file written: every record
    // with its line; a self record of missing values made up is its
    // person's one self record now.
    ds.LOADED = std::move(saved.PICTURE);
    ds.LOADED.NAME.swap(picture_name);
    for (const SelfRecord& r : ds.LOADED.SELFRECS) {
      const int id = r.REC.EGO;
      if (r.SPARE >= 0 || r.REC.LINE < 1 || id < 1 || id > MAXID || ds.DIAGREAD[static_cast<std::size_t>(id)]) continue;
      ds.DIAGREAD[static_cast<std::size_t>(id)] = true;
      for (int v = 1; v <= MAXVARS; ++v) ds.DIAGS(id, v) = DATAOPTS.MISSVAL;
    }
    ++ds.SAVES;
  };
  const bool ierr = SAVEFILE(DATASET.HAVENAMES, DATASET.DATANAME, DATASET.VARNAME.data(), DIAGOUT, &DATASET.ONDISKID,
                             &DATASET.OTHERSBAK, written)
                        .IERR;
  if (!ierr && !elsewhere.empty()) {
    const std::string name = trimmed(DATASET.DATANAME);
    for (std::size_t k = 0; k + 1 < elsewhere.size(); ++k) con().both(free_form(elsewhere[k] + "."));
    con().both(free_form(elsewhere.back() + "; " + name + " holds them and what was added, and " + read_from +
                         " is as it was."));
  }
  return !ierr;
}

void say_names_not_kept() {
  if (DATASET.HAVENAMES) return;
  const std::string line = names_not_kept_line(trimmed(DATASET.DATANAME), DATASET.VARNAME.data(), DYADSTOR.NVARS);
  if (!line.empty()) con().both(free_form(line));
}

bool partial_save_confirmed() {
  // Saved under another name, the file read is not replaced: nothing to ask.
  if (!saves_over_file_read()) return true;
  // What of the file was not read, each in a line; the last one asks.
  const std::vector<std::string> unread = unread_parts("the file", "the file's");
  if (unread.empty()) return true;
  for (std::size_t k = 0; k + 1 < unread.size(); ++k) con().both(free_form(unread[k] + "."));
  con().both(free_form(unread.back() + "; saving replaces the file with them. Save anyway?"));
  con().screen(free_form("(default=no)"));
  return ASK(/*DEFAULT=*/false);
}

bool store_holds_self_values() {
  const DataSet& ds = DATASET;
  const double missval = DATAOPTS.MISSVAL;
  for (std::size_t k = 0; k < ds.LOADED.SELFRECS.size(); ++k) {
    for (int v = 1; v <= DYADSTOR.NVARS; ++v) {
      const double value = ds.SELFVALUE(k, v);
      if (value != missval && std::isfinite(value)) return true;
    }
  }
  return false;
}

namespace {

// SAVE's look at the backup's name beside the data file DATANAME, before
// anything is asked: a name that holds no regular file and no link (a FIFO,
// a device, a folder) is never replaced by the backup, so nothing is saved:
// error 181 and the line that says what the name is. True when refused.
bool backup_name_refused(const std::string& DATANAME) {
  const std::string name = trimmed(DATANAME);
  if (name.empty()) return false;
  const ResolvedName look = resolve_name(name);
  if (look.kind() != WrittenFile::Kind::File) return false;  // no file to back up (the save says the rest)
  const std::string backup = backup_name(name);
  const ResolvedName at = resolve_beside(look, std::filesystem::path(backup).filename().string());
  if (at.kind() != WrittenFile::Kind::NotAFile || at.shape_linked()) return false;
  bool ierr = false;
  ERRMESS(181, ierr);
  con().both(free_form("Not saved: " +
                       backup_not_a_file_line(name, backup, shape_wording(at.shape(), /*through_link=*/false))));
  return true;
}

}  // namespace

void SAVE_COMMAND(bool& DIAGOUT) {
  if (backup_name_refused(DATASET.DATANAME)) return;
  if (!partial_save_confirmed()) return;
  // Enter keeps the self-pair values the store holds. The answer is
  // remembered once it is given, not before: a question left keeps the
  // earlier one.
  bool answer = DIAGOUT || store_holds_self_values();
  const std::string question[] = {"Add diagonals to file?"};
  CHGDFLT(question, 1, answer);
  DIAGOUT = answer;
  if (save_data_set(DIAGOUT)) say_names_not_kept();
}

}  // namespace kebo
