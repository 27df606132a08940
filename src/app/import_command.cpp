#include "app/import_command.h"

#include <string>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/command_unit.h"
#include "app/data_check.h"
#include "app/peck_command.h"
#include "app/qap_analysis.h"
#include "app/qap_command.h"
#include "app/qap_state.h"
#include "data/datafile.h"
#include "data/dyadstore.h"
#include "data/filenames.h"
#include "data/import.h"
#include "data/settings.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

constexpr int EXTEND_MODE = 4;
// What an import that goes ahead does to the diagonal setting, said when it
// was off: that KEBO.STS keeps it where the run writes that file (the import
// writes it), and for the rest of the run where it does not.
constexpr const char* DIAGMISS_ON_LINE =
    "From now on the diagonal cells of the matrices that MAKE, DESCRIBE and PECK load hold the missing value, not 0: "
    "the import sets MAKE's \"Write designated missing value instead of zero on diagonals?\" to yes, whatever was "
    "answered about the files' diagonals";
constexpr const char* KEPT_FOR_LATER_RUNS = ", and KEBO.STS keeps it for later runs.";
constexpr const char* KEPT_FOR_THIS_RUN = ", for the rest of this run.";

}  // namespace

void import_command() {
  con().both(free_form("Please enter a name for the new output file you will save."));
  std::string name = DATASET.DATANAME, shortname = DATASET.OUTSHORT;
  bool ierr = false, append = false, none = false;
  EXTEND("dat", name, shortname, ierr, append, EXTEND_MODE, /*KEEPNAME=*/false, /*MUSTEXIST=*/false, none,
         /*NOPROMPT=*/false, /*REPLACEEXT=*/false);
  if (ierr || none) return;

  // The import puts its variables in place at one point, and the data check
  // that follows may still ask a question: until the command is done the
  // old values are kept, so that a stop leaves the data as they were (the
  // main menu's runner puts back the records, counts and names).
  StoreValuesGuard values;
  ierr = false;
  const bool diagmiss = DATAOPTS.DIAGMISS;
  const double missval = DATAOPTS.MISSVAL;
  const ImportEnd end = IMPORT(ierr, offer_save);
  if (end == ImportEnd::Unchanged) {
    values.release();
    return;
  }
  // The import turns on the one diagonal setting, MAKE's question, whatever
  // was answered about the matrices' diagonals: said where it changes.
  if (!diagmiss && DATAOPTS.DIAGMISS)
    con().both(free_form(std::string(DIAGMISS_ON_LINE) +
                         (SETTINGS_STATE.kept_as_it_is() ? KEPT_FOR_THIS_RUN : KEPT_FOR_LATER_RUNS)));

  DataSet& ds = DATASET;
  block_after_import(end == ImportEnd::Appended);
  ds.DATANAME = name;
  ds.OUTSHORT = shortname;
  // The name was judged free at its question: SAVE replaces nothing put
  // there since.
  ds.ONDISKID = FileIdentity{};
  ds.ONDISKID.none = true;
  ds.ONDISKID.name = name;
  MAIN.DATACHECKED = false;
  MAIN.KNOWN = false;
  MAIN.NETDATA = true;
  forget_qap_choice();
  forget_group_answers();
  forget_qap_command();
  forget_qap_design();
  // Model 12's variable and SAVE's answer on self records belonged to the
  // data replaced.
  if (end != ImportEnd::Appended) {
    forget_m12_variable();
    MAIN.DIAGOUT = false;
  }
  ds.HAVENAMES = true;
  ds.NODATA = false;

  // The node names of the data appended to stay unless the new name has its own.
  const bool had_names = ds.HAVENODENAMES;
  const std::vector<std::string> nodes = ds.nodes;
  const auto lookup = ds.GPLOOKUP;
  const auto pointers = ds.GPPTR;
  // Checked as the data set's load was: appended to a load in part, the
  // records past its stop keep what it cut cut.
  check_data_set(ds.PARTLOAD || ds.LOADED.cut() ? LoadOutcome::Part : LoadOutcome::Whole, ds.LOADED);
  if (end == ImportEnd::Appended && had_names && !ds.HAVENODENAMES) {
    ds.HAVENODENAMES = true;
    ds.nodes = nodes;
    ds.GPLOOKUP = lookup;
    ds.GPPTR = pointers;
  }
  ds.DATACHANGED = true;
  ds.REORDERED = false;
  // The settings the import set (the diagonal setting, the missing value
  // answered) are the run's, as SET's are: written to KEBO.STS where the run
  // writes it, so that the start's next reading of it keeps them; where it
  // does not, kept for the rest of the run through every later reading.
  const bool diagmiss_set = DATAOPTS.DIAGMISS != diagmiss;
  const bool missval_set = DATAOPTS.MISSVAL != missval;
  if (diagmiss_set || missval_set) {
    if (SETTINGS_STATE.kept_as_it_is()) {
      if (diagmiss_set) keep_for_the_run(DATAOPTS.DIAGMISS);
      if (missval_set) keep_for_the_run(DATAOPTS.MISSVAL);
    } else {
      SAVESETS();
    }
  }
  values.release();
}

}  // namespace kebo
