#include "app/describe_command.h"

#include <cmath>
#include <span>
#include <string_view>
#include <utility>

#include "app/app_internal.h"
#include "console/choose_var.h"
#include "console/messages.h"
#include "data/output_name.h"
#include "data/result_file.h"
#include "describe/chains.h"
#include "describe/frequencies.h"
#include "describe/moments.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"
#include "qap/group_choice.h"

namespace kebo {

DescribeState DESCRIBE_STATE;

namespace {

constexpr int NOT_RECOGNIZED = 110;  // "Command not recognized."
constexpr int DIVIDE_BY_ZERO = 224;  // "Divide by zero problem."
constexpr std::string_view VALCHAR = "AFMXC";

// Fw.d, or "." right-aligned in the field for a value that is missing or not
// a number.
std::string fixed_or_dot(double v, int w, int d, bool missing = false) {
  if (missing || !std::isfinite(v)) return format_A(".", w);
  return format_F(v, w, d);
}

// The same for a value that ends its line: one too wide for the field is
// written in full.
std::string widened_or_dot(double v, int w, int d, bool missing) {
  if (missing || !std::isfinite(v)) return format_A(".", w);
  return format_F_widened(v, w, d);
}

void frequency_table(const FrequencyReport& r) {
  Console& c = con();
  c.log_then_screen(free_form("                     Frequency Table"));
  c.log_then_screen(free_form(" "));
  c.screen(free_form("   VALUE     Number % of Valid % of Total  Cum % Valid  Cum % Total"));
  c.log(free_form("   VALUE     Number % of Valid  % of Total  Cum % Valid  Cum % Total"));
  c.both(free_form(std::string(68, '-')));
  for (const FrequencyRow& row : r.rows) {
    c.log_then_screen(edit("(F13.3,1X,I5,4X,F6.2,'%',5X,F6.2,'%',5X,F6.2,'%',6X,F6.2,'%')", row.value, row.count,
                           row.pct_valid, row.pct_total, row.cum_valid, row.cum_total));
  }
  // Shares print "." when no record was chosen at all.
  c.log_then_screen(edit("(1X,'Missing: ',4X,I5,16X,A6,'%',18X,A6,'%')", r.m, fixed_or_dot(r.missing_share, 6, 2),
                         fixed_or_dot(r.cum_total, 6, 2)));
  c.log_then_screen(edit("(1X,'TOTAL: ',16X,I5,7X,I5)", r.n, r.n + r.m));
  c.log_then_screen(free_form(" "));
}

void moment_line(std::string_view label, double v) { con().both(edit("(1X,A21,F15.6)", label, v)); }

void moments(const FrequencyReport& r, double missval) {
  double mean = 0, sd = 0, var = 0;
  MEANSD(r.Y.data(), r.n, mean, sd, var, missval, /*USEMISS=*/true);
  if (r.n > 0) {
    moment_line("Mean:                ", mean);
    if (r.n > 1) {
      moment_line("Standard Deviation:  ", sd);
      moment_line("Variance:            ", var);
    }
    moment_line("Median:              ", r.median);
    moment_line("Mode:                ", r.mode);
    moment_line("Maximum:             ", r.maximum);
    moment_line("Minimum:             ", r.minimum);
  }
  con().both(
      edit("(1X,'Number of valid cases: ',I6,'; number of missing values: ',I6,'; total: ',I6)", r.n, r.m, r.n + r.m));
  con().log_then_screen(free_form(" "));
}

// One group's chain lengths, printed from the kernel's report.
void chain_group(std::ostream& file, int g, const ChainReport& rep) {
  Console& c = con();
  c.log(edit_line("(1X,'Chains for group ',I3,': ')", g) + free_form("total number of links:", rep.links));
  if (rep.status == ChainStatus::NO_TIES) {
    c.log(edit_line("(1X,'Group ',I2,' has no ties.')", g));
    return;
  }
  c.log(free_form("       Length_____ Number"));
  for (int l = 1; l <= rep.longest; ++l)
    c.log(free_form(l, static_cast<long long>(rep.counts[static_cast<std::size_t>(l - 1)])));
  // No maximal chain: the mean, median and mode are the missing code.
  const bool no_chains = rep.status == ChainStatus::NO_CHAINS;
  if (no_chains) {
    bool ierr = false;
    ERRMESS(DIVIDE_BY_ZERO, ierr);
  }
  file << free_form(g, rep.n, rep.longest, rep.mean, rep.median, rep.mode) << '\n';
  const std::string median = widened_or_dot(rep.median, 3, 0, no_chains);
  c.log_then_screen(edit_line("(1X,'For group ',I2,' with ',I3,' members, max=',I3,'; mean=',A6,'; median=',A)", g,
                              rep.n, rep.longest, fixed_or_dot(rep.mean, 6, 2, no_chains), median));
}

}  // namespace

bool chain_length_run(const DyadStor& STORE, const LoadOptions& OPTS, const GroupFlags& DOGROUP, int IVAR,
                      std::string& FILENAME) {
  Console& c = con();
  // The name is claimed as it is chosen: another run in this folder takes
  // another while this one runs; the claim is given back once the file is
  // written (or the run ends without it).
  NameClaim claim;
  ResolvedName look;  // the look that found the name free: the file is written through it
  if (!CLAIMNONLOG("KEBODESC", "DAT", FILENAME, claim, &look)) {
    FILENAME.clear();
    return false;
  }
  // The records go to the file as the groups are described; it takes its
  // name when the run ends. A run cut short keeps the groups done.
  ResultFile file(std::move(look), "Chain lengths");
  file.if_cut_short("DESCRIBE", "group", "groups");
  auto finish = [&] { file.finish(count_of(file.lines(), "group", "groups")); };
  ChainWork work;
  ChainReport rep;
  GroupRange range;
  int igroup = 0, curego = 0, prevego = 0, saveptr = 0, ncount = 0, iptr = 0, npers = 0, lowval = 0, highval = 0;
  bool loopend = false, endstore = false, gpskip = false;
  double fracmiss = 0;
  SETDOMATS(igroup, curego, saveptr, ncount, loopend, iptr);
  while (!endstore) {
    bool ierr = false;
    DOMATS(STORE, range, OPTS, iptr, work.XMAT.data(), CHAIN_LD, IVAR, igroup, DOGROUP.data(), prevego, curego, ncount,
           npers, endstore, lowval, highval, saveptr, gpskip, /*ZEROMISS=*/true, /*LOADTWO=*/false,
           /*MATTWO=*/work.XMAT2.data(), /*IVAR2=*/0, fracmiss, /*DIAGON=*/false, MatrixView<const double>(nullptr, 1),
           ierr);
    if (gpskip) break;
    file.part_begins(igroup);
    c.log(free_form(" "));
    if (npers <= 0) {
      c.log_then_screen(edit_line("(1X,'No valid persons in group ',I3,'; Output suppressed.')", igroup));
      finish();
      return true;
    }
    if (ierr) continue;  // a group larger than the matrices: LOADMAT has said so
    // (MATTWO, not used here, is the kernel's scratch XMAT2: the loader writes its diagonal.)
    // The kernel reads its own copy of the ties: XMAT is its work matrix.
    const std::vector<double> ties = work.XMAT;
    chain_counts(ties.data(), CHAIN_LD, npers, OPTS.MISSVAL, work, rep);
    chain_group(file.out(), igroup, rep);
  }
  finish();
  return false;
}

void DESCRIPT(const GroupFlags& GROUPIN, bool BYNAME) {
  Console& c = con();
  DescribeState& st = DESCRIBE_STATE;
  const DyadStor& store = DYADSTOR;
  for (;;) {
    for (const char* line : {"*** DESCRIPTIVES MENU ***", "(F) Frequencies", "(M) Mean and standard deviation",
                             "(A) Both (F) and (M)", "(C) Chain lengths", "(X) eXit"})
      c.both(free_form(line));
    c.screen_open(" > ");
    const char typed = c.read_char();
    c.log(free_form(" > ", std::string(1, typed)));
    const char letter = upper_char(typed);
    if (VALCHAR.find(letter) == std::string_view::npos) {
      bool ierr = false;
      ERRMESS(NOT_RECOGNIZED, ierr);
      continue;
    }
    if (letter == 'X') return;

    bool ierr = false;
    OUTERCHOOSE(store.NGROUPS, st.SOMEGPS, BYNAME, st.DOGROUP, GROUPIN, st.GPSTACK, st.NGPDO, ierr,
                /*EMPTYALL=*/false);
    if (st.NGPDO < 1) continue;  // the store has no usable group
    ierr = false;
    int ichoice = 0;
    bool logged = false;
    CHOOSE1VO(std::span<const std::string>(store.CAPSNAME.data() + 1, static_cast<std::size_t>(store.NVARS)), ichoice,
              ierr, store.NVARS, "", logged, /*SLOT2=*/false, Choose1Offer{.ALIASES = DATASET.READ_NAMES});
    if (ierr) continue;

    if (letter == 'C') {
      std::string name;
      if (chain_length_run(store, load_options(DATAOPTS), st.DOGROUP, ichoice, name)) return;
      continue;
    }
    FrequencyReport report;
    describe_values(store, st.DOGROUP.data(), ichoice, DATAOPTS.MISSVAL, report);
    if (letter != 'M') frequency_table(report);
    if (letter != 'F') moments(report, DATAOPTS.MISSVAL);
  }
}

void describe_command() { DESCRIPT(DATASET.GROUPIN, MAIN.BYNAME); }

}  // namespace kebo
