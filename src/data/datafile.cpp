#include "data/datafile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ios>
#include <new>
#include <optional>
#include <system_error>

#include "console/messages.h"
#include "data/dyadstore.h"
#include "data/filenames.h"
#include "data/first_column.h"
#include "data/result_file.h"
#include "data/record_parser.h"
#include "kebo_limits.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"
#include "platform/work_storage.h"

namespace kebo {

namespace {

constexpr const char* SETTINGS_NAME = "KEBO.STS";  // the settings file, where the count offered was kept

// The line after error 173 that names the group numbers a data file may use.
void group_range(int last) {
  con().both(free_form("Group numbers run from 1 to " + std::to_string(last) + "; the load stops before this record."));
}

}  // namespace

EditOutput too_many_line(int MAXREC) {
  return edit("(1X,'Too many for this version, which can only read ',I5,' cases.')", MAXREC);
}

std::string unkept_records_line(const std::string& SHOWN, int LINES_PER_RECORD, int KEPT, int NVARS) {
  std::string count = std::to_string(NVARS);
  count.insert(0, count.size() < 3 ? 3 - count.size() : 0, ' ');  // columns 7-9 of the count line
  return "The data file " + SHOWN + " has no $NVAR: line and its records run over " +
         std::to_string(LINES_PER_RECORD) + " lines each: KEBO keeps the lines of the first " + std::to_string(KEPT) +
         " records only; it is not loaded. Start the file with the line $NVAR:" + count +
         " and load it again, or type a count of " + std::to_string(KEPT) + " or fewer.";
}

namespace {

constexpr std::size_t SHOWN_ITEMS = 60;  // characters of a line's items shown
constexpr std::size_t SHOWN_ITEM = 20;   // characters of one item shown

std::string shown_cut(const std::string& text, std::size_t most) {
  return shown_escaped(text.size() > most ? text.substr(0, most) + "..." : text);
}

// The cure of a first column of row names.
constexpr const char* ROW_NAMES_CURE = "write the file without it: in R, row.names = FALSE; in pandas, index=False.";
// What a first column that is no group column leaves, where dropping it
// does not make the file load.
constexpr const char* RECORD_RULE = "a data file's lines hold a group number, an ego, an alter and the values.";

// "line 5", "lines 5 and 6", "lines 5 to 9" of LINES (ascending) from FROM.
std::string lines_named(const std::vector<int>& lines, std::size_t from) {
  const std::size_t n = lines.size() - from;
  if (n == 1) return "line " + std::to_string(lines[from]);
  const bool run = lines.back() - lines[from] == static_cast<int>(n) - 1;
  if (run) return "lines " + std::to_string(lines[from]) + (n == 2 ? " and " : " to ") + std::to_string(lines.back());
  std::vector<int> shown(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
  return "lines " + and_joined(shown);
}

// LINES without those from FIRST to LAST.
std::vector<int> lines_besides(const std::vector<int>& lines, int first, int last) {
  std::vector<int> out;
  for (int n : lines) {
    if (n < first || n > last) out.push_back(n);
  }
  return out;
}

// The cure that removes LINES.
std::string remove_said(const std::vector<int>& lines) {
  return "remove " + lines_named(lines, 0) + " and load the file again.";
}

const char* const ID_NAMES[] = {"group", "ego", "alter"};
const char* const ID_DUE[] = {"a group number", "an ego", "an alter"};

// ITEM without the quotes it is shown in.
std::string unquoted(const std::string& item) {
  if (item.size() >= 2 && item.front() == '"' && item.back() == '"') return item.substr(1, item.size() - 2);
  return item;
}

// Whether NAME can follow R's $ as it stands (letters, digits, points and
// underscores, opening with a letter or a point not followed by a digit).
bool r_name(const std::string& name) {
  if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._") !=
                          std::string::npos) {
    return false;
  }
  if (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '_') return false;
  return !(name[0] == '.' && name.size() > 1 && std::isdigit(static_cast<unsigned char>(name[1])));
}

// The cure of a first column of row numbers or names under the title
// TITLE ("": none) in a file of items separated by SEP.
std::string row_numbers_cure(const std::string& TITLE, Separator SEP) {
  const char* reader = SEP == Separator::Comma ? "read.csv(..., row.names = 1)"
                       : SEP == Separator::Tab ? "read.delim(..., row.names = 1)"
                                               : "read.table(..., header = TRUE, row.names = 1)";
  if (TITLE.empty()) {
    return std::string("drop that column (in R, d[[1]] <- NULL or ") + reader +
           "; in pandas, index_col=0) and load the file again.";
  }
  const std::string shown = shown_escaped(TITLE);
  const std::string r_drop = r_name(TITLE) ? "d$" + TITLE + " <- NULL" : "d[[1]] <- NULL";
  return "drop that column (in R, " + r_drop + " or " + reader + "; in pandas, index_col=0 or drop(columns=\"" +
         shown + "\")) and load the file again.";
}

bool is_logical_word(const std::string& item) {
  const std::string u = upper(item);
  return u == "TRUE" || u == "FALSE" || u == "T" || u == "F";
}

// A word that names a person: unquoted, opening with a letter, and none of
// the words R and spreadsheets write for a missing or logical value.
bool is_name_word(const std::string& item) {
  if (item.empty() || !std::isalpha(static_cast<unsigned char>(item[0])) || missing_or_logical_word(item)) return false;
  return item.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-'._ ") == std::string::npos;
}

// TEXT as an R string, in its quotes.
std::string r_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return shown_escaped(out + "\"");
}

// The lines of WORD as a line names them: "line 5", "lines 5 and 13",
// "lines 5, 13, 15 and 2 more".
std::string lines_of(const TableFault::FoundWord& word) {
  const std::vector<int>& l = word.lines;
  std::string out = l.size() == 1 && word.line_count == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < l.size(); ++i) {
    const bool last = i + 1 == l.size() && word.line_count == static_cast<int>(l.size());
    out += (i == 0 ? "" : last ? " and " : ", ") + std::to_string(l[i]);
  }
  const int more = word.line_count - static_cast<int>(l.size());
  if (more > 0) out += " and " + std::to_string(more) + " more";
  return out;
}

