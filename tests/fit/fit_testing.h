// Helpers for the model-fitting library's tests: the shared ones (arrays
// from rows or columns, numbered message lines, failing allocations) come
// from tests/support.
#pragma once

#include "support/arrays.h"
#include "support/failing_allocations.h"
#include "support/text.h"
