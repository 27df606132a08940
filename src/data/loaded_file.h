// The data set's picture of the file it was last loaded from or saved to:
// one value, made whole in the load's report and put in place with the
// load's facts (put_loaded_file, datafile.h), replaced by every save, passed whole to
// every check of the data set (the load's and IMPORT's) and cleared by one
// call. The self-pair values a fit reads (DIAGS) are placed from its self
// records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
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

// The records a file holds past the stop of a load in part, in file order:
// a file may hold millions of them, where a FileRecord takes 16 bytes. Each
// is packed in 8: its group (7 bits, 1..127), ego and alter (14 bits each,
// 0..16383) and line (29 bits), as every record of a group 1..99 and persons
// 1..10000 on a line below 2^29 fits; a record that does not fit is kept
// whole aside, its packed place (group 0) holding its place there. Read
// back as FileRecords, by value.
class PastList {
 public:
  PastList() = default;
  // A list of RECORDS (as a list of FileRecords is one).
  PastList(const std::vector<FileRecord>& RECORDS) {  // NOLINT(google-explicit-constructor)
    reserve(RECORDS.size());
    for (const FileRecord& r : RECORDS) push_back(r);
  }
  PastList(std::initializer_list<FileRecord> RECORDS) {
    reserve(RECORDS.size());
    for (const FileRecord& r : RECORDS) push_back(r);
  }

  void reserve(std::size_t N) { packed_.reserve(N); }
  void push_back(const FileRecord& R) {
    if (fits(R.G, G_MASK) && R.G != 0 && fits(R.EGO, ID_MASK) && fits(R.ALTER, ID_MASK) && fits(R.LINE, LINE_MASK)) {
      packed_.push_back(static_cast<std::uint64_t>(R.G) | static_cast<std::uint64_t>(R.EGO) << EGO_SHIFT |
                        static_cast<std::uint64_t>(R.ALTER) << ALTER_SHIFT |
                        static_cast<std::uint64_t>(R.LINE) << LINE_SHIFT);
    } else {
      packed_.push_back(static_cast<std::uint64_t>(wide_.size()) << EGO_SHIFT);
      wide_.push_back(R);
    }
  }
  std::size_t size() const { return packed_.size(); }
  bool empty() const { return packed_.empty(); }

  // The lines, ascending, of the file's records from the stop on whose group
  // lies outside 1..LASTGROUP (the record a load stopped at among them): the
  // list holds no record of theirs, but they stand between the records a
  // check names, so that a run of lines named never passes over them.
  void push_outside(int LINE) { outside_.push_back(LINE); }
  void reserve_outside(std::size_t N) { outside_.reserve(N); }
  const std::vector<int>& outside() const { return outside_; }
  FileRecord operator[](std::size_t K) const {
    const std::uint64_t p = packed_[K];
    if ((p & G_MASK) == 0) return wide_[static_cast<std::size_t>(p >> EGO_SHIFT)];
    return {static_cast<int>(p & G_MASK), static_cast<int>(p >> EGO_SHIFT & ID_MASK),
            static_cast<int>(p >> ALTER_SHIFT & ID_MASK), static_cast<int>(p >> LINE_SHIFT & LINE_MASK)};
  }
  FileRecord back() const { return (*this)[size() - 1]; }

  // The records in order, each read as a FileRecord.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = FileRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = FileRecord;
    const_iterator() = default;
    const_iterator(const PastList* LIST, std::size_t K) : list_(LIST), k_(K) {}
    FileRecord operator*() const { return (*list_)[k_]; }
    const_iterator& operator++() {
      ++k_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++k_;
      return was;
    }
    bool operator==(const const_iterator& O) const { return k_ == O.k_; }

   private:
    const PastList* list_ = nullptr;
    std::size_t k_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  bool operator==(const PastList& O) const { return size() == O.size() && std::equal(begin(), end(), O.begin()); }
  bool operator==(const std::vector<FileRecord>& O) const {
    return size() == O.size() && std::equal(begin(), end(), O.begin());
  }

 private:
  static constexpr std::uint64_t G_MASK = 0x7F;
  static constexpr std::uint64_t ID_MASK = 0x3FFF;
  static constexpr std::uint64_t LINE_MASK = 0x1FFFFFFF;
  static constexpr unsigned EGO_SHIFT = 7;
  static constexpr unsigned ALTER_SHIFT = 21;
  static constexpr unsigned LINE_SHIFT = 35;
  static bool fits(int V, std::uint64_t MASK) { return V >= 0 && static_cast<std::uint64_t>(V) <= MASK; }

  std::vector<std::uint64_t> packed_;
  std::vector<FileRecord> wide_;  // the records that do not fit packed
  std::vector<int> outside_;      // lines of records of no group 1..LASTGROUP
};

// No records.
inline const PastList NO_FILE_RECORDS;

// The records a file holds past the stop of a load in part: made once by
// the load, then never changed, only replaced or cleared. Copies share the
// one list (the data set's picture of its file is copied by every command
// and load that may be left, and the list may hold millions of records).
class PastRecords {
 public:
  PastRecords() = default;
  // Takes RECORDS over (moved, never copied).
  PastRecords(PastList&& RECORDS)  // NOLINT(google-explicit-constructor): a list is one
      : list_(RECORDS.empty() && RECORDS.outside().empty() ? nullptr
                                                           : std::make_shared<const PastList>(std::move(RECORDS))) {}
  PastRecords(const std::vector<FileRecord>& RECORDS)  // NOLINT(google-explicit-constructor): a list is one
      : PastRecords(PastList(RECORDS)) {}

  const PastList& list() const { return list_ ? *list_ : NO_FILE_RECORDS; }
  operator const PastList&() const { return list(); }  // NOLINT(google-explicit-constructor)
  PastList::const_iterator begin() const { return list().begin(); }
  PastList::const_iterator end() const { return list().end(); }
  std::size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  FileRecord operator[](std::size_t K) const { return list()[K]; }

 private:
  std::shared_ptr<const PastList> list_;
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