// The words of a column found among its numbers, each on its lines:
// "missing on lines 5 and 13", "DK on line 3 and NR on line 10".
std::string words_on_lines(const MisfitLine& LINE) {
  std::string out;
  const std::size_t n = LINE.found.size();
  for (std::size_t i = 0; i < n; ++i) {
    const bool last = i + 1 == n && LINE.words_found == static_cast<int>(n);
    out += (i == 0 ? "" : last ? " and " : ", ") + shown_cut(LINE.found[i].shown, SHOWN_ITEM) + " on " +
           lines_of(LINE.found[i]);
  }
  const int more = LINE.words_found - static_cast<int>(n);
  if (more > 0) out += " and " + count_of(more, "other word", "other words");
  return out;
}

// What a column that holds words on two lines or more holds, and the cure
// that keeps every value: each number written alone; a value written
// otherwise written as its number or as the missing-value code MISSVAL; a
// column of answers written as texts numbered in the order the user gives.
std::string answer_words_said(const MisfitLine& LINE, double MISSVAL) {
  const std::string column = "column " + std::to_string(LINE.column + 1) +
                             (LINE.title.empty() ? "" : " (" + shown_escaped(LINE.title) + ")");
  switch (LINE.answers) {
    case TableFault::Answers::Units: {
      const TableFault::FoundWord& first = LINE.found.front();
      return column + " holds numbers written with their unit (" + words_on_lines(LINE) +
             "); KEBO reads numbers only: write each number alone (" + shown_escaped(marked_number(first.text).number) +
             " for " + shown_cut(first.shown, SHOWN_ITEM) + ") and load the file again.";
    }
    case TableFault::Answers::AmongNumbers:
      return column + " holds numbers on its other lines, and " + words_on_lines(LINE) +
             ": values written otherwise, which KEBO does not read; write each as its number, or as the "
             "missing-value code, " + free_number(MISSVAL) + ", where it stands for no value, and load the file again.";
    case TableFault::Answers::Choices:
      break;
  }
  const std::string title = shown_escaped(LINE.title);
  const std::string d = r_name(LINE.title)   ? "d$" + title
                        : LINE.title.empty() ? "d[[" + std::to_string(LINE.column + 1) + "]]"
                                             : "d[[" + r_string(LINE.title) + "]]";
  std::string words;
  for (const TableFault::FoundWord& w : LINE.found) words += (words.empty() ? "" : ", ") + r_string(w.text);
  const int more = LINE.words_found - static_cast<int>(LINE.found.size());
  if (more > 0) words += ", ...";
  return column + " holds " + count_of(LINE.words_found, "answer", "answers") +
         " written as words and no numbers; KEBO reads answers as numbers, whose order is yours to give: write each "
         "answer as its number (in R, " + d + " <- match(" + d + ", c(" + words + "))" +
         (more > 0 ? " with the column's " + count_of(more, "other word", "other words") + " added" : "") +
         ", which numbers the words from 1 in the order listed: list them in yours) and load the file again.";
}

}  // namespace

