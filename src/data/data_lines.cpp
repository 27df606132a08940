/*
 * Cuts the text of a data file into lines and a line into items, and judges what each of them is.
 * next_data_line fills a string from the stream buffer, split_places cuts a writable copy at the
 * separator, split_items turns the places into texts, and judged_item turns a text into flags and
 * a number. titles_like and comma_numbers build on that judgement, while the other line tests look
 * at the characters alone. No state is kept between calls, so the caller decides the order of the
 * tests. A function that returns a string_view points into the caller's text, which must outlive
 * the result.
 */
#include "data/data_lines.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/field_read.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr char QUOTE = '"';
constexpr std::size_t SHOWN_TEXT = 40;  // characters of a line kept for a fault's text
constexpr std::string_view COUNT_TAG = "$NVAR:";
constexpr std::string_view COUNT_WORD = "$NVAR";
constexpr int LEAST_COMMA_NUMBERS = 3;  // numbers a line split at commas holds to be a line of them
constexpr std::size_t LEAST_TITLES = 3;  // items a line of titles holds at least: the headers of a record's three
constexpr std::size_t THOUSANDS_GROUP = 3;  // digits between thousands separators

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Whether `word` is a whole number as an identifier may be written: an
// optional sign and digits, perhaps a point and zeros after them, within
// the range of an integer.
bool whole_form(std::string_view word) {
  // With no point, find gives npos and substr takes the whole word as digits. "12.000" splits into
  // "12" and "000" and passes, "12." passes with no zeros at all, and "1.5" is refused.
  const std::size_t point = word.find('.');
  const std::string_view digits = word.substr(0, point);
  if (point != std::string_view::npos) {
    const std::string_view zeros = word.substr(point + 1);
    if (zeros.find_first_not_of('0') != std::string_view::npos) return false;
  }
  // A word such as ".0" has no digits before its point and is refused here, as is one with a blank
  // inside, before read_I_field judges the sign, the digits and the range.
  if (digits.empty() || digits.find_first_of(" \t") != std::string_view::npos) return false;
  return read_I_field(digits).has_value();
}

}  // namespace

// Callers test for Blanks first, as split_places does with its blanks flag, because the comma
// returned for it separates nothing in such a file.
char separator_char(Separator SEP) { return SEP == Separator::Tab ? '\t' : ','; }

LineGot next_data_line(std::streambuf& IN, std::string& LINE, std::size_t LIMIT) {
  LINE.clear();
  using Traits = std::streambuf::traits_type;
  // The value stays an int until the end of file is ruled out, since a byte 0xFF held as a char
  // could be taken for it. End is given only when no character is left, so a last line without a
  // line end still comes back as Line and the next call gives End.
  int c = IN.sbumpc();
  if (Traits::eq_int_type(c, Traits::eof())) return LineGot::End;
  for (; !Traits::eq_int_type(c, Traits::eof()); c = IN.sbumpc()) {
    const char ch = Traits::to_char_type(c);
    if (ch == '\n') return LineGot::Line;
    if (ch == '\r') {
      // The LF of a CRLF is taken along with its CR. Left in the buffer, it would be read as an
      // empty line and put every later line number out.
      if (Traits::eq_int_type(IN.sgetc(), Traits::to_int_type('\n'))) IN.sbumpc();
      return LineGot::Line;
    }
    // Tested after the line ends, so a line of exactly LIMIT characters is still a Line. On
    // TooLong, LINE holds the first LIMIT characters and the one after them is already consumed.
    if (LINE.size() >= LIMIT) return LineGot::TooLong;
    LINE += ch;
  }
  return LineGot::Line;
}

bool holds_outside_quotes(std::string_view LINE, char SEP) {
  bool in_quotes = false;
  for (char c : LINE) {
    // A doubled quote inside a quoted item flips the state twice and so leaves it as it was.
    if (c == QUOTE) in_quotes = !in_quotes;
    if (c == SEP && !in_quotes) return true;
  }
  return false;
}

