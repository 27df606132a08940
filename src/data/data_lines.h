// The dyadic data file's lines and their items, one line at a time: the
// bounded line reader, the splitting of a line at the file's separator with
// its quoting, the judgement of an item (a number, a whole number, empty,
// quoted) and of a line (a comment, a Pajek keyword, a count line, a names
// line, numbers written with another separator). It knows nothing of a
// table: data_table.h reads a file line by line with it and keeps what the
// lines hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace kebo {

// The longest line of the data file that is read (a byte-order mark before
// the first line not counted).
inline constexpr std::size_t DATA_LINE_LIMIT = 2500;

// How the items of the file's lines are separated.
enum class Separator {
  Blanks,  // runs of blanks and TABs
  Tab,     // each TAB (blanks around an item not kept): two TABs hold an empty item
  Comma,   // each comma (blanks and TABs around an item not kept)
};

// The character of a TAB or comma separator (a comma for Blanks).
char separator_char(Separator SEP);

// How reading one line ended.
enum class LineGot { Line, End, TooLong };

// The next line of IN into LINE (without its end), ended by LF, CRLF or CR
// alone. A line longer than LIMIT is not read further (TooLong: the rest
// of it stays unread).
LineGot next_data_line(std::streambuf& IN, std::string& LINE, std::size_t LIMIT = DATA_LINE_LIMIT);

// Whether LINE holds the character SEP outside double quotes.
bool holds_outside_quotes(std::string_view LINE, char SEP);

// Whether TEXT ends inside a double quote: it holds an odd number of them
// (a doubled quote inside a quoted item counts twice).
bool quote_open(std::string_view TEXT);

// An item's place in a line split in place (see split_places).
struct ItemPlace {
  std::size_t at = 0, size = 0;  // its text, quotes taken off
  bool quoted = false;
  std::size_t kept = 0;  // the size of its quoted text (what follows it was written after the quote)
};

// How splitting a line ended.
enum class Split { Done, Unclosed, TooMany };

// Splits BUF[0..N) into items at SEP, in place: a quoted item's text (a
// doubled quote made one) is written over its quotes. A quote opening an
// item that does not close on the line ends the split (WHERE: the quote's
// place); so do more than MOST items.
// Blanks: items at runs of blanks and TABs; an item opening with a double
// quote runs to its closing quote. TAB or comma: items at each separator,
// blanks (and, for a comma, TABs) around an item not kept; a separator
// ending the line leaves an empty last item; an item opening with a double
// quote runs to its closing quote, separators inside it included.
Split split_places(char* BUF, std::size_t N, Separator SEP, std::size_t MOST, std::vector<ItemPlace>& OUT,
                   std::size_t& WHERE);

// An item of a line as a text, split as split_places does.
struct ItemText {
  std::string text;
  bool quoted = false;
  bool blank_outside = false;  // a blank stands in it outside its quotes
};

// The items of LINE split at SEP (UNCLOSED, when given: a quote did not
// close, and the items before it are given).
std::vector<ItemText> split_items(std::string_view LINE, Separator SEP, bool* UNCLOSED = nullptr);

// What an item reads as: the flags judged_item gives.
inline constexpr std::uint32_t ITEM_QUOTED = 1u << 24;  // written in double quotes
inline constexpr std::uint32_t ITEM_EMPTY = 1u << 25;   // nothing, or "" (missing where a value is due)
inline constexpr std::uint32_t ITEM_NUMBER = 1u << 26;  // a number, in quotes or not
inline constexpr std::uint32_t ITEM_WHOLE = 1u << 27;   // a whole number (digits, a sign, a point and zeros)

// The flags of an item's TEXT (quotes taken off; QUOTED: it had them) and
// the number it reads as (VALUE, 0 when none). A number in quotes may have
// blanks around it; a whole number may be written with a point and zeros
// ("12.000", as a column of whole numbers that passed through floating
// point is written).
std::uint32_t judged_item(std::string_view TEXT, bool QUOTED, double& VALUE);