std::vector<std::string> misfit_lines(const MisfitLine& LINE, int NVARS, bool COUNT_LINE, double MISSVAL) {
  const std::string head = "Line " + std::to_string(LINE.line) + " of the data file ";
  // The cure is said where the reader applied it and the file then loads
  // (TableFault::cure); otherwise the line says what it holds and the rule.
  const bool cured = LINE.cure.kind != TableCure::None;
  const std::string items = shown_cut(LINE.items, SHOWN_ITEMS);
  switch (LINE.kind) {
    case TableFault::TooLong:
      return {head + "is longer than " + std::to_string(DATA_LINE_LIMIT) + " characters; it cannot be read."};
    case TableFault::Semicolon:
      return {head + "separates its items with ;, which KEBO does not read: save the file with blanks, TABs or "
                     "commas between items and points in decimals."};
    case TableFault::DecimalComma:
      return {head + "holds " + shown_cut(LINE.item, SHOWN_ITEM) + ": decimals are written with a point."};
    case TableFault::CommaNumber: {
      const std::string raw = unquoted(LINE.item);
      const std::string number(without_blanks_around(raw));
      const std::string thousands = comma_number_written(number, true);
      const std::string cure = "write numbers without thousands separators and with a point for decimals: ";
      if (LINE.thousands) {
        return {head + "holds " + shown_cut(LINE.item, SHOWN_ITEM) + ", a number with commas between thousands; " +
                cure + thousands + "."};
      }
      const std::string decimal = comma_number_written(number, false);
      return {head + "holds " + shown_cut(LINE.item, SHOWN_ITEM) + ", which may be " + thousands +
              " (a comma between thousands) or " + decimal + " (a decimal comma); " + cure + thousands + ", or " +
              decimal + " if the comma marks decimals."};
    }
    case TableFault::NotANumber:
      if (LINE.item.size() >= 2 && LINE.item.front() == '"' && LINE.first_item) {
        return {head + "begins with " + shown_cut(LINE.item, SHOWN_ITEM) +
                ", a text in quotes where a group number is due: a first column of row names is no part of a "
                "data file; write the file without row names (in R, row.names = FALSE)."};
      }
      if (LINE.item.size() >= 2 && LINE.item.front() == '"') {
        return {head + "holds " + shown_cut(LINE.item, SHOWN_ITEM) +
                ", a text in quotes where a number is due; KEBO reads numbers only: write the numbers without "
                "quotes."};
      }
      if (is_logical_word(LINE.item)) {
        return {head + "holds " + shown_cut(LINE.item, SHOWN_ITEM) +
                " where a number is due; KEBO reads numbers only: write TRUE as 1 and FALSE as 0."};
      }
      if (LINE.first_item && is_name_word(LINE.item)) {
        return {head + "begins with " + shown_cut(LINE.item, SHOWN_ITEM) +
                ", a name where a group number is due: a data file gives each group and person a number (group, "
                "ego, alter, then the values); write the persons as numbers."};
      }
      return {not_a_number_line(LINE.line, LINE.item, MISSVAL)};
    case TableFault::RowNames:
      return {head + "begins with " + shown_cut(LINE.item, SHOWN_ITEM) +
              ", a row name: the first column has no title of its own and never repeats within a group, where a "
              "group number would; " + (cured ? ROW_NAMES_CURE : RECORD_RULE)};
    case TableFault::RowNameWords:
      return {head + "begins with " + shown_cut(LINE.item, SHOWN_ITEM) +
              ", a row name: the first column has no title of its own and holds a word where a group number is "
              "due; " + (cured ? ROW_NAMES_CURE : RECORD_RULE)};
    case TableFault::QuotedFirst:
      return {head + "begins with " + shown_cut(LINE.item, SHOWN_ITEM) +
              ", a text in quotes where a group number is due: a first column of row names is no part of a data "
              "file; write the file without row names (in R, row.names = FALSE)."};
    case TableFault::TooManyItems:
      return {head + "holds more than " + std::to_string(MOST_LINE_ITEMS) +
              " items, more than any record: a record is a group, an ego, an alter and at most " +
              std::to_string(MOST_RECORD_VALUES) + " values."};
    case TableFault::NoSeparator: {
      if (LINE.separator == Separator::Blanks) {
        return {head + "has commas between its items, where the other lines have blanks."};
      }
      const std::string sep = LINE.separator == Separator::Tab ? "TAB" : "comma";
      return {head + "has no " + sep + " between its items, where the other lines have."};
    }
    case TableFault::Unclosed:
      return {head + "opens a quote that does not close on the line (" + shown_cut(LINE.item, SHOWN_ITEM) +
              "): close it, or take the quote out."};
    case TableFault::BlankInside:
      return {head + "holds " + shown_cut(LINE.item, SHOWN_ITEM) +
              " where one number is due: the file's items are separated by " +
              (LINE.separator == Separator::Tab ? "TABs" : "commas") + ", so a number holds no blank; write it "
              "without the blank."};
    case TableFault::Utf16:
      return {"The data file is written in " + LINE.item +
              " (two bytes to a character), which KEBO does not read: save it as plain text (ASCII or UTF-8)."};
    case TableFault::LateCount: {
      std::string line = head + "is a $NVAR: line, which KEBO reads only as the file's first line";
      if (!cured) return {line + "."};
      // Comment lines below it removed as well.
      const std::vector<int> below = lines_besides(LINE.cure.lines, 1, LINE.line);
      if (!below.empty()) {
        const bool one = below.size() == 1;
        const std::string comments = std::string(one ? "the comment on " : "the comments on ") + lines_named(below, 0);
        const std::string lines = ": " + remove_said(LINE.cure.lines);
        if (LINE.count == 0) {
          return {line + "; the empty lines above it and " + comments + " are no part of a data file" + lines};
        }
        const std::string nor = std::string(one ? ", nor is " : ", nor are ") + comments;
        if (LINE.count == 1) {
          return {line + "; the line above it (" + shown_cut(LINE.item, SHOWN_ITEM) + ") is no part of a data file" +
                  nor + lines};
        }
        return {line + "; the " + std::to_string(LINE.count) + " lines above it, from " +
                shown_cut(LINE.item, SHOWN_ITEM) + ", are no part of a data file" + nor + lines};
      }
      if (LINE.count == 0) return {line + ": remove the empty lines above it."};
      if (LINE.count == 1) return {line + "; the line above it (" + shown_cut(LINE.item, SHOWN_ITEM) + ") is no part of a data file: remove it."};
      return {line + "; the " + std::to_string(LINE.count) + " lines above it, from " + shown_cut(LINE.item, SHOWN_ITEM) +
              ", are no part of a data file: remove them."};
    }
    case TableFault::CountForm:
      return {head + "is a count line KEBO cannot read (" + shown_cut(LINE.item, SHOWN_ITEMS) +
              "): write $NVAR: in capitals from column 1 and the number in columns 7 to 9, as in $NVAR:  2."};
    case TableFault::SecondCount:
      if (cured && LINE.cure.lines.size() == 2) {
        return {head + "is a second $NVAR: line (" + shown_cut(LINE.item, SHOWN_ITEMS) +
                ") over a second names line; a data file has one of each, at its top: " + remove_said(LINE.cure.lines)};
      }
      return {head + "is a second $NVAR: line (" + shown_cut(LINE.item, SHOWN_ITEMS) + "); a data file has one, at its top" +
              (cured ? ": remove it." : ".")};
    case TableFault::SecondNames:
      return {head + "is a names line (" + shown_cut(LINE.item, SHOWN_ITEMS) + "); a data file has one, at its top" +
              (cured ? ": remove it." : ".")};
    case TableFault::Comment: {
      const std::string line =
          head + "is a comment (" + shown_cut(LINE.item, SHOWN_ITEM) + "), which a data file cannot hold";
      if (!cured) return {line + "."};
      // The file's other comment lines removed with it.
      const std::vector<int> others = lines_besides(LINE.cure.lines, LINE.line, LINE.line);
      if (others.empty()) return {line + ": remove the line."};
      return {line + ", as " + lines_named(others, 0) + (others.size() == 1 ? " is" : " are") + ": " +
              remove_said(LINE.cure.lines)};
    }
    case TableFault::Pajek:
      return {head + "is a Pajek network file's " + shown_cut(LINE.item, SHOWN_ITEM) +
              " line: a Pajek file is no dyadic data file, which holds one line for each pair: group, ego, alter "
              "and the values."};
    case TableFault::RowNumbers: {
      const std::string under = LINE.title.empty() ? "" : " under the title " + shown_escaped(LINE.title);
      return {head + "begins with " + shown_cut(LINE.item, SHOWN_ITEM) + under +
              (LINE.restarts ? ": the first column starts again in each group and never repeats within one, so it holds "
                             : ": the first column never repeats, so it holds ") +
              (LINE.words ? "row names" : "row numbers") +
              ", not group numbers; " + (cured ? row_numbers_cure(LINE.title, LINE.separator) : RECORD_RULE)};
    }
    case TableFault::GroupLabels: {
      const std::string label = LINE.span == 2 ? ", a group label written with a blank, where" : ", a group label where";
      const std::string cure = std::string(LINE.cure.first_dropped ? "; drop the first column (row numbers or names), "
                                                                   : "; ") +
                               "number the groups 1 to 99 (one number for each label) and load the file again.";
      return {head + (LINE.first_item ? "begins with " : "holds ") + shown_cut(LINE.item, SHOWN_ITEM) + label +
              " a group number is due: a data file numbers its groups" + (cured ? cure : " 1 to 99.")};
    }
    case TableFault::PersonCodes: {
      const std::string cure = "; number the persons 1 to " + std::to_string(MAXID) +
                               " (one number for each code, no number in two groups) and load the file again.";
      return {head + "holds " + shown_cut(LINE.item, SHOWN_ITEM) + " where " + (LINE.column == 2 ? "an alter" : "an ego") +
              " is due: a data file numbers its persons" + (cured ? cure : " 1 to " + std::to_string(MAXID) + ".")};
    }
    case TableFault::TitleLine:
      return {head + "holds a title (" + shown_cut(LINE.item, SHOWN_ITEMS) +
              ") above the names line; a data file opens with its names line (or its $NVAR: line)" +
              (cured ? ": remove line " + std::to_string(LINE.line) + "." : ".")};
    case TableFault::HeaderLines: {
      const std::string more = LINE.lines.size() >= 2 ? ", as " + lines_named(LINE.lines, 1) + (LINE.lines.size() == 2 ? " is" : " are") : "";
      return {head + "is a header line (" + shown_cut(LINE.item, SHOWN_ITEMS) + ") below the names line" + more +
              ", no record: a data file has one names line, then its records" +
              (cured ? "; " + remove_said(LINE.cure.lines) : ".")};
    }
    case TableFault::NoRecordLines:
      return {head + "begins with " + shown_cut(LINE.item, SHOWN_ITEM) +
              ", a line after the records that is no record (a group, an ego, an alter and the values)" +
              (cured ? ": " + remove_said(LINE.cure.lines) : ".")};
    case TableFault::MissingRecords: {
      const auto& id = LINE.ids;
      const std::string others = LINE.count >= 2 ? ", as " + std::to_string(LINE.count - 1) + " more records do" : "";
      return {head + "holds a record of ego " + std::to_string(id[1]) + " and alter " + std::to_string(id[2]) +
              " (group " + std::to_string(id[0]) + ") whose every value is missing and that pairs persons of two "
              "groups" + others + ": a wide matrix of each group made long over every column" +
              (cured ? "; drop the records whose every value is missing (in R, pivot_longer(..., values_drop_na = "
                       "TRUE); in pandas, dropna()) and load the file again."
                     : "; a group's records pair its own persons.")};
    }
    case TableFault::SeparatorLine:
      return {head + "is a spreadsheet's separator line (" + shown_cut(LINE.item, SHOWN_ITEM) +
              "), no part of a data file" + (cured ? ": remove line " + std::to_string(LINE.line) + "." : ".")};
    case TableFault::Binary:
      return {"The data file is " + LINE.item +
              ", not text, which KEBO does not read: save the data as a CSV file (comma-separated text; in a "
              "spreadsheet, Save As CSV; in R, write.csv(d, \"data.csv\", row.names = FALSE)) and load that."};
    case TableFault::NoGroupColumn: {
      const bool values = LINE.count >= 3;
      const std::string pairs = values ? "lines of an ego, an alter and a value" : "lines of an ego and an alter";
      const std::string format = values ? "ncol" : "edgelist";
      const std::string from_1 = LINE.ids[0] < 1 ? " (numbered from 1: igraph numbers them from 0)" : "";
      const std::string tie = values ? ", then the value, 0 where the list holds no tie"
                                     : ", then 1 where the list holds the pair and 0 where not";
      return {head + "holds " + count_of(LINE.count, "item", "items") + " (" + items + "), as every line does, where a " +
              "record has " + std::to_string(LINE.record_items) + ": group, ego, alter and " +
              count_of(LINE.record_items - 3, "value", "values") + "; " + pairs +
              ", no pair on two lines, are an edge list of one network (as igraph's " + format +
              " format writes it) without a group column: write a line for every ordered pair of persons, a first "
              "column of 1s (group 1), the ego and the alter" + from_1 + tie +
              " (a pair left out is read as missing), and load the file again."};
    }
    case TableFault::GroupElsewhere: {
      const std::string title = shown_escaped(LINE.item);
      const std::string rule = head + "titles its column " + std::to_string(LINE.column + 1) + " " + title +
                               ": a data file's first column holds the group numbers, then the ego, the alter and "
                               "the values";
      if (!cured) return {rule + "."};
      return {rule + "; put the group column first (in R, d <- d[c(\"" + title + "\", setdiff(names(d), \"" + title +
              "\"))]) and load the file again."};
    }
    case TableFault::AnswerWords:
      return {head + "holds " + shown_cut(LINE.item, SHOWN_ITEM) + " where a number is due: " +
              answer_words_said(LINE, MISSVAL)};
    case TableFault::TotalsRow:
      return {head + "begins with " + shown_cut(LINE.item, SHOWN_ITEM) + ", a row of totals, no record" +
              (cured ? ": " + remove_said(LINE.cure.lines.empty() ? std::vector<int>{LINE.line} : LINE.cure.lines)
                     : ".")};
    case TableFault::IdRange: {
      const auto& id = LINE.ids;
      const std::string record = head + "holds a record of ego " + std::to_string(id[1]) + " and alter " +
                                 std::to_string(id[2]) + " (group " + std::to_string(id[0]) + "), but person identifiers ";
      if (id[1] > MAXID || id[2] > MAXID) return {record + "run from 1 to " + std::to_string(MAXID) + "."};
      return {record + "start at 1."};
    }
    case TableFault::NotAnInteger:
      return {head + "holds " + shown_cut(LINE.item, SHOWN_ITEM) + " where " + ID_DUE[std::clamp(LINE.column, 0, 2)] +
              " is due: a record's group, ego and alter are whole numbers."};
    case TableFault::EmptyId:
      return {head + "has no " + ID_NAMES[std::clamp(LINE.column, 0, 2)] + " (" + items +
              "): a record's group, ego and alter cannot be missing" +
              (cured ? "; drop the records without a group, ego or alter (in R, d <- d[complete.cases(d[1:3]), ]; "
                       "in pandas, d = d.dropna(subset=d.columns[:3])) and load the file again."
                     : ".")};
    case TableFault::ZeroCount:
      return {head + "gives 0 variables (" + shown_cut(LINE.item, SHOWN_ITEM) +
              "): the count stands in columns 7 to 9, as in $NVAR:  2."};
    case TableFault::CountMisfit: {
      std::string line = head + "gives " + count_of(LINE.variables, "variable", "variables") +
                         ", where every record line holds " + count_of(LINE.count, "item", "items");
      if (LINE.count > 3) line += ": group, ego, alter and " + count_of(LINE.count - 3, "value", "values");
      return {line + "."};
    }
    case TableFault::Cut:
      return {"The data file ends inside record " + std::to_string(LINE.record) + "."};
    case TableFault::ItemCount:
    case TableFault::None:
      break;
  }
  if (LINE.span > 1) {
    return {head + "holds " + count_of(LINE.count, "item", "items") + " (" + items + ") where its records, each over " +
            std::to_string(LINE.span) + " lines, hold " + std::to_string(LINE.record_items) + " on this line."};
  }
  std::vector<std::string> lines{head + "holds " + count_of(LINE.count, "item", "items") + " (" + items +
                                 ") where a record has " + std::to_string(LINE.record_items) + ": group, ego, alter and " +
                                 count_of(LINE.record_items - 3, "value", "values") + "."};
  if (LINE.cure.kind == TableCure::ValueColumnOfOnes) {
    // A list of ties of several groups: group, ego and alter, no pair twice.
    lines.back().pop_back();
    lines.back() += "; lines of a group, an ego and an alter, no pair on two lines, are a list of ties: write a value "
                    "of 1 after each (a column of 1s; a pair left out is read as missing) and load the file again.";
    return lines;
  }
  const int values = LINE.every_line - 3;
  if (LINE.every_line != 0 && LINE.every_line != LINE.record_items && values >= 1) {
    lines.push_back("Every record line of the data file holds " + std::to_string(LINE.every_line) + " items: " +
                    count_of(values, "value", "values") + ", where " +
                    (COUNT_LINE ? "its $NVAR: line gives " : "the count typed was ") + std::to_string(NVARS) + ".");
  }
  return lines;
}

