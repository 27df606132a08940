#include "platform/edit_list.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace kebo {

namespace {

// One item of a parsed edit list.
struct Node {
  enum Kind { Literal, Blanks, Slash, Colon, Dollar, Data, Group } kind;
  std::string text;            // Literal
  int count = 1;               // Blanks: number; Data and Group: repeat count
  char code = 0;               // Data: 'I', 'F', 'E', 'A', 'L'
  int w = -1, d = 0, m = 0;    // Data: width (-1: A at its own length), decimals, min digits
  std::vector<Node> children;  // Group
};

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  std::vector<Node> parse_all() {
    skip_blanks();
    std::vector<Node> nodes;
    if (peek() == '(') {
      ++p_;
      nodes = parse_list(')');
      skip_blanks();
      if (p_ != s_.size()) fail("text after the closing parenthesis");
    } else {
      nodes = parse_list('\0');
    }
    return nodes;
  }

 private:
  [[noreturn]] void fail(const char* why) const {
    throw std::invalid_argument(std::string("edit list \"") + std::string(s_) + "\": " + why);
  }
  char peek() const { return p_ < s_.size() ? s_[p_] : '\0'; }
  void skip_blanks() {
    while (p_ < s_.size() && s_[p_] == ' ') ++p_;
  }
  bool digit() const { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }
  int number() {
    if (!digit()) fail("a number is expected");
    int v = 0;
    while (digit()) v = v * 10 + (s_[p_++] - '0');
    return v;
  }

  // Items up to `close` (')' for a group, '\0' for a bare list).
  std::vector<Node> parse_list(char close) {
    std::vector<Node> nodes;
    for (;;) {
      skip_blanks();
      char c = peek();
      if (c == close) {
        if (close != '\0') ++p_;
        return nodes;
      }
      if (c == '\0') fail("unbalanced parentheses");
      if (c == ',') {
        ++p_;
        continue;
      }
      parse_item(nodes);
    }
  }

  void parse_item(std::vector<Node>& nodes) {
    int repeat = -1;
    if (digit()) repeat = number();
    skip_blanks();
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
    Node n{};
    if (c == '\'' || c == '"') {
      if (repeat >= 0) fail("a repeat count before a text");
      char q = s_[p_++];
      n.kind = Node::Literal;
      for (;;) {
        if (p_ >= s_.size()) fail("unterminated text");
        char ch = s_[p_++];
        if (ch == q) {
          if (peek() == q) {
            n.text += q;
            ++p_;
            continue;
          }
          break;
        }
        n.text += ch;
      }
    } else if (c == '(') {
      ++p_;
      n.kind = Node::Group;
      n.count = repeat < 0 ? 1 : repeat;
      n.children = parse_list(')');
    } else if (c == 'X') {
      ++p_;
      n.kind = Node::Blanks;
      n.count = repeat < 0 ? 1 : repeat;
    } else if (c == '/') {
      ++p_;
      n.kind = Node::Slash;
      for (int i = 1; i < repeat; ++i) nodes.push_back(n);
    } else if (c == ':' || c == '$' || c == '\\') {
      ++p_;
      n.kind = c == ':' ? Node::Colon : Node::Dollar;
    } else if (c == 'I' || c == 'F' || c == 'E' || c == 'A' || c == 'L') {
      ++p_;
      n.kind = Node::Data;
      n.code = c;
      n.count = repeat < 0 ? 1 : repeat;
      if (c == 'A') {
        n.w = digit() ? number() : -1;
      } else {
        n.w = number();
        if (c == 'F' || c == 'E') {
          if (peek() != '.') fail("F and E need decimals");
          ++p_;
          n.d = number();
          if (c == 'E' && n.d < 1) fail("E needs at least one decimal");
          if (c == 'E' && std::toupper(static_cast<unsigned char>(peek())) == 'E') {
            ++p_;
            number();  // exponent digits: the exponent is written in its usual form
          }
        } else if (c == 'I' && peek() == '.') {
          ++p_;
          n.m = number();
        }
      }
    } else {
      fail("unknown item");
    }
    nodes.push_back(std::move(n));
  }

  std::string_view s_;
  std::size_t p_ = 0;
};

