#include "app/command_unit.h"

#include <optional>
#include <utility>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/describe_command.h"
#include "app/keywords.h"
#include "app/peck_command.h"
#include "app/qap_command.h"
#include "app/qap_state.h"
#include "app/structure_command.h"
#include "console/dialogue_memory.h"
#include "create/findname.h"
#include "create/structure_menu.h"
#include "data/dyadstore.h"
#include "data/import.h"
#include "lines/partopts.h"
#include "network/fake.h"
#include "network/make.h"
#include "options.h"
#include "status/peck_state.h"

namespace kebo {

namespace {

// While it lives, the large array LARGE of WHOLE is set aside (WHOLE holds
// an empty one); then it is put back, whatever happened meanwhile.
template <class T>
class SetAside {
 public:
  SetAside(T& WHOLE, std::vector<double> T::*LARGE) : whole_(WHOLE), large_(LARGE), kept_(std::move(WHOLE.*LARGE)) {}
  ~SetAside() { whole_.*large_ = std::move(kept_); }
  SetAside(const SetAside&) = delete;
  SetAside& operator=(const SetAside&) = delete;

 private:
  T& whole_;
  std::vector<double> T::*large_;
  std::vector<double> kept_;
};

// FROM copied into TO (made when it is not there yet), but for the large
// array LARGE, which stays where it is: TO's stays empty. Copied into what is
// there already, the copy reuses its storage.
template <class T>
void copy_without(std::optional<T>& TO, T& FROM, std::vector<double> T::*LARGE) {
  SetAside<T> aside(FROM, LARGE);
  if (TO) {
    *TO = FROM;
  } else {
    TO.emplace(FROM);
  }
}

// COPY put in place of WHOLE, but for the large array LARGE, which stays as
// it is (COPY's is empty).
template <class T>
void put_without(T& WHOLE, const T& COPY, std::vector<double> T::*LARGE) {
  SetAside<T> aside(WHOLE, LARGE);
  WHOLE = COPY;
}

// What the QAP command remembers from one analysis to the next (its menu
// tables and work storage are read or made again by each analysis).
struct QapMemory {
  AnalysisMenuWord WORD;
  std::array<bool, MAXMENU + 1> COMBDO{};
  bool ERRPREV = false;
  MonteCarloState MC;
};

// What STRUCTURE remembers: the group choice and the model input of its M.
struct StructureMemory {
  bool SOMEGPS = false;
  PstarModel MODEL;
};

}  // namespace

struct CommandUnit::Saved {
  // The data set: the store's records, counts and names; the data set's
  // names, flags, groups and file facts (their arrays of values empty).
  std::optional<DyadStor> store;
  std::optional<DataSet> data;
  DataOpts data_options;
  // The settings.
  ModOpts mod;
  GlmOpts glm;
  InvOpts inv;
  PeckOpts peck;
  SimpOpts simp;
  LayoutOpts layout;
  MainOpts main_options;
  PartOpts part;
  bool blankall = false;
  // The main program's state and the remembered answers and roles.
  MainState main;
  QapState qap;
  QapMemory qap_memory;
  BlockConstraint block;
  DescribeState describe;
  PeckCommandState peck_command;
  PeckRunStore peck_run;
  MakeMemory make;
  FakeCounts fake;
  ImportMemory import;
  FindNameMemory findname;
  DialogueMemory dialogue;
  StructureMemory structure;
};

// The copies of the last unit, kept for the next one: copied into, they need
// no new storage.
std::unique_ptr<CommandUnit::Saved> CommandUnit::spare_;

CommandUnit::CommandUnit() : keeper_([this] { take(); }) { take(); }

CommandUnit::~CommandUnit() {
  if (!done_) {
    try {
      put_back();
    } catch (...) {
      // Nothing more can be done while the command unwinds.
    }
  }
  if (!spare_) spare_ = std::move(saved_);
}

void CommandUnit::take() {
  if (!saved_) saved_ = spare_ ? std::move(spare_) : std::make_unique<Saved>();
  Saved* s = saved_.get();
  copy_without(s->store, DYADSTOR, &DyadStor::vars);
  copy_without(s->data, DATASET, &DataSet::diags);
  s->data_options = DATAOPTS;
  s->mod = MODOPTS;
  s->glm = GLMOPTS;
  s->inv = INVOPTS;
  s->peck = PECKOPTS;
  s->simp = SIMPOPTS;
  s->layout = LAYOUT;
  s->main_options = MAINOPTS;
  s->part = PARTOPTS;
  s->blankall = BLANKALL;
  s->main = MAIN;
  s->qap = QAP;
  s->qap_memory = QapMemory{QAPCOMMAND.WORD, QAPCOMMAND.COMBDO, QAPCOMMAND.ERRPREV, QAPCOMMAND.MC};
  s->block = BLOCK;
  s->describe = DESCRIBE_STATE;
  s->peck_command = PECK_STATE;
  s->peck_run = PECKRUN;
  s->make = MAKEMEM;
  s->fake = FAKECOUNTS;
  s->import = IMPORT_MEMORY;
  s->findname = FINDMEM;
  s->dialogue = DIALOGUE_MEMORY;
  s->structure = structure_module_made() ? StructureMemory{structure_module().SOMEGPS, structure_module().MODEL}
                                         : StructureMemory{};
}

void CommandUnit::put_back() {
  done_ = true;
  const Saved& s = *saved_;
  put_without(DYADSTOR, *s.store, &DyadStor::vars);
  put_without(DATASET, *s.data, &DataSet::diags);
  DATAOPTS = s.data_options;
  MODOPTS = s.mod;
  GLMOPTS = s.glm;
  INVOPTS = s.inv;
  PECKOPTS = s.peck;
  SIMPOPTS = s.simp;
  LAYOUT = s.layout;
  MAINOPTS = s.main_options;
  PARTOPTS = s.part;
  BLANKALL = s.blankall;
  MAIN = s.main;
  QAP = s.qap;
  QAPCOMMAND.WORD = s.qap_memory.WORD;
  QAPCOMMAND.COMBDO = s.qap_memory.COMBDO;
  QAPCOMMAND.ERRPREV = s.qap_memory.ERRPREV;
  QAPCOMMAND.MC = s.qap_memory.MC;
  BLOCK = s.block;
  DESCRIBE_STATE = s.describe;
  PECK_STATE = s.peck_command;
  PECKRUN = s.peck_run;
  // The files MAKE made stay its own: they are on disk.
  std::set<std::string> made = std::move(MAKEMEM.MADE);
  MAKEMEM = s.make;
  MAKEMEM.MADE = std::move(made);
  FAKECOUNTS = s.fake;
  IMPORT_MEMORY = s.import;
  FINDMEM = s.findname;
  DIALOGUE_MEMORY = s.dialogue;
  if (structure_module_made()) {
    structure_module().SOMEGPS = s.structure.SOMEGPS;
    structure_module().MODEL = s.structure.MODEL;
  }
}

StoreValuesGuard::StoreValuesGuard() : vars_(DYADSTOR.vars), diags_(DATASET.diags) {}

StoreValuesGuard::~StoreValuesGuard() {
  if (!held_) return;
  DYADSTOR.vars.swap(vars_);
  DATASET.diags.swap(diags_);
}

void StoreValuesGuard::release() {
  held_ = false;
  vars_ = {};
  diags_ = {};
}

}  // namespace kebo