std::string names_misfit_line(int LINE, int TITLES, int COLUMNS, int NVARS) {
  std::string names = NVARS == 1 ? "the variable is called Var#1"
                                 : "the variables are called Var#1 to Var#" + std::to_string(NVARS);
  return "The names line (line " + std::to_string(LINE) + ") holds " + count_of(TITLES, "title", "titles") +
         " where the records hold " + count_of(COLUMNS, "item", "items") +
         "; no title can be put on its column, so " + names + ".";
}

std::string empty_items_line(int ITEMS, int LINES, int FIRST, double MISSVAL) {
  const std::string value = "the missing value " + free_number(MISSVAL) + ".";
  if (LINES == 1) {
    return "Line " + std::to_string(FIRST) + " of the data file has " +
           (ITEMS == 1 ? std::string("an empty item") : std::to_string(ITEMS) + " empty items") + ", read as " + value;
  }
  return std::to_string(ITEMS) + " items of the data file are empty, on " + std::to_string(LINES) +
         " lines from line " + std::to_string(FIRST) + "; they are read as " + value;
}

std::vector<std::string> unread_values_lines(int NVARS, int VALUES, bool EVERY, const std::vector<std::string>& TITLES) {
  std::vector<std::string> lines;
  const std::string read = "; only the first " + std::to_string(NVARS) + " of each were read.";
  if (EVERY) {
    lines.push_back("Every record holds more than " + count_of(NVARS, "value", "values") + read);
  } else {
    lines.push_back("The data file's records hold " + count_of(VALUES, "value", "values") + read);
  }
  if (TITLES.empty()) return lines;
  constexpr std::size_t NAMED = 10;  // titles named; the rest counted
  const std::size_t named = std::min(TITLES.size(), NAMED);
  std::string list;
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) list += k + 1 == named && named == TITLES.size() ? " and " : ", ";
    list += shown_escaped(TITLES[k]);
  }
  if (named < TITLES.size()) list += " and " + std::to_string(TITLES.size() - named) + " more";
  lines.push_back((TITLES.size() == 1 ? "The column not read: " : "The columns not read: ") + list + ".");
  return lines;
}

