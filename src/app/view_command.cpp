#include "app/view_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/qap_state.h"
#include "console/choose_ivs.h"
#include "console/choose_words.h"
#include "console/text.h"
#include "console/typed_fields.h"
#include "data/dyadstore.h"
#include "describe/moments.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr const char* HEADER = " Grp  Ego  Alter";
constexpr int RECORD_COLUMNS = 14;  // "(1X,I3,1X,I4,1X,I4)"
constexpr const char* POWER_LABEL = " Values / 10**";
constexpr int CHOOSER_MODE = 4;
constexpr int NAME_MAXLEN = 8;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// `text` right-aligned in `width` columns.
std::string right(const std::string& text, int width) {
  return std::string(at(std::max(width - static_cast<int>(text.size()), 0)), ' ') + text;
}

// The screen side of the listing: a pause after each page. EXIT typed at
// the pause leaves the listing: line() then returns false, and so does every
// later call, which writes nothing.
class Pager {
 public:
  bool line(const std::string& text) {
    if (left_) return false;
    con().log_then_screen(text);
    if (++count_ >= std::max(MODOPTS.PAGELEN - 1, 1)) {
      con().screen(free_form("Press <CR> to continue..."));
      left_ = is_exit_word(con().read_line());
      count_ = 0;
    }
    return !left_;
  }
  bool left() const { return left_; }

 private:
  int count_ = 0;
  bool left_ = false;
};

// Column k's power line: the powers of ten of the scaled columns.
std::string power_line(const std::vector<int>& powers) {
  std::string line = POWER_LABEL;
  for (int p : powers) line += p == 0 ? std::string(VIEW_FIELD, ' ') : edit_line("(I10)", p);
  return trimmed(line);
}

}  // namespace

void CHECK_SIZE(const double* X, int NROW, int NCOL, int LDX, int K, int WIDTH, int* PRE, int* POST, int* DIVFAC,
                bool BYROW) {
  std::vector<double> work(at(std::max(NROW, 0)));
  int previous = VIEW_FIRST_DIGITS;
  const int ncol = std::min(NCOL, K);
  for (int j = 1; j <= ncol; ++j) {
    for (int i = 1; i <= NROW; ++i) {
      work[at(i - 1)] = BYROW ? X[at(j - 1) + at(i - 1) * at(LDX)] : X[at(i - 1) + at(j - 1) * at(LDX)];
    }
    double xmin = 0.0, xmax = 0.0, qlo = 0.0, qhi = 0.0;
    if (NROW >= 1) MINMAX(work.data(), NROW, xmin, xmax, /*PCENT=*/0.0, qlo, qhi);
    int d = previous;
    if (xmax != 0.0) d = static_cast<int>(std::trunc(std::log10(std::fabs(xmax)))) + 1;
    if (xmin < 0.0) ++d;
    previous = d;
    int& pre = PRE[j - 1];
    int& post = POST[j - 1];
    if (d > WIDTH) {
      DIVFAC[j - 1] = d - WIDTH;
      pre = WIDTH - 1;
      post = 0;
    } else if (d < -WIDTH) {
      DIVFAC[j - 1] = -WIDTH - d;
      pre = 0;
      post = WIDTH - 1;
    } else {
      pre = d;
      post = WIDTH - d - 1;
    }
  }
}

std::string view_field(double VALUE, int PRE, int POST, int DIVFAC, double MISSVAL) {
  if (VALUE == MISSVAL || !std::isfinite(VALUE)) return right(".", VIEW_FIELD);
  const double v = VALUE / std::pow(10.0, DIVFAC);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(POST, 0, 30), v);
  std::string text = buf;
  // A value that rounds to zero is shown as zero, without a sign.
  if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  const bool negative = text[0] == '-';
  const std::size_t digit = negative ? 1 : 0;
  if (PRE - (negative ? 1 : 0) < 1 && text.compare(digit, 2, "0.") == 0) text.erase(digit, 1);
  if (static_cast<int>(text.size()) > VIEW_FIELD) return std::string(VIEW_FIELD, '*');
  return right(text, VIEW_FIELD);
}

std::string view_header(const std::vector<std::string>& NAMES) {
  std::string line(at(RECORD_COLUMNS + VIEW_FIELD * static_cast<int>(NAMES.size())), ' ');
  line.replace(0, std::string(HEADER).size(), HEADER);
  for (std::size_t k = 0; k < NAMES.size(); ++k) {
    const std::string name = NAMES[k].substr(0, at(std::max(TRUELEN(NAMES[k], NAME_MAXLEN), 0)));
    const std::size_t end = at(RECORD_COLUMNS) + (k + 1) * at(VIEW_FIELD);
    line.replace(end - name.size(), name.size(), name);
  }
  return trimmed(line);
}

