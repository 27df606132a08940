#include "console/questions.h"

#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

void LINES(int N) {
  for (int i = 0; i < N; ++i) con().both(free_form(" "));
}

}  // namespace kebo
