#include "app/commands.h"

#include <string>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/create_command.h"
#include "app/describe_command.h"
#include "app/enter_command.h"
#include "app/import_command.h"
#include "app/peck_command.h"
#include "app/qap_command.h"
#include "app/structure_command.h"
#include "app/view_command.h"
#include "data/datawriter.h"
#include "kebo_limits.h"
#include "network/fake.h"
#include "network/make.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/finished_step.h"

namespace kebo {

namespace {

// A command that shows the menu top when it is done.
CommandEntry command(std::string_view word, bool without_data, void (*run)()) {
  return {word, without_data, [run] {
            run();
            return After::Banner;
          }};
}

// A store that counts as unchanged after SAVE is what its file holds. The
// data file written is a finished step: what it holds is the data set's file
// from now on.
void save_command() {
  SAVE_COMMAND(MAIN.DIAGOUT);
  if (!DATASET.DATACHANGED) block_after_save();
  step_finished();
}

const CommandEntry TABLE[] = {
    {"MAKE", false,
     [] {
       SPITFILE(MAKEMEM, MAINOPTS, MAIN.BYNAME, VERSION, DATASET, MAIN.HASTAIL, MAIN.COMTAIL);
       return After::Banner;
     }},
    command("STRUCTURE", false, structure_command),
    command("IMPORT", true, import_command),
    command("CREATE", false, create_command),
    {"HELP", false,
     [] {
       help_page();
       return After::Prompt;
     }},
    command("DROP", false, drop_variable),
    command("DESCRIBE", false, describe_command),
    command("SAVE", false, save_command),
    {"NEW", true, [] { return new_command() ? After::NewData : After::Banner; }},
    command("LIST", false, list_variables),
    command("DOS", true, dos_dialogue),
    command("ENTER", false, enter_command),
    {"EXIT", true, [] { return exit_command() ? After::End : After::Banner; }, /*ENDS_RUN=*/true},
    command("PECK", false, peck_command),
    command("QAP", false, qap_command),
    command("SET", true, set_command),
    {"FAKE", true,
     [] {
       bool ierr = false;
       FAKEME(ierr);
       return After::Banner;
     }},
    command("CHECK", false, check_command),
    command("VIEW", false, view_command),
};

}  // namespace

std::span<const CommandEntry> COMMANDS() { return TABLE; }

}  // namespace kebo