std::string not_a_number_line(int LINE, const std::string& ITEM, double MISSVAL) {
  constexpr std::size_t SHOWN = 20;  // characters of the item shown
  const std::string item = shown_escaped(ITEM.size() > SHOWN ? ITEM.substr(0, SHOWN) + "..." : ITEM);
  const std::string head = "Line " + std::to_string(LINE) + " of the data file holds " + item;
  // A number written with a mark: the value is there, written otherwise.
  const MarkedNumber marked = marked_number(ITEM);
  if (marked.mark != MarkedNumber::None) {
    const char* const written[] = {"", "with %", "with a currency sign", "with its unit"};
    return head + ", a number written " + written[marked.mark] + "; KEBO reads numbers only: write the number alone, " +
           shown_escaped(marked.number) + ".";
  }
  return head + " where a number is due; KEBO reads numbers only: write a missing value as the missing-value code, " +
         free_number(MISSVAL) + ".";
}

namespace {

// The data file's name as lines show it.
std::string shown_name(const std::string& DATANAME) { return shown_escaped(trimmed(DATANAME)); }

// The load's one refusal: each line (screen and log), then nothing of the
// file is held (no records). Every way a load fails ends
// here.
LoadReport refused(const std::vector<std::string>& LINES, LoadReport report) {
  for (const std::string& l : LINES) con().both(free_form(l));
  report.outcome = LoadOutcome::Refused;
  report.lines = 0;
  report.facts = LoadFacts{};
  report.file.clear();
  return report;
}

// The line that refuses a file at its line LINE.
std::string not_loaded_at(const std::string& DATANAME, int LINE) {
  return "The data file " + shown_name(DATANAME) + " is not loaded: correct line " + std::to_string(LINE) +
         " and load it again.";
}

}  // namespace

