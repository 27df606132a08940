// The dialogue of a first-call packing (PARAMFOLD with FIRSTCALL set): the
// model's opening line goes to the log, and model 3 asks for the value b is
// fixed at.
#pragma once

#include <string_view>

#include "status/paramvec.h"

namespace kebo {

class ConsoleFoldDialogue : public FoldDialogue {
 public:
  // Writes the line to the log as a free-form line.
  void opening_line(std::string_view text) override;
  // Writes "Fitting model with fixed intercept" to the log, then
  // "NOTE THAT THIS OPTION ONLY WORKS WITH SIMPLEX" and "Fix to what number?"
  // to the screen and reads one number after the prompt " ? ". An answer that
  // is not a number (an empty one included; there is no default) is refused
  // and the question asked again. Logs "Fixing b to " and the value.
  double fixed_b() override;
};

}  // namespace kebo
