/*
 * Turns effects chosen from the menu into temporary variables of the dyad store. ADDSTRUCT asks
 * for the effects, expand_combinations replaces the chosen combinations by their members in
 * W.MENUDO, and only then is the room checked and each marked effect built by EXECUTE. The flag
 * arrays of W carry the choice between these steps. Their entry 0 stays unused, so the choosers
 * get spans that begin at entry 1 and see menu record 1 as their first element.
 */
#include "create/addstruct.h"

#include <algorithm>
#include <span>
#include <string>

#include "console/choose_words.h"
#include "console/match_words.h"
#include "console/messages.h"
#include "create/menu_files.h"
#include "create/program_text.h"
#include "create/runprog.h"
#include "data/dyadstore.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int NOTHING_CHOSEN = 161;  // "You must enter at least one effect or independent variable."
constexpr int VARIABLES_MODE = 4;    // the choosers' wording for variables, "*" marks a reverse dyad
constexpr int NO_DEPENDENT = 0;
constexpr const char* SEPARATORS = ", ";
constexpr int NSEPARATORS = 2;
constexpr int LIST_WIDTH = 1055;  // the matcher's line

bool is_combination(const MenuTables& T, int i) {
  const std::string& p = T.PPROG[static_cast<std::size_t>(i)];
  return !p.empty() && p[0] == COMBINATION_MARK;
}

// Matches the list of combination i into W.STRUCTDO; false when it does not match.
bool match_members(EffectBuilder& W, const MenuTables& T, int i, int MAXLEN) {
  // Dropping the first character needs a program that is not empty; the caller has made sure of
  // that with is_combination.
  std::string list = T.PPROG[static_cast<std::size_t>(i)].substr(1, PROGLEN - 1);
  for (char& c : list) {
    if (c == '\0') c = ' ';
  }
  const int used = static_cast<int>(trimmed(list).size());
  list = padded(list, LIST_WIDTH);
  W.STRUCTDO.fill(false);
  // Marks found while matching the list land here and are dropped; the members take the
  // combination's own mark from EFFREV instead.
  std::array<bool, MAXMENU + 1> rev{};
  bool ierr = false, all = false, retry = false;
  int npick = 0;
  const int n = T.NMENU;
  INNERCHOOSE(std::span<bool>(W.STRUCTDO.data() + 1, MAXMENU), n,
              std::span<const std::string>(T.CAPSMENU.data() + 1, static_cast<std::size_t>(n)), ierr, NO_DEPENDENT,
              std::span<bool>(rev.data() + 1, MAXMENU), n, VARIABLES_MODE, all, PAGELEN_SETTING, npick, MAXLEN,
              /*QUIETEMPTY=*/false, W.SAVELINE, retry, list, used, /*TRUNC=*/false, MAXLEN, SEPARATORS, NSEPARATORS);
  // A retry counts as a failure too: the list is stored text, so there is no user at this point to
  // type it again.
  return !ierr && !retry;
}

// The first member of combination i that names no effect of T (compared as
// the matcher compares: the name's first MAXLEN characters); empty when
// every member names one.
std::string lacking_member(const MenuTables& T, int i, int MAXLEN) {
  for (const std::string& m : combination_members(T.PPROG[static_cast<std::size_t>(i)])) {
    bool found = false;
    for (int k = 1; k <= T.NMENU && !found; ++k) {
      const std::string& name = T.CAPSMENU[static_cast<std::size_t>(k)];
      // The name is cut to MAXLEN but the member is not, so a longer member is ruled out first.
      // With MAXLEN 8, a member of 9 characters is lacking even if a name begins with its first 8.
      found = static_cast<int>(m.size()) <= MAXLEN &&
              trimmed(name.substr(0, std::min(name.size(), static_cast<std::size_t>(MAXLEN)))) == m;
    }
    if (!found) return m;
  }
  return {};
}

}  // namespace

void expand_combinations(EffectBuilder& W, const MenuTables& T, int MAXLEN, bool& VARPREV, EffectPlan& PLAN) {
  PLAN = EffectPlan{};
  // Each pass of the loop sets one more entry here, so it ends after at most NMENU expansions,
  // even when two combinations name each other.
  std::array<bool, MAXMENU + 1> expanded{};
  for (;;) {
    int i = 0;
    // The scan starts again at record 1 on each pass, because the last expansion may have marked a
    // combination that stands earlier in the menu.
    for (int k = 1; k <= T.NMENU && i == 0; ++k) {
      if (W.MENUDO[static_cast<std::size_t>(k)] && is_combination(T, k) && !expanded[static_cast<std::size_t>(k)])
        i = k;
    }
    if (i == 0) break;
    expanded[static_cast<std::size_t>(i)] = true;
    VARPREV = false;
    // This check runs before the matcher so that the caller learns which member is lacking and can
    // ask again; a failed match alone leaves LACKS empty and ends ADDSTRUCT.
    if (std::string lacks = lacking_member(T, i, MAXLEN); !lacks.empty()) {
      PLAN.BAD = true;
      PLAN.COMBINATION = trimmed(T.PNAME[static_cast<std::size_t>(i)]);
      PLAN.LACKS = lacks;
      return;
    }
    if (!match_members(W, T, i, MAXLEN)) {
      PLAN.BAD = true;
      return;
    }
    const bool mark = W.EFFREV[static_cast<std::size_t>(i)];
    W.MENUDO[static_cast<std::size_t>(i)] = false;
    for (int k = 1; k <= T.NMENU; ++k) {
      const auto ks = static_cast<std::size_t>(k);
      // Entries already marked are skipped to keep the mark typed with them, and expanded ones so
      // that a combination does not return as an effect to build.
      if (!W.STRUCTDO[ks] || W.MENUDO[ks] || expanded[ks]) continue;
      W.MENUDO[ks] = true;
      W.EFFREV[ks] = mark;
    }
  }
  // Counted only now, when no combination is left marked. Choosing A together with a combination
  // of A and B gives 2, not 3, as a shared member is marked once.
  for (int k = 1; k <= T.NMENU; ++k) {
    if (W.MENUDO[static_cast<std::size_t>(k)]) ++PLAN.NEFFECTS;
  }
}

