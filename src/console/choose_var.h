// Choosing one variable by name for a stated role.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/match_words.h"

namespace kebo {

// Characters of the typed answer that count.
constexpr int CHOOSE1V_ANSWER_WIDTH = 17;
// Width of the prompt "Select a <role> variable to use.".
constexpr int CHOOSE1V_PROMPT_WIDTH = 42;
// Width of the role word.
constexpr int CHOOSE1V_LABEL_WIDTH = 12;
// Longest variable name.
constexpr int CHOOSE1V_NAME_WIDTH = 8;

// What a single-variable question may offer, and what an empty answer does.
struct Choose1Offer {
  // Offer the slot's remembered choice, and remember the name chosen. A
  // command that deletes (DROP) neither offers nor remembers.
  bool REMEMBER = true;
  // When not empty: VALID[i-1] tells whether name i can answer the question,
  // so that a remembered name that cannot (the dependent variable at the
  // pivotal question) is not offered. Names outside the list are never
  // offered in any case.
  std::span<const bool> VALID = {};
  // An empty answer with nothing offered leaves the question as EXIT does
  // (IERR true); otherwise it asks again.
  bool EMPTY_LEAVES = false;
  // Header names the load renamed and their names here: a typed word that
  // is one of them and chooses nothing (no match, or too long) is followed by
  // " <READ> is called <NAME> here.".
  std::span<const NameAlias> ALIASES = {};
};

// CHOOSE1VO(NAMES, ICHOICE, IERR, N, LABEL, LOGGED, SLOT2, OFFER): CHOOSE1V
// over copies of the names holding each name's first word (within 8
// characters) in 60 columns.
//   NAMES (in, N texts of 8 characters).
// The other arguments are those of CHOOSE1V.
void CHOOSE1VO(std::span<const std::string> NAMES, int& ICHOICE, bool& IERR, int N, std::string_view LABEL,
               bool& LOGGED, bool SLOT2, const Choose1Offer& OFFER = {});

// CHOOSE1V(NAMES, ICHOICE, IERR, N, LABEL, LOGGED, SLOT2, OFFER): asks
// " Select a <first word of LABEL> variable to use." (42 columns) and matches
// the answer (its first 17 characters) exactly with GETNAME (no
// abbreviations, 8 characters, blank answers refused). The remembered choice
// of the slot is offered (" Press <CR> to re-use the following (or enter
// new):", the choice, and " (logged form)" when the shared logged flag is
// on) when it is one of NAMES and OFFER allows it; an empty answer takes it,
// in its remembered form. An empty answer with nothing offered asks again
// without a no-match line (or leaves, with OFFER.EMPTY_LEAVES). The prefix
// "$LN(" (capitals) asks for the logged form. The question repeats until a
// name is found or EXIT is typed; after the first failure in a call,
// no-match lines are not printed. An answer longer than 17 characters is
// refused whole with the limit and asked again.
//   NAMES (in/out, N texts of 60 characters; upper-cased by GETNAME).
//   ICHOICE (out): the index (from 1) of the name; kept after EXIT.
//   IERR (out): false when a name was chosen, true after EXIT.
//   LABEL (in, 12 characters): the role word.
//   LOGGED (out): the logged form was chosen.
//   SLOT2 (in): false uses the first remembered choice, true the second.
//   OFFER (in): what may be offered (Choose1Offer).
// The remembered choices and the logged flag live in DIALOGUE_MEMORY for the
// run; they change only when a name is chosen with OFFER.REMEMBER.
void CHOOSE1V(std::span<std::string> NAMES, int& ICHOICE, bool& IERR, int N, std::string_view LABEL, bool& LOGGED,
              bool SLOT2, const Choose1Offer& OFFER = {});

}  // namespace kebo