// What a number written with commas reads as (an optional sign, then
// digits with commas between them).
enum class CommaReading {
  None,       // no number written with a comma
  Decimal,    // one comma that no thousands separator could be: "0,5", "12,25", "1,2500", "0,500"
  Thousands,  // commas that only thousands separators can be: "1,250,000", "1,250.5"
  Either,     // one comma before three digits, after one to three digits not opening with 0:
              // "1,250" is 1250 with a thousands separator and 1.25 with a decimal comma
};

// How WORD reads as a number written with commas.
CommaReading comma_reading(std::string_view WORD);

// Whether WORD is a number written with a comma, whatever the comma's reading.
bool decimal_comma(std::string_view WORD);

// WORD, a number written with commas (comma_reading not None), as KEBO
// reads numbers: THOUSANDS true, each comma a thousands separator ("1,250"
// gives "1250"); false, its comma a decimal point, trailing zeros of the
// decimals dropped ("1,250" gives "1.25", "2,000" gives "2").
std::string comma_number_written(std::string_view WORD, bool THOUSANDS);

// Whether WORD holds a letter (a word, a code or a label rather than a
// number written otherwise).
bool holds_letter(std::string_view WORD);

// The kind of file a first line shows by its first bytes when the file is
// another program's binary file (a zip archive such as a spreadsheet's
// .xlsx, a compressed file such as R's .rds and .RData, an Excel 97-2003
// workbook, ...), or "a binary file" for a line holding a NUL byte; "" for
// a text line. A line written in UTF-16 (utf16_name) is judged before.
std::string binary_kind(std::string_view LINE);

// Whether LINE is a spreadsheet's separator line ("sep=," as Excel writes
// and reads it, any separator character).
bool separator_hint(std::string_view LINE);

// Whether WORD is a word that R, spreadsheets and statistics programs write
// for a missing or logical value (NA, NaN, Inf, NULL, ., TRUE, FALSE, T, F,
// ...), in any letter case.
bool missing_or_logical_word(std::string_view WORD);

// LINE without the blanks and TABs around it.
std::string_view without_blanks_around(std::string_view LINE);

// The first characters of LINE (blanks around it taken off), for a fault's
// text.
std::string shown_start(std::string_view LINE);

// Whether LINE's first character after blanks and TABs is C.
bool opens_with(std::string_view LINE, char C);

// LINE's first word: from its first character after blanks and TABs to the
// next blank, TAB or comma.
std::string_view first_word(std::string_view LINE);

// Whether WORD is the keyword of a Pajek network file's section (*Vertices,
// *Arcs, ...), in any letter case.
bool pajek_word(std::string_view WORD);

// A line written in UTF-16: its byte-order mark, or a NUL byte in every
// other place. Returns the encoding's name ("UTF-16LE", "UTF-16BE"), or "".
std::string utf16_name(std::string_view LINE);

// LINE without a UTF-8 byte-order mark at its start.
std::string_view without_mark(std::string_view LINE);

// Whether LINE is the count line as KEBO reads it: "$NVAR:" from column 1.
bool count_tagged(std::string_view LINE);

// Whether LINE was meant as a count line: after blanks and TABs, "$NVAR" in
// any letter case ("$nvar:  2", " $NVAR:  2", "$NVAR  2" as well as the
// form KEBO reads).
bool count_like(std::string_view LINE);

// Whether ITEMS (a line split at its file's separator) are a line of titles
// rather than of values: three items or more (a record's group, ego and
// alter at least), none a number or one written with a decimal comma, and
// one at least a word that no program writes for a missing or logical value
// (a second names line, a row of units under the titles).
bool titles_like(const std::vector<ItemText>& ITEMS);

// Whether LINE, in a file whose items are separated by blanks, is a line of
// numbers separated by commas: split at its commas it holds three items or
// more, each a number or empty, three at least numbers.
bool comma_numbers(std::string_view LINE);

}  // namespace kebo