void view_command() {
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  const int nvars = st.NVARS;

  // The variables, as the QAP dialogue chooses its independent variables.
  bool ierr = false;
  int npick = 0;
  std::span<bool> ivdo(QAP.IVDO.data() + 1, MAXVARS);
  std::span<bool> reverse(QAP.REVERSE.data() + 1, MAXVARS);
  if (MAIN.BYNAME && ds.HAVENAMES) {
    bool all = false;
    CHOOSEWORDS(ivdo, nvars, std::span<const std::string>(st.CAPSNAME.data() + 1, at(nvars)), ierr, /*IDV=*/0,
                QAP.HAVEPREV, reverse, MAXVARS, CHOOSER_MODE, all, MODOPTS.PAGELEN, npick, " ,", 2, NAME_MAXLEN,
                /*QUIETEMPTY=*/false, /*SLOT2=*/false, DATASET.READ_NAMES);
  } else {
    CHOOSEIVS(ivdo, nvars, ds.HAVENAMES, std::span<const std::string>(ds.VARNAME.data() + 1, at(nvars)), ierr,
              /*IDV=*/0, reverse, npick, MAXVARS + 1);
  }
  if (ierr) return;
  std::vector<int> chosen;
  for (int v = 1; v <= nvars; ++v) {
    if (QAP.IVDO[at(v)]) chosen.push_back(v);
  }
  if (chosen.empty()) return;

  // The groups: the QAP dialogue's choice, or every usable group.
  const GroupFlags groups = QAP.HAVEGROUPS ? QAP.DOGROUP : ds.GROUPIN;

  // The records listed: those of the chosen groups, in store order.
  std::vector<int> listed;
  for (int i = 1; i <= st.NDYADS; ++i) {
    const int g = st.COMID[at(i)];
    if (g >= 1 && g <= MAXGROUPS && groups[at(g)]) listed.push_back(i);
  }

  // Each column is sized over the values it lists. A missing value (shown
  // as ".") takes no part: its cell holds another listed value of the
  // column, which leaves the smallest and largest as they are; a column
  // with no value at all holds zeros and takes the digits of the one before.
  const int ncol = static_cast<int>(chosen.size());
  const int nrow = static_cast<int>(listed.size());
  const int ldx = std::max(nrow, 1);
  std::vector<double> x(at(ldx) * at(ncol), 0.0);
  auto shown = [&](double value) { return value != DATAOPTS.MISSVAL && std::isfinite(value); };
  for (int k = 0; k < ncol; ++k) {
    double stand_in = 0.0;
    for (int i : listed) {
      if (shown(st.VARS(chosen[at(k)], i))) {
        stand_in = st.VARS(chosen[at(k)], i);
        break;
      }
    }
    for (int r = 0; r < nrow; ++r) {
      const double value = st.VARS(chosen[at(k)], listed[at(r)]);
      x[at(r) + at(k) * at(ldx)] = shown(value) ? value : stand_in;
    }
  }

  std::vector<int> pre(at(ncol)), post(at(ncol)), divfac(at(ncol), 0);
  CHECK_SIZE(x.data(), nrow, ncol, ldx, ncol, VIEW_WIDTH, pre.data(), post.data(), divfac.data(), false);

  Pager pager;
  for (int first = 0; first < ncol; first += VIEW_BLOCK) {
    const int last = std::min(first + VIEW_BLOCK, ncol);
    for (int k = first; k < last; ++k) {
      if (pre[at(k)] > VIEW_WIDTH || post[at(k)] > VIEW_WIDTH) {
        con().log_then_screen(free_form("Too many digits for current output"));
        return;
      }
    }
    std::vector<std::string> names;
    std::vector<int> powers;
    for (int k = first; k < last; ++k) {
      const std::string& name = ds.VARNAME[at(chosen[at(k)])];
      names.push_back(trimmed(name).empty() ? std::to_string(chosen[at(k)]) : name);
      powers.push_back(divfac[at(k)]);
    }
    if (std::any_of(powers.begin(), powers.end(), [](int p) { return p != 0; })) pager.line(power_line(powers));
    pager.line(view_header(names));
    int shown_records = 0;
    for (int i : listed) {
      if (pager.left()) break;
      std::string line = edit_line("(1X,I3,1X,I4,1X,I4)", st.COMID[at(i)], st.EGO[at(i)], st.ALTER[at(i)]);
      for (int k = first; k < last; ++k) {
        line += view_field(st.VARS(chosen[at(k)], i), pre[at(k)], post[at(k)], divfac[at(k)], DATAOPTS.MISSVAL);
      }
      pager.line(line);
      ++shown_records;
    }
    if (pager.left()) {
      // EXIT at a pause: the listing ends here, and the line says how far it went.
      const int blocks = (ncol + VIEW_BLOCK - 1) / VIEW_BLOCK;
      const std::string block =
          blocks > 1 ? " of block " + std::to_string(first / VIEW_BLOCK + 1) + " of " + std::to_string(blocks) : "";
      con().both(free_form("VIEW left at EXIT: " + std::to_string(shown_records) + " of " +
                           std::to_string(nrow) + " records" + block + " listed."));
      return;
    }
  }
}

}  // namespace kebo