void ADDSTRUCT(EffectBuilder& W, const MenuTables& T, bool& HAVEPREV, bool& VARPREV, VarFlags& REVERSE, int MAXLEN,
               VarFlags& IVDO, int& NIV, int DVVAR, const GroupFlags& DOGROUP, bool DEBUGEXEC,
               std::array<std::string, MAXVARS + 1>& VARNAME, bool& IERR, int& FIRSTNEW, bool ZEROMISS) {
  DyadStor& st = DYADSTOR;
  IERR = false;
  HAVEPREV = false;
  con().screen(free_form("If you are going to include any variables from "));
  con().screen(free_form("the STRUCTURAL effects menu, enter them now."));
  con().log(free_form("If you are going to include any variables from the structural effects menu, enter them now."));

  const int n = T.NMENU;
  int npick = 0;
  EffectPlan plan;
  for (;;) {
    // W outlives the call, and a refused round leaves its marks behind, so both arrays are cleared
    // before each question.
    W.MENUDO.fill(false);
    W.EFFREV.fill(false);
    bool ierr = false, all = false;
    npick = 0;
    CHOOSEWORDS(std::span<bool>(W.MENUDO.data() + 1, MAXMENU), n,
                std::span<const std::string>(T.CAPSMENU.data() + 1, static_cast<std::size_t>(n)), ierr, NO_DEPENDENT,
                HAVEPREV, std::span<bool>(W.EFFREV.data() + 1, MAXMENU), MAXMENU, VARIABLES_MODE, all,
                PAGELEN_SETTING, npick, SEPARATORS, NSEPARATORS, MAXLEN, /*QUIETEMPTY=*/true, /*SLOT2=*/true);
    if (ierr) {
      IERR = true;
      return;
    }
    // An empty answer is fine when the model already has variables. FIRSTNEW then equals NVARS,
    // which tells the caller that no effect variable follows it.
    if (npick == 0) {
      if (NIV == 0) {
        ERRMESS(NOTHING_CHOSEN, IERR);
        IERR = true;
        return;
      }
      FIRSTNEW = st.NVARS;
      return;
    }
    expand_combinations(W, T, MAXLEN, VARPREV, plan);
    if (!plan.BAD) break;
    if (plan.LACKS.empty()) {
      IERR = true;
      return;
    }
    // A combination that names an effect the menu no longer holds: said,
    // and the effects asked again.
    con().both(free_form("The combination " + shown_escaped(plan.COMBINATION) + " names " + shown_escaped(plan.LACKS) +
                         ", which the effects menu does not hold; choose the effects again."));
    HAVEPREV = false;
  }
  // Every effect needs a variable of its own: a choice the store cannot take
  // is refused before anything is built.
  if (st.NVARS + plan.NEFFECTS > MAXVARS) {
    con().both(free_form("The effects chosen need", plan.NEFFECTS, "new variables, but the store has room for only",
                         MAXVARS - st.NVARS, "more."));
    con().both(free_form("Choose fewer effects or drop some variables first."));
    IERR = true;
    return;
  }

  // Raised only after the refusals above, so a refused choice leaves NIV as it was. A combination
  // of three effects adds 1 here but can add three variables.
  NIV += npick;
  const std::string base = st.CAPSNAME[static_cast<std::size_t>(DVVAR)];
  // Effect variables start at FIRSTNEW + 1. With 12 variables before and three effects of which
  // the second fails, the new ones are 13 and 14.
  FIRSTNEW = st.NVARS;
  for (int i = 1; i <= n; ++i) {
    const auto is = static_cast<std::size_t>(i);
    if (!W.MENUDO[is]) continue;
    // EXECUTE gets a copy, so the program in the menu table stays as stored.
    std::string prog = T.PPROG[is];
    bool failed = false;
    std::string missing;
    EXECUTE(prog, failed, base, DOGROUP.data(), DEBUGEXEC, ZEROMISS, &missing);
    if (failed) {
      // With several effects chosen, say which one left the model.
      const std::string left = "Effect " + shown_escaped(trimmed(T.PNAME[is])) + " is left out of the model";
      con().both(free_form(missing.empty() ? left + "."
                                           : left + ": its program names " + shown_escaped(missing) +
                                                 ", which was not found."));
      continue;
    }
    // Read after EXECUTE, which has by then counted the new variable, so NVARS is its own index.
    const auto v = static_cast<std::size_t>(st.NVARS);
    VARNAME[v] = T.PNAME[is];
    st.CAPSNAME[v] = T.CAPSMENU[is];
    IVDO[v] = true;
    REVERSE[v] = W.EFFREV[is];
  }
}

}  // namespace kebo