bool quote_open(std::string_view TEXT) { return std::count(TEXT.begin(), TEXT.end(), QUOTE) % 2 == 1; }

// Two cursors run over BUF: i reads and w writes. Dropping quotes only shortens an item, so w
// never passes i and no unread character is overwritten. For "a""b"c before a comma, a"b is
// written from the opening quote's place (kept 3), then c is added, giving size 4.
Split split_places(char* BUF, std::size_t N, Separator SEP, std::size_t MOST, std::vector<ItemPlace>& OUT,
                   std::size_t& WHERE) {
  OUT.clear();
  const char sc = separator_char(SEP);
  const bool blanks = SEP == Separator::Blanks;
  auto ends = [&](char c) { return blanks ? is_blank(c) : c == sc; };
  // With a TAB separator only spaces are trimmed. Trimming TABs too would run over the next
  // separator and lose an empty item.
  auto trims = [&](char c) { return c == ' ' || (c == '\t' && SEP != Separator::Tab); };
  std::size_t i = 0;
  for (;;) {
    if (blanks) {
      while (i < N && is_blank(BUF[i])) ++i;
      // Only Blanks stops here, so blanks at the end of a line make no item. With a TAB or comma
      // the loop goes on and stores an empty item: "1,2," gives three, and an empty line gives
      // one.
      if (i >= N) break;
    } else {
      while (i < N && trims(BUF[i])) ++i;
    }
    // Checked before an item is stored, so OUT never holds more than MOST; WHERE is not set in
    // this case.
    if (OUT.size() >= MOST) return Split::TooMany;
    ItemPlace p;
    p.at = i;
    std::size_t w = i;     // where the item's text is written
    std::size_t kept = 0;  // the quoted text is kept whole, blanks included
    if (i < N && BUF[i] == QUOTE) {
      std::size_t k = i + 1;
      bool closed = false;
      while (k < N) {
        if (BUF[k] != QUOTE) {
          BUF[w++] = BUF[k++];
        } else if (k + 1 < N && BUF[k + 1] == QUOTE) {
          BUF[w++] = QUOTE;
          k += 2;
        } else {
          closed = true;
          ++k;
          break;
        }
      }
      // By now the text after the quote has been shifted one place or more to the left in BUF, so
      // a caller that wants to show it must take it from its own copy of the line, starting at
      // WHERE.
      if (!closed) {
        WHERE = i;
        return Split::Unclosed;
      }
      p.quoted = true;
      kept = w - i;
      i = k;
    }
    while (i < N && !ends(BUF[i])) BUF[w++] = BUF[i++];
    p.size = w - p.at;
    p.kept = kept;
    // Trimming stops at kept, so blanks written inside the quotes survive while those after the
    // closing quote go.
    if (!blanks) {
      while (p.size > kept && trims(BUF[p.at + p.size - 1])) --p.size;
    }
    OUT.push_back(p);
    if (blanks) continue;
    // The end of the line ends the last item. Otherwise i stands on a separator, and stepping past
    // it always opens another item, perhaps an empty one.
    if (i >= N) break;
    ++i;  // past the separator
  }
  return Split::Done;
}

std::vector<ItemText> split_items(std::string_view LINE, Separator SEP, bool* UNCLOSED) {
  std::string buf(LINE);
  std::vector<ItemPlace> places;
  std::size_t where = 0;
  // A line of DATA_LINE_LIMIT separators holds one item more than that, so no line within the
  // limit can end as TooMany.
  const Split s = split_places(buf.data(), buf.size(), SEP, DATA_LINE_LIMIT + 1, places, where);
  if (UNCLOSED) *UNCLOSED = s == Split::Unclosed;
  std::vector<ItemText> items;
  for (const ItemPlace& p : places) {
    ItemText item{buf.substr(p.at, p.size), p.quoted, false};
    // The search starts after the quoted part, so a blank inside quotes does not count. Blanks
    // around the item are already trimmed, which leaves those between its words, as in "1 2,3"
    // split at commas.
    item.blank_outside = item.text.find_first_of(" \t", p.kept) != std::string::npos;
    items.push_back(std::move(item));
  }
  return items;
}

