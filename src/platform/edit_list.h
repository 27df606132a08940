// Output through edit lists, and free-form output.
//
// An edit list such as "(1X,'ERROR #',I3,': ',A)" lays out one or more lines
// from a list of values:
//   nX      n blanks (X alone is one blank)
//   'text'  the text itself ('' inside stands for one apostrophe); "text" too
//   Iw      an integer right-aligned in w columns (Iw.m: at least m digits)
//   Fw.d    a real in fixed point, w columns, d decimals; the leading zero of
//           a fraction is dropped when only that keeps it in the field
//   Ew.d    a real as 0.ddddE+xx in w columns
//   Aw      a text in w columns (cut on the right, or blanks before it)
//   A       a text at its own length
//   Lw      a logical as T or F, right-aligned in w columns
//   /       ends the line and begins a new one
//   :       stops here when no value is left
//   $       (at the end) leaves the last line open
//   n(...)  the group repeated n times; nIw, nFw.d, nAw repeat one item
// A value that does not fit its field prints as w asterisks (but see
// edit_result below, for the program's results). Output stops at
// the first item that needs a value when no value is left; when values remain
// at the end of the list, a new line begins and the list is used again from
// the group that opens last at its top level (from its start when it has no
// group). A malformed list or a value of the wrong kind is a programming
// error and throws std::invalid_argument.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kebo {

// One value for an edit list or a free-form line.
class EditValue {
 public:
  EditValue(int v) : v_(static_cast<long long>(v)) {}
  EditValue(long v) : v_(static_cast<long long>(v)) {}
  EditValue(long long v) : v_(v) {}
  EditValue(unsigned v) : v_(static_cast<long long>(v)) {}
  EditValue(unsigned long v) : v_(static_cast<long long>(v)) {}
  EditValue(unsigned long long v) : v_(static_cast<long long>(v)) {}
  EditValue(double v) : v_(v) {}
  EditValue(float v) : v_(static_cast<double>(v)) {}
  EditValue(bool v) : v_(v) {}
  EditValue(const char* v) : v_(std::string(v)) {}
  EditValue(std::string_view v) : v_(std::string(v)) {}
  EditValue(const std::string& v) : v_(v) {}

  bool is_text() const { return std::holds_alternative<std::string>(v_); }
  bool is_integer() const { return std::holds_alternative<long long>(v_); }
  bool is_real() const { return std::holds_alternative<double>(v_); }
  bool is_logical() const { return std::holds_alternative<bool>(v_); }
  long long integer() const { return std::get<long long>(v_); }
  double real() const { return std::get<double>(v_); }
  bool logical() const { return std::get<bool>(v_); }
  const std::string& text() const { return std::get<std::string>(v_); }

 private:
  std::variant<long long, double, bool, std::string> v_;
};

// The lines an edit list produced; `open` is true when the list ended with $
// (the last line is then written without a line end).
struct EditOutput {
  std::vector<std::string> lines;
  bool open = false;
};

// What becomes of a value too wide for its field.
enum class Overflow {
  STARS,   // w asterisks, as edit lists do
  RESULT,  // a result in a column of a table: E notation in the same width (format_F_result)
  WIDEN,   // a result standing alone in its line: the field widened (format_F_widened)
};

EditOutput edit(std::string_view list, std::span<const EditValue> values, Overflow how = Overflow::STARS);
inline EditOutput edit(std::string_view list, const std::vector<EditValue>& values) {
  return edit(list, std::span<const EditValue>(values));
}

template <class... Ts>
EditOutput edit(std::string_view list, const Ts&... values) {
  if constexpr (sizeof...(Ts) == 0) {
    return edit(list, std::span<const EditValue>{});
  } else {
    const EditValue vals[] = {EditValue(values)...};
    return edit(list, std::span<const EditValue>(vals));
  }
}

// The lines of an edit list joined by '\n' (no line end after the last one);
// convenient where the layout is known to give one line.
template <class... Ts>
std::string edit_line(std::string_view list, const Ts&... values) {
  EditOutput out = edit(list, values...);
  std::string s;
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    if (i) s += '\n';
    s += out.lines[i];
  }
  return s;
}

// An edit list for results: a value that fits its field prints exactly as
// edit() prints it; one that does not is never hidden behind asterisks (Iw,
// Fw.d and Ew.d as format_I_result, format_F_result and format_E_result).
template <class... Ts>
EditOutput edit_result(std::string_view list, const Ts&... values) {
  if constexpr (sizeof...(Ts) == 0) {
    return edit(list, std::span<const EditValue>{}, Overflow::RESULT);
  } else {
    const EditValue vals[] = {EditValue(values)...};
    return edit(list, std::span<const EditValue>(vals), Overflow::RESULT);
  }
}
inline EditOutput edit_result(std::string_view list, const std::vector<EditValue>& values) {
  return edit(list, std::span<const EditValue>(values), Overflow::RESULT);
}

// An edit list for a line whose results stand alone, with no column after
// them to keep in place: as edit_result, but a real too wide for Fw.d keeps
// its decimals in a field widened just enough (format_F_widened).
template <class... Ts>
EditOutput edit_widened(std::string_view list, const Ts&... values) {
  if constexpr (sizeof...(Ts) == 0) {
    return edit(list, std::span<const EditValue>{}, Overflow::WIDEN);
  } else {
    const EditValue vals[] = {EditValue(values)...};
    return edit(list, std::span<const EditValue>(vals), Overflow::WIDEN);
  }
}

// Single fields, as the edit list writes them.
std::string format_I(long long v, int w, int m = 0);
std::string format_F(double v, int w, int d);
std::string format_E(double v, int w, int d);
std::string format_A(std::string_view s, int w);

// Single result fields: as format_I, format_F and format_E when the value
// fits. A wider integer prints in full (the field widened just enough). A
// finite real too wide for Fw.d prints in E notation in the same w columns
// with as many significant digits as fit, when at least two fit; otherwise
// in the shorter of its fixed form and its two-digit E form, the field
// widened just enough (a probability of 1 in F6.5 is "1.00000"). An Ew.d
// field too narrow for its value is widened just enough.
std::string format_I_result(long long v, int w, int m = 0);
std::string format_F_result(double v, int w, int d);
std::string format_E_result(double v, int w, int d);

// A lone result in Fw.d: as format_F when the value fits; a wider finite
// value keeps its fixed form in a field widened just enough when that takes
// at most WIDEN_LIMIT more columns (a likelihood of -1234.56789 in F10.5),
// and is written as format_F_result writes it when the fixed form would be
// longer still (1E21 in F12.6 is ".1000000E+22").
constexpr int WIDEN_LIMIT = 6;
std::string format_F_widened(double v, int w, int d);

// A number in free form: an integer in its own width; a real with at most
// seven significant digits (the %.7G form).
std::string free_number(long long v);
std::string free_number(double v);

// A free-form line: one blank, then the items in turn. Adjacent texts are
// joined with nothing between them; a number is set off from its neighbours
// by one blank. Logicals print as T or F.
std::string free_form(std::span<const EditValue> items);

template <class... Ts>
std::string free_form(const Ts&... items) {
  if constexpr (sizeof...(Ts) == 0) {
    return free_form(std::span<const EditValue>{});
  } else {
    const EditValue vals[] = {EditValue(items)...};
    return free_form(std::span<const EditValue>(vals));
  }
}

}  // namespace kebo