namespace {

// Whether every line of TABLE, those past its bound too, holds a whole
// record of NVARS values (group, ego, alter and the values at least).
bool each_line_a_record(const DataTable& TABLE, int NVARS) {
  const int record = 3 + NVARS;
  for (const TableLine& row : TABLE.rows) {
    if (static_cast<int>(row.count) < record) return false;
  }
  if (TABLE.more && !TABLE.beyond.taken()) {
    for (const auto& [items, lines] : TABLE.beyond.item_counts()) {
      if (items < record) return false;
    }
  }
  return true;
}

// The refusal of FILE at LINE, read as records of NVARS values: the lines
// that name it, then the cure (the count that fits, where one typed does
// not), else the line to correct.
LoadReport refused_at(const DataFileRead& FILE, const MisfitLine& LINE, int NVARS, LoadReport report) {
  const DataFileHead& head = FILE.head;
  MisfitLine misfit = LINE;
  if (misfit.cure.kind == TableCure::None) misfit.cure = cure_of(FILE.parser->table(), LINE, NVARS);
  std::vector<std::string> lines = misfit_lines(misfit, NVARS, head.count_line, DATAOPTS.MISSVAL);
  // A count typed that does not fit the file: the cure is the count.
  // (Not where the lines are no records of this file's kind: an edge list
  // without a group column, or an identifier out of range at a count that
  // fits.
  // Nor where every line holds a record of the count typed and the fault
  // is a record's identifier: another count would read identifiers as
  // values.)
  const bool identifier = LINE.kind == TableFault::EmptyId || LINE.kind == TableFault::NotAnInteger;
  const bool count_cure = LINE.kind != TableFault::NoGroupColumn && LINE.kind != TableFault::IdRange &&
                          !(identifier && each_line_a_record(FILE.parser->table(), NVARS));
  const int fits =
      head.tagged || head.fault.kind != TableFault::None || !count_cure ? 0 : FILE.parser->fitting_count();
  if (fits > 0 && fits != NVARS) {
    lines.push_back("The data file " + shown_name(FILE.DATANAME) + " is not loaded: its records hold " +
                    count_of(fits, "value", "values") + "; load it again and give " + std::to_string(fits) +
                    " as the number of variables.");
  } else if (LINE.kind == TableFault::Utf16 || LINE.kind == TableFault::Pajek || LINE.kind == TableFault::Binary) {
    // No line of it is to be corrected: the file is of another kind.
    lines.push_back("The data file " + shown_name(FILE.DATANAME) + " is not loaded.");
  } else {
    lines.push_back(not_loaded_at(FILE.DATANAME, LINE.line));
  }
  return refused(lines, std::move(report));
}

}  // namespace