struct Run {
  std::span<const EditValue> values;
  std::size_t next = 0;
  std::vector<std::string> lines;
  std::string cur;
  bool stopped = false;
  bool open = false;
  bool used_value = false;
  Overflow how = Overflow::STARS;
};

[[noreturn]] void wrong_kind(char code) {
  throw std::invalid_argument(std::string("edit list: value of the wrong kind for ") + code);
}

std::string format_value(const Node& n, const EditValue& v, Overflow how) {
  const bool result = how != Overflow::STARS;
  switch (n.code) {
    case 'I':
      if (!v.is_integer()) wrong_kind('I');
      return result ? format_I_result(v.integer(), n.w, n.m) : format_I(v.integer(), n.w, n.m);
    case 'F':
    case 'E': {
      double x;
      if (v.is_real()) {
        x = v.real();
      } else if (v.is_integer()) {
        x = static_cast<double>(v.integer());
      } else {
        wrong_kind(n.code);
      }
      if (how == Overflow::WIDEN && n.code == 'F') return format_F_widened(x, n.w, n.d);
      if (result) return n.code == 'F' ? format_F_result(x, n.w, n.d) : format_E_result(x, n.w, n.d);
      return n.code == 'F' ? format_F(x, n.w, n.d) : format_E(x, n.w, n.d);
    }
    case 'A':
      if (!v.is_text()) wrong_kind('A');
      return n.w < 0 ? v.text() : format_A(v.text(), n.w);
    case 'L':
      if (!v.is_logical()) wrong_kind('L');
      return format_A(v.logical() ? "T" : "F", n.w);
  }
  wrong_kind(n.code);
}

void run_nodes(const std::vector<Node>& nodes, std::size_t from, Run& r) {
  for (std::size_t i = from; i < nodes.size() && !r.stopped; ++i) {
    const Node& n = nodes[i];
    switch (n.kind) {
      case Node::Literal:
        r.cur += n.text;
        break;
      case Node::Blanks:
        r.cur.append(static_cast<std::size_t>(n.count), ' ');
        break;
      case Node::Slash:
        r.lines.push_back(std::move(r.cur));
        r.cur.clear();
        break;
      case Node::Colon:
        if (r.next >= r.values.size()) r.stopped = true;
        break;
      case Node::Dollar:
        r.open = true;
        break;
      case Node::Data:
        for (int k = 0; k < n.count && !r.stopped; ++k) {
          if (r.next >= r.values.size()) {
            r.stopped = true;
          } else {
            r.cur += format_value(n, r.values[r.next++], r.how);
            r.used_value = true;
          }
        }
        break;
      case Node::Group:
        for (int k = 0; k < n.count && !r.stopped; ++k) run_nodes(n.children, 0, r);
        break;
    }
  }
}

std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

std::string pad_left(std::string s, int w) {
  if (w > 0 && static_cast<int>(s.size()) < w) s.insert(0, static_cast<std::size_t>(w) - s.size(), ' ');
  return s;
}

}  // namespace

std::string format_I(long long v, int w, int m) {
  unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(mag);
  if (static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  std::string s = (v < 0 ? "-" : "") + digits;
  if (w > 0 && static_cast<int>(s.size()) > w) return stars(w);
  return pad_left(s, w);
}

std::string format_F(double v, int w, int d) {
  if (std::isnan(v)) return w == 0 || w >= 3 ? pad_left("NaN", w) : stars(w);
  if (std::isinf(v)) {
    std::string s = v < 0 ? "-Infinity" : "Infinity";
    if (w != 0 && static_cast<int>(s.size()) > w) s = v < 0 ? "-Inf" : "Inf";
    return w == 0 || static_cast<int>(s.size()) <= w ? pad_left(s, w) : stars(w);
  }
  int len = std::snprintf(nullptr, 0, "%.*f", d, std::fabs(v));
  std::string body(static_cast<std::size_t>(len), '\0');
  std::snprintf(body.data(), body.size() + 1, "%.*f", d, std::fabs(v));
  if (d == 0) body += '.';
  std::string s = v < 0 ? "-" : "";
  s += body;
  if (w > 0 && static_cast<int>(s.size()) > w && body.size() > 1 && body[0] == '0' && body[1] == '.') {
    s = v < 0 ? "-" : "";
    s.append(body, 1);
  }
  if (w > 0 && static_cast<int>(s.size()) > w) return stars(w);
  return pad_left(s, w);
}

std::string format_E(double v, int w, int d) {
  if (!std::isfinite(v)) return format_F(v, w, d);
  std::string digits;
  int exponent = 0;
  if (v == 0.0) {
    digits.assign(static_cast<std::size_t>(d), '0');
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(v));
    // buf holds d.ddde+XX
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
      if (*p != '.') digits += *p;
    }
    exponent = std::atoi(p + 1) + 1;
  }
  std::string exp;
  int ae = std::abs(exponent);
  if (ae <= 99) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', ae);
    exp = buf;
  } else if (ae <= 999) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%c%03d", exponent < 0 ? '-' : '+', ae);
    exp = buf;
  } else {
    return stars(w);
  }
  std::string sign = v < 0 ? "-" : "";
  std::string s = sign + "0." + digits + exp;
  if (w > 0 && static_cast<int>(s.size()) > w) s = sign + "." + digits + exp;
  if (w > 0 && static_cast<int>(s.size()) > w) return stars(w);
  return pad_left(s, w);
}

