// Files and the operating system: existence, lookup without regard to letter
// case, deletion, the current directory, the writer of whole files and its
// leftovers, running a command line, and text lines read from files. Each job
// has its own header; this one gathers them for the callers that use several.
#pragma once

#include "platform/file_names.h"
#include "platform/leftovers.h"
#include "platform/line_read.h"
#include "platform/private_folder.h"
#include "platform/run_command.h"
#include "platform/whole_file.h"
#include "platform/write_outcome.h"
#include "platform/write_steps.h"
