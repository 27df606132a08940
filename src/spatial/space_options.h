// What a dichotomous spatial fit is given beyond its network: which of the
// descents of the test of a minimum it runs. The program runs them all; a
// test leaves one out, or runs it as it was, so that it can fit as the
// program did before that descent.
#pragma once

namespace kebo {

struct SpaceFitOptions {
  // The layout rescaled with its factors refitted (RESCALED) among the
  // descents of the whole test; without it the fit ends, and is judged, as
  // it did before that descent.
  bool rescaled_descent = true;
  // RESCALED refits the factors from the end's own and the neighbour's too;
  // without it from the rescaled ones alone in every test, as before it
  // refitted from the others.
  bool rescaled_from_own = true;
};

}  // namespace kebo
