// What the fuzz targets share: the private folder each input's files are laid
// in, the split of an input into typed lines and files, the pinned clock and
// shell, the small data set the dialogue targets work on, and the check that
// stops a run when something that must always hold does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kebo::fuzz {

// Stops the run (a crash for the fuzzer, a failure for the replay) when a
// property that must always hold does not.
[[noreturn]] void fail(const char* what, const char* file, int line);
#define FUZZ_CHECK(cond)                                        \
  do {                                                          \
    if (!(cond)) ::kebo::fuzz::fail(#cond, __FILE__, __LINE__); \
  } while (0)

// Everything a target needs before its first input: the global stores'
// storage, the private folder as the current directory, the shell replaced
// by a stand-in that runs nothing, the clock pinned (and with it every
// seed). Safe to call for every input.
void prepare();

// Empties the private folder (and makes it the current directory again).
void clear_folder();

// Writes a file into the current folder.
void write_file(const std::string& name, std::string_view bytes);

// An input of the dialogue targets: typed lines, then up to `max_files`
// files, each after a line "%%FILE name" (a plain name: one holding '/' or
// "..", or a repeat of a file already laid, is taken as a line of the file
// before). Everything after the last file's line belongs to that file.
struct Script {
  std::string typed;                                       // the typed lines
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
};
Script split_script(const std::uint8_t* data, std::size_t size, std::size_t max_files = 3);

// Whether a typed line could reach outside the private folder as a file name
// (an absolute name or one going up with ".."); the dialogue targets skip
// such inputs, since a run may write over a file it has loaded.
bool leaves_folder(std::string_view typed);

// The small data set: two groups of 3 and 4 persons, variables X, Y and AGE,
// X with one missing value.
extern const char* const FIXTURE_DATA;
inline constexpr const char* FIXTURE_NAME = "fix.dat";

// Loads the fixture into the store as the program loads a data file (the
// reader and the data check, answering its questions with Enter), from a file
// laid in the current folder. Resets the settings and the store first.
void load_fixture();

// SAVE's property: the store written as SAVE writes it (with the names line,
// and with self-pair records when DIAGOUT) reads back as the reader reads a
// data file to the same records, names and values (to the writer's seven
// decimals; a value that is not finite as the missing code), and with
// DIAGOUT to the same self-pair values of the persons whose record was read.
void check_save_reads_back(bool DIAGOUT);

// Splits text into lines (without line ends).
std::vector<std::string> lines_of(std::string_view text);

}  // namespace kebo::fuzz