std::uint32_t judged_item(std::string_view TEXT, bool QUOTED, double& VALUE) {
  VALUE = 0.0;
  std::uint32_t flags = QUOTED ? ITEM_QUOTED : 0;
  // A number in quotes may have blanks around it.
  const std::string_view word = QUOTED ? without_blanks_around(TEXT) : TEXT;
  // Blanks alone in quotes are not empty: they get ITEM_QUOTED and nothing else, and so count as
  // neither a number nor a missing value.
  if (word.empty()) return TEXT.empty() ? flags | ITEM_EMPTY : flags;
  if (const std::optional<double> v = read_free_value(word)) {
    VALUE = *v;
    flags |= ITEM_NUMBER;
    // Set only inside the number branch, so ITEM_WHOLE always comes with ITEM_NUMBER and callers
    // may test it alone.
    if (whole_form(word)) flags |= ITEM_WHOLE;
  }
  return flags;
}

CommaReading comma_reading(std::string_view WORD) {
  const std::size_t sign = !WORD.empty() && (WORD[0] == '+' || WORD[0] == '-') ? 1 : 0;
  std::string_view rest = WORD.substr(sign);
  // Digits, then groups of a comma and digits, then perhaps a point and digits.
  auto digit_run = [&](std::string_view& s) {
    // The run is cut off the front of the view passed in, so each call goes on where the last one
    // stopped.
    std::size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    const std::string_view run = s.substr(0, n);
    s.remove_prefix(n);
    return run;
  };
  const std::string_view first = digit_run(rest);
  if (first.empty()) return CommaReading::None;
  std::vector<std::string_view> groups;
  while (!rest.empty() && rest.front() == ',') {
    rest.remove_prefix(1);
    const std::string_view g = digit_run(rest);
    // A comma must have digits after it: "1," and "1,,2" are no numbers.
    if (g.empty()) return CommaReading::None;
    groups.push_back(g);
  }
  if (groups.empty()) return CommaReading::None;
  bool point = false;
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    if (digit_run(rest).empty()) return CommaReading::None;
    point = true;
  }
  if (!rest.empty()) return CommaReading::None;
  // Thousands separators: a first group of one to three digits (one zero
  // alone or none opening with 0), every later group of three.
  const bool thousands =
      first.size() <= THOUSANDS_GROUP && first[0] != '0' &&
      std::all_of(groups.begin(), groups.end(), [](std::string_view g) { return g.size() == THOUSANDS_GROUP; });
  // One comma and no point: "1,250" fits both readings, while "0,500" opens with 0 and "1250,500"
  // has four digits before the comma, so both can only be decimals.
  if (groups.size() == 1 && !point) return thousands ? CommaReading::Either : CommaReading::Decimal;
  // With several commas or a point, no comma can be the decimal one. "1,250.5" passes as
  // thousands; "1,25.5" and "12,34,56" are nothing.
  return thousands ? CommaReading::Thousands : CommaReading::None;
}

bool decimal_comma(std::string_view WORD) { return comma_reading(WORD) != CommaReading::None; }