DataFileRead read_whole_data_file(const std::string& DATANAME, const ResolvedName* LOOK) {
  DataFileRead file;
  file.DATANAME = DATANAME;
  LoadReport report;
  auto refuse = [&](const std::vector<std::string>& lines) {
    file.parser.reset();
    file.refusal = refused(lines, report);
    return std::move(file);
  };

  // The file and its first line.
  // Opened without waiting: a FIFO, a device or a folder is refused.
  // One look at the name: the regular file it judged is read through it,
  // and its identity is what a later save compares with. Another user's
  // link that the link rule does not follow is not read (its line names it
  // and where it leads), a typed name as any other.
  // The look is the one that found the file where the name was chosen
  // (LOOK), else one taken now.
  ReadFile in;
  ResolvedName own;
  if (LOOK == nullptr) own = resolve_name(DATANAME);
  const ResolvedName& look = LOOK != nullptr ? *LOOK : own;
  const ReadOpen opened = in.open(look);
  if (opened == ReadOpen::NotAFile) return refuse({not_a_file_line(shown_name(DATANAME), in.why())});
  if (opened != ReadOpen::Opened) {
    return refuse({cannot_read_line(shown_name(DATANAME), in.why().empty() ? std::strerror(ENOENT) : in.why())});
  }
  report.read_id = file_identity(look);
  file.read_id = report.read_id;

  // The whole file is read as a table before anything is asked or loaded:
  // a file that cannot be read as it means is refused at its line, with
  // nothing of it taken. A read that fails (a failing disk) and storage that
  // cannot be had refuse it with their cause.
  try {
    check_work_allocation();  // the table is the load's large allocation
    file.parser.emplace(in);
  } catch (const std::bad_alloc&) {
    return refuse({"The data file " + shown_name(DATANAME) + " is not loaded: there is not enough memory to read it."});
  } catch (const std::ios_base::failure& e) {
    const int error = e.code().category() == std::generic_category() ? e.code().value() : EIO;
    return refuse({cannot_read_line(shown_name(DATANAME), std::strerror(error))});
  }
  file.head = file.parser->head();
  if (file.head.fault.kind != TableFault::None) {
    file.refusal = refused_at(file, file.head.fault, file.head.count, report);
    file.parser.reset();
    return file;
  }
  if (file.head.tagged && !file.head.count_line) {
    // A "$NVAR:" line whose count cannot be read.
    bool own_ierr = false;
    ERRMESS(184, own_ierr);
    return refuse({not_loaded_at(DATANAME, 1)});
  }
  // The file was read whole: one without records is refused before any
  // question.
  if (file.parser->table().rows.empty()) {
    return refuse({"The data file " + shown_name(DATANAME) + " holds no records; it is not loaded."});
  }
  return file;
}

