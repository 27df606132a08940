// Helpers shared by the files of the console subsystem.
#pragma once

namespace kebo::message_texts {

struct MessageText {
  int number;
  const char* text;
};

extern const MessageText NUMBERED[];  // warnings 40-99 and errors 100-250
extern const int NUMBERED_COUNT;
extern const MessageText ALLOCATION[];  // allocation errors 315-325
extern const int ALLOCATION_COUNT;

}  // namespace kebo::message_texts