// With THOUSANDS false, WORD must hold a single comma, for every comma becomes a point. With it
// true, commas vanish and a point with its decimals stays as written.
std::string comma_number_written(std::string_view WORD, bool THOUSANDS) {
  std::string out;
  for (char c : WORD) {
    if (c != ',') {
      out += c;
    } else if (!THOUSANDS) {
      out += '.';
    }
  }
  // Zeros are dropped only behind a point, which also stops the loop: "2,000" goes from "2.000" to
  // "2." and then to "2".
  if (!THOUSANDS && out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

bool holds_letter(std::string_view WORD) {
  // Only ASCII letters count. "1e5" holds one as well, so callers that care rule out numbers
  // first.
  return std::any_of(WORD.begin(), WORD.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::string binary_kind(std::string_view LINE) {
  using namespace std::string_view_literals;
  // One mark below is written as two adjacent literals, because a hex escape takes in every hex
  // digit after it and would swallow the 7.
  struct Magic {
    std::string_view bytes;
    const char* kind;
  };
  // Where a format's mark opens its first bytes.
  static const Magic OPENING[] = {
      {"PK\x03\x04"sv, "a zip archive (as a spreadsheet's .xlsx or .ods file is)"},
      {"\x1F\x8B"sv, "compressed with gzip (as R's .rds and .RData files are)"},
      {"\xFD" "7zXZ"sv, "compressed with xz"},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "an Excel 97-2003 workbook (.xls)"},
      {"$FL2"sv, "an SPSS data file (.sav)"},
      {"$FL3"sv, "an SPSS data file (.sav)"},
      {"<stata_dta>"sv, "a Stata data file (.dta)"},
      {"PAR1"sv, "a Parquet file"},
      {"ARROW1"sv, "an Arrow or Feather file"},
      {"%PDF-"sv, "a PDF document"},
  };
  // Where a format's mark is its whole first line (R's workspace written
  // uncompressed).
  static const Magic WHOLE[] = {
      {"RDX2"sv, "an R workspace (.RData)"},
      {"RDX3"sv, "an R workspace (.RData)"},
      {"RDA2"sv, "an R workspace (.RData)"},
      {"RDA3"sv, "an R workspace (.RData)"},
  };
  for (const Magic& m : OPENING) {
    if (starts_with(LINE, m.bytes)) return m.kind;
  }
  // Compared with the whole line, since a text line could well begin with these four letters.
  for (const Magic& m : WHOLE) {
    if (LINE == m.bytes) return m.kind;
  }
  // bzip2: "BZh", the block size's digit, then the block's mark.
  if (LINE.size() >= 10 && starts_with(LINE, "BZh") && LINE[3] >= '1' && LINE[3] <= '9' &&
      LINE.substr(4, 6) == "1AY&SY"sv) {
    return "compressed with bzip2";
  }
  // Comes last, so that a file with a known mark is named by its kind rather than by the NUL bytes
  // it may also hold.
  if (LINE.find('\0') != std::string_view::npos) return "a binary file";
  return "";
}

bool separator_hint(std::string_view LINE) {
  constexpr std::size_t TAG = 4;  // "sep=", then the separator
  // The character after "sep=" may be anything, but must be there, and only blanks may follow it:
  // "sep=;" passes, "sep=" and "sep=,1" do not.
  return LINE.size() > TAG && upper(LINE.substr(0, TAG)) == "SEP=" &&
         without_blanks_around(LINE.substr(TAG + 1)).empty();
}

bool missing_or_logical_word(std::string_view WORD) {
  static const char* const WORDS[] = {"NA",   "NAN",  "INF",   "-INF", "+INF", "N/A", "NULL", "NONE",
                                      ".",    "TRUE", "FALSE", "T",    "F",    "#N/A", "-", "?"};
  // The table is in capitals to match. Blanks are not taken off here, so a word with blanks around
  // it matches nothing.
  const std::string w = upper(WORD);
  return std::any_of(std::begin(WORDS), std::end(WORDS), [&](const char* k) { return w == k; });
}

std::string_view without_blanks_around(std::string_view LINE) {
  while (!LINE.empty() && is_blank(LINE.front())) LINE.remove_prefix(1);
  while (!LINE.empty() && is_blank(LINE.back())) LINE.remove_suffix(1);
  return LINE;
}

std::string shown_start(std::string_view LINE) {
  const std::string_view t = without_blanks_around(LINE);
  return std::string(t.substr(0, std::min(t.size(), SHOWN_TEXT)));
}

bool opens_with(std::string_view LINE, char C) {
  const std::size_t at = LINE.find_first_not_of(" \t");
  return at != std::string_view::npos && LINE[at] == C;
}

std::string_view first_word(std::string_view LINE) {
  const std::size_t at = LINE.find_first_not_of(" \t");
  if (at == std::string_view::npos) return {};
  // The search starts at the word's own first character, so a line opening with a comma gives an
  // empty word.
  const std::size_t end = LINE.find_first_of(" \t,", at);
  return LINE.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

bool pajek_word(std::string_view WORD) {
  if (WORD.size() < 2 || WORD[0] != '*') return false;
  const std::string w = upper(WORD.substr(1));
  static const char* const WORDS[] = {"VERTICES", "ARCS",   "EDGES",     "ARCSLIST", "EDGESLIST",
                                      "MATRIX",   "NETWORK", "PARTITION", "VECTOR"};
  return std::any_of(std::begin(WORDS), std::end(WORDS), [&](const char* k) { return w == k; });
}

std::string utf16_name(std::string_view LINE) {
  if (starts_with(LINE, "\xFF\xFE")) return "UTF-16LE";
  if (starts_with(LINE, "\xFE\xFF")) return "UTF-16BE";
  if (LINE.size() < 4) return "";
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < LINE.size(); ++i) {
    if (LINE[i] == '\0') ++(i % 2 == 0 ? even : odd);
  }
  // Plain Latin text in UTF-16 has a NUL as the high byte of each character, second in
  // little-endian order and first in big-endian. "12" in UTF-16LE is four bytes with two NULs at
  // odd places, which meets the half of 2.
  const std::size_t half = LINE.size() / 2;
  if (odd >= half && odd > 0) return "UTF-16LE";
  if (even >= half && even > 0) return "UTF-16BE";
  return "";
}

std::string_view without_mark(std::string_view LINE) {
  return starts_with(LINE, UTF8_BOM) ? LINE.substr(UTF8_BOM.size()) : LINE;
}

bool count_tagged(std::string_view LINE) { return starts_with(LINE, COUNT_TAG); }

bool count_like(std::string_view LINE) {
  const std::size_t at = LINE.find_first_not_of(" \t");
  // Only the start is compared, so a line that count_tagged accepts is accepted here too. A caller
  // must therefore test count_tagged first, as read_data_table does for the first line.
  return at != std::string_view::npos && upper(LINE.substr(at, COUNT_WORD.size())) == COUNT_WORD;
}

bool titles_like(const std::vector<ItemText>& ITEMS) {
  if (ITEMS.size() < LEAST_TITLES) return false;
  bool word = false;
  for (const ItemText& item : ITEMS) {
    double value = 0.0;
    const std::uint32_t flags = judged_item(item.text, item.quoted, value);
    // One number rules the whole line out, whereas empty items and words such as NA are passed
    // over and merely do not count as a title.
    if ((flags & ITEM_NUMBER) || decimal_comma(item.text)) return false;
    if (!(flags & ITEM_EMPTY) && !missing_or_logical_word(without_blanks_around(item.text))) word = true;
  }
  return word;
}

bool comma_numbers(std::string_view LINE) {
  // Without a comma outside quotes the line would be one item and could not pass, so the splitting
  // is spared.
  if (!holds_outside_quotes(LINE, ',')) return false;
  const std::vector<ItemText> items = split_items(LINE, Separator::Comma);
  int numbers = 0;
  for (const ItemText& item : items) {
    double value = 0.0;
    const std::uint32_t flags = judged_item(item.text, item.quoted, value);
    if (flags & ITEM_NUMBER) {
      ++numbers;
    } else if (!(flags & ITEM_EMPTY)) {
      return false;
    }
  }
  // Empty items are allowed but not counted as numbers: "1,2,3," passes, "1,,3" does not.
  return items.size() >= static_cast<std::size_t>(LEAST_COMMA_NUMBERS) && numbers >= LEAST_COMMA_NUMBERS;
}

}  // namespace kebo