LoadReport store_data_file(DataFileRead& FILE, const RecordsAsked& ASKED, const RecordArrays& OUT) {
  LoadReport report;
  report.read_id = FILE.read_id;
  const std::string& DATANAME = FILE.DATANAME;
  DataFileParser& parser = *FILE.parser;
  auto refuse = [&](const std::vector<std::string>& lines) { return refused(lines, report); };
  const int file_vars = ASKED.variables;
  const int MAXREC = ASKED.MAXREC;

  // The records as the file lays them out, for the count it gives or the
  // count typed: a line that does not fit refuses the file.
  const MisfitLine misfit = parser.layout_fault(file_vars);
  if (misfit.kind != TableFault::None) return refused_at(FILE, misfit, file_vars, report);

  // At most MAXVARS variables.
  const int read_vars = std::min(file_vars, MAXVARS);

  // The names and records.
  RecordRequest request;
  request.NVARS = read_vars;
  request.file_vars = file_vars;
  request.MAXREC = MAXREC;
  request.MAXVAR = MAXVARS;
  request.lines = ASKED.lines;
  request.missing = DATAOPTS.MISSVAL;
  ParsedRecords r;
  try {
    r = parser.records(request, OUT);
  } catch (const std::bad_alloc&) {
    return refuse({"The data file " + shown_name(DATANAME) + " is not loaded: there is not enough memory to read it."});
  }

  // A load that would hold no record keeps nothing: the file is refused, at
  // the line of a first record whose group is out of range.
  switch (r.end) {
    case ParseEnd::Misfit:
    case ParseEnd::TooLong:
      return refused_at(FILE, r.misfit, file_vars, report);  // not reached: judged above
    case ParseEnd::Unkept:
      return refuse({unkept_records_line(shown_name(DATANAME), r.lines_per_record, r.kept, file_vars)});
    case ParseEnd::FirstGroup:
    case ParseEnd::GroupRange:
      if (r.end == ParseEnd::GroupRange && r.stored > 0) break;
      {
        bool own_ierr = false;
        ERRMESS(173, own_ierr);
      }
      con().screen(edit("(1X,'Error was at line #',I5,' and data read was ',I6)", r.bad_line, r.bad_group));
      group_range(LASTGROUP);
      return refuse({not_loaded_at(DATANAME, r.bad_line)});
    case ParseEnd::Empty:
    case ParseEnd::EndOfFile:
    case ParseEnd::AllRead:
    case ParseEnd::StoreFull:
      if (r.stored > 0) break;
      // The count typed stopped before the first pair: the records asked
      // for, not the file, hold self-pair records only.
      if (r.lines > 0 && r.end == ParseEnd::AllRead && r.more) {
        return refuse({"The first " + std::to_string(r.lines) + " records of " + shown_name(DATANAME) +
                       " are self-pair records only; it is not loaded: load it again and type a larger count, "
                       "or <CR> to read every record."});
      }
      return refuse({"The data file " + shown_name(DATANAME) +
                     (r.lines > 0 ? " holds self-pair records only; it is not loaded."
                                  : " holds no records; it is not loaded.")});
  }

  // The load holds records from here on.
  LoadFacts& facts = report.facts;
  UnreadValues& unread = report.unread;
  facts.NVARS = file_vars;
  if (file_vars > MAXVARS) {
    unread.file_vars = file_vars;
    con().both(edit("(1X,'Request exceeds maximum possible for this version of ',I3,' IVs')", MAXVARS));
    con().both(edit("(1X,'The first ',I3,' will be read in and others ignored')", MAXVARS));
    facts.NVARS = MAXVARS;
  }
  const int NVARS = facts.NVARS;
  // Two columns for the count; a count of 100 takes three.
  const int reading_width = NVARS > 99 ? 3 : 2;
  con().log(edit("(1X,'Reading ',I" + std::to_string(reading_width) + ",' variables.')", NVARS));

  facts.HAVENAMES = r.names_line;
  if (r.names_read) {
    if (!r.names_matched) {
      con().both(free_form(names_misfit_line(parser.table().names_number, r.titles, r.columns, NVARS)));
    }
    con().screen(free_form("Reading in data..."));
  }
  if (r.started) {
    facts.NGROUPS = r.groups;
    facts.HIGHGP = r.high_group;
    facts.LOWGP = r.low_group;
  }

  // What happened on the way, in order.
  bool marks = false;
  auto end_marks = [&] {
    if (marks) con().screen("");
    marks = false;
  };
  for (const ParseEvent& e : r.events) {
    switch (e.kind) {
      case ParseEvent::SLASH:
        con().screen_open("/");
        marks = true;
        break;
      case ParseEvent::BACKSLASH:
        con().screen_open("\\");
        marks = true;
        break;
      case ParseEvent::DIAGONALS:
        facts.DIAGPRESERVED = true;
        end_marks();
        con().both(free_form("Diagonals included; they will be removed for most analyses."));
        break;
    }
  }
  facts.NDYADS = r.stored;
  facts.file_lines = r.file_records;
  report.lines = r.lines;
  // The picture of the file read, made whole here: its records past a stop
  // are kept once the outcome is known to be a part.
  LoadedFile& file = report.file;
  file.NAME = trimmed(DATANAME);
  file.LINES = std::move(r.record_lines);
  file.SELFRECS = std::move(r.selfrecs);
  file.SPARE = std::move(r.spare);

  // How it ended.
  end_marks();
  if (r.empty_items > 0) {
    con().both(free_form(empty_items_line(r.empty_items, r.empty_lines, r.first_empty_line, DATAOPTS.MISSVAL)));
  }
  // Values of the file past those read, in any record or under a title of
  // the names line: a save over the file would lose them.
  const int values = r.columns - 3;
  if (unread.file_vars == 0 && r.lines >= 1 && values > NVARS) {
    unread.values = values;
    unread.longer_records = r.longer_records == r.lines;
    unread.titles = std::move(r.unread_titles);
    for (const std::string& l : unread_values_lines(NVARS, values, unread.longer_records, unread.titles)) {
      con().both(free_form(l));
    }
  }
  report.outcome = LoadOutcome::Part;
  switch (r.end) {
    case ParseEnd::EndOfFile:
      report.outcome = LoadOutcome::Whole;
      break;
    case ParseEnd::StoreFull:
      if (!ASKED.told_full) con().log_then_screen(too_many_line(MAXREC));
      break;
    case ParseEnd::GroupRange: {
      bool own_ierr = false;
      ERRMESS(173, own_ierr);
      con().screen(edit("(1X,'Error was at line #',I5,' and data read was ',I6)", r.bad_line, r.bad_group));
      group_range(LASTGROUP);
      break;
    }
    case ParseEnd::AllRead:
      con().screen(free_form());
      if (r.more) {
        con().both(edit("(1X,'Stopped after ',I5,A,' as asked; the data file holds more.')", r.lines,
                        std::string(r.lines == 1 ? " record" : " records")));
      } else {
        report.outcome = LoadOutcome::Whole;
      }
      break;
    default:
      break;
  }
  if (report.outcome == LoadOutcome::Part) {
    file.PAST = std::move(r.past);  // moved: the records past a stop may be many
    file.STOREFULL = r.end == ParseEnd::StoreFull;
  }
  // The count kept, reached at the end of the file: the reading ends with
  // an empty line, as when every record asked for was read.
  const int kept = ASKED.lines_offered;
  if (r.end == ParseEnd::EndOfFile && !ASKED.lines_typed && kept >= 1 && r.lines == kept) con().screen(free_form());
  // A file that holds more records than the count kept of it was changed
  // since: it is read whole, and the line says so.
  if (report.outcome == LoadOutcome::Whole && kept >= 1 && r.lines > kept && !ASKED.lines_typed) {
    con().both(free_form(shown_name(DATANAME) + " holds " + std::to_string(r.lines) + " records now, where " +
                         SETTINGS_NAME + " kept " + std::to_string(kept) + ": the whole file is read."));
  }
  return report;
}

RecordArrays store_arrays() {
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  return {st.COMID.data(),
          st.EGO.data(),
          st.ALTER.data(),
          MatrixView<double>(st.vars.data(), MAXVARS, MAXVARS, MAXDYADS),
          MatrixView<double>(ds.diags.data(), MAXID, MAXID, MAXVARS),
          ds.DIAGREAD.data(),
          ds.GROUPIN.data(),
          ds.BIG_VARNAME.data(),
          ds.BIG_CAPSNAME.data(),
          /*SELFRECS=*/nullptr,
          /*SPARESELF=*/nullptr};
}

void put_load_facts(const LoadFacts& FACTS) {
  DYADSTOR.NDYADS = FACTS.NDYADS;
  DYADSTOR.NVARS = FACTS.NVARS;
  DYADSTOR.NGROUPS = FACTS.NGROUPS;
  DATASET.HAVENAMES = FACTS.HAVENAMES;
  DATASET.NODATA = false;
  DATASET.NVARREAD = FACTS.NVARS;
  DATASET.DIAGPRESERVED = FACTS.DIAGPRESERVED;
  DATAOPTS.HIGHGP = FACTS.HIGHGP;
  DATAOPTS.LOWGP = FACTS.LOWGP;
}

void put_loaded_file(LoadedFile&& FILE) { DATASET.LOADED = std::move(FILE); }

}  // namespace kebo