std::string format_A(std::string_view s, int w) {
  if (static_cast<int>(s.size()) >= w) return std::string(s.substr(0, static_cast<std::size_t>(w)));
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + std::string(s);
}

std::string format_I_result(long long v, int w, int m) {
  const std::string s = format_I(v, w, m);
  return w > 0 && s == stars(w) ? format_I(v, 0, m) : s;
}

std::string format_F_result(double v, int w, int d) {
  const std::string s = format_F(v, w, d);
  if (w <= 0 || s != stars(w) || !std::isfinite(v)) return s;
  // The most significant digits that the E form holds in w columns.
  for (int digits = w; digits >= 2; --digits) {
    const std::string e = format_E(v, w, digits);
    if (e != stars(w)) return e;
  }
  const std::string fixed = format_F(v, 0, d);
  const std::string e = format_E(v, 0, 2);
  return fixed.size() <= e.size() ? fixed : e;
}

std::string format_F_widened(double v, int w, int d) {
  const std::string s = format_F(v, w, d);
  if (w <= 0 || s != stars(w) || !std::isfinite(v)) return s;
  const std::string fixed = format_F(v, 0, d);
  if (static_cast<int>(fixed.size()) <= w + WIDEN_LIMIT) return fixed;
  return format_F_result(v, w, d);
}

std::string format_E_result(double v, int w, int d) {
  const std::string s = format_E(v, w, d);
  if (w <= 0 || s != stars(w) || !std::isfinite(v)) return s;
  return format_E(v, 0, d);
}

EditOutput edit(std::string_view list, std::span<const EditValue> values, Overflow how) {
  std::vector<Node> nodes = Parser(list).parse_all();
  // Reversion starts at the group that opens last at the top level.
  std::size_t revert = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind == Node::Group) revert = i;
  }
  Run r;
  r.values = values;
  r.how = how;
  run_nodes(nodes, 0, r);
  while (!r.stopped && r.next < values.size()) {
    if (!r.used_value) break;  // nothing in the list takes a value
    r.used_value = false;
    r.open = false;
    r.lines.push_back(std::move(r.cur));
    r.cur.clear();
    run_nodes(nodes, revert, r);
  }
  r.lines.push_back(std::move(r.cur));
  return EditOutput{std::move(r.lines), r.open};
}

std::string free_number(long long v) { return std::to_string(v); }

std::string free_number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7G", v);
  return buf;
}

std::string free_form(std::span<const EditValue> items) {
  std::string s = " ";
  bool prev_text = true;  // nothing set off before the first item but the leading blank
  bool first = true;
  for (const EditValue& it : items) {
    bool text = it.is_text();
    if (!first && !(text && prev_text)) s += ' ';
    if (text) {
      s += it.text();
    } else if (it.is_integer()) {
      s += free_number(it.integer());
    } else if (it.is_real()) {
      s += free_number(it.real());
    } else {
      s += it.logical() ? "T" : "F";
    }
    prev_text = text;
    first = false;
  }
  return s;
}

}  // namespace kebo
