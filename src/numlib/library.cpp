#include "numlib/library.h"

namespace kebo {

void UMACH(int /*N*/, int /*NOUT*/) {}

void ERSET(int /*IERSVR*/, int /*IPACT*/, int /*ISACT*/) {}

}  // namespace kebo
