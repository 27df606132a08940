// The data set's picture of the file it was last loaded from or saved to:
// one value, filled by the load, replaced by every save, passed whole to
// every check of the data set (the load's and IMPORT's) and cleared by one
// call. The self-pair values a fit reads (DIAGS) are placed from its self
// records.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kebo {

// A record of the data file by its group, ego and alter, and the file line
// it begins on (0: none, as for a record IMPORT made).
struct FileRecord {
  int G = 0;
  int EGO = 0;
  int ALTER = 0;
  int LINE = 0;
  bool operator==(const FileRecord&) const = default;
};

// No records.
inline const std::vector<FileRecord> NO_FILE_RECORDS;

// The records a file holds past the stop of a load in part: made once by
// the load, then never changed, only replaced or cleared. Copies share the
// one list (the data set's picture of its file is copied by every command
// and load that may be left, and the list may hold millions of records).
class PastRecords {
 public:
  PastRecords() = default;
  // Takes RECORDS over (moved, never copied).
  PastRecords(std::vector<FileRecord>&& RECORDS)  // NOLINT(google-explicit-constructor): a list is one
      : list_(RECORDS.empty() ? nullptr : std::make_shared<const std::vector<FileRecord>>(std::move(RECORDS))) {}

  const std::vector<FileRecord>& list() const { return list_ ? *list_ : NO_FILE_RECORDS; }
  operator const std::vector<FileRecord>&() const { return list(); }  // NOLINT(google-explicit-constructor)
  std::vector<FileRecord>::const_iterator begin() const { return list().begin(); }
  std::vector<FileRecord>::const_iterator end() const { return list().end(); }
  std::size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const FileRecord& operator[](std::size_t K) const { return list()[K]; }

 private:
  std::shared_ptr<const std::vector<FileRecord>> list_;
};

// A self record (ego = alter) of the data set: a record of its group like
// any other, kept apart from the store's records, which hold pairs of two
// persons. Its values are DIAGS(EGO, v) when it is its person's only self
// record in the data set (SPARE < 0), otherwise row SPARE of the file's
// spare self values (LoadedFile::SPARE): a person with two or more self
// records (held twice in a group, or under two group numbers) has no value
// of its own that a fit could take.
struct SelfRecord {
  FileRecord REC;  // EGO = ALTER
  int SPARE = -1;
};

struct LoadedFile {
  // The file's name (trimmed), as loaded or saved; empty for data that came
  // from elsewhere (IMPORT's replacement).
  std::string NAME;
  // By store record 1..NDYADS (element 0 unused; empty: not known): the
  // file line the record begins on, 0 for a record the file does not hold
  // (one squaring or IMPORT made). Kept in step with the records by the
  // data check, so that a later check names the file's lines.
  std::vector<int> LINES;
  // Every self record of the data set, in the order the file has them
  // (those the file does not hold, LINE 0, after them), with the group
  // number the file gives it; and the values of those DIAGS cannot hold,
  // MAXVARS a record.
  std::vector<SelfRecord> SELFRECS;
  std::vector<double> SPARE;
  // The records the file holds past the stop of a load in part (none after
  // a whole load), as the judgement needs them, and whether the stop was
  // the store's limit: every check of the store judges its groups with
  // them, so that what the load cut stays cut while the data set is in
  // memory.
  PastRecords PAST;
  bool STOREFULL = false;
  // The groups (ascending) such a stop cut, once a save has replaced the
  // file and so its records past the stop: they stay left out until the
  // next load.
  std::vector<int> CUT;

  // The data set has no file: nothing of one is kept.
  void clear() { *this = LoadedFile{}; }
  // A check of the data set judges it as a part of its file: some group
  // was cut by the stop of its load.
  bool cut() const { return !PAST.empty() || !CUT.empty(); }
};

}  // namespace kebo
