#include "app/command_unit.h"

#include <array>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/describe_command.h"
#include "app/keywords.h"
#include "app/peck_command.h"
#include "app/qap_analysis.h"
#include "app/qap_command.h"
#include "app/qap_state.h"
#include "app/structure_command.h"
#include "console/dialogue_memory.h"
#include "create/findname.h"
#include "create/structure_menu.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
#include "data/import.h"
#include "data/settings.h"
#include "lines/partopts.h"
#include "network/fake.h"
#include "network/make.h"
#include "options.h"
#include "status/peck_state.h"

namespace kebo {

namespace {

// What a step of the settings alone (a settings file written) takes of a store.
enum class Kind {
  Setting,     // all of it: the values the settings file holds, or the run's own form of one
  Remembered,  // only what its take_settings() copies (most: nothing)
};

// A store copied whole.
template <auto& STORE>
class Whole : public StoreCopy {
 public:
  void take() override { copy_ = STORE; }
  void put_back() const override { STORE = copy_; }

 protected:
  std::remove_cvref_t<decltype(STORE)> copy_{};
};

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

// A store copied but for its large array of values LARGE, which stays where
// it is: the copy's stays empty. Made at the first take (a store's own
// default is not made: it would hold the large array).
template <auto& STORE, auto LARGE>
class WithoutValues final : public StoreCopy {
 public:
  void take() override {
    SetAside aside(STORE, LARGE);
    if (copy_) {
      *copy_ = STORE;
    } else {
      copy_.emplace(STORE);
    }
  }
  void put_back() const override {
    SetAside aside(STORE, LARGE);
    STORE = *copy_;
  }

 private:
  std::optional<std::remove_cvref_t<decltype(STORE)>> copy_;
};

// The main program's state. Its BYNAME is the run's own form of the setting
// of that name (set with it, and with the data's names): a settings step
// takes it with the setting.
class MainCopy final : public Whole<MAIN> {
 public:
  void take_settings() override { copy_.BYNAME = MAIN.BYNAME; }
};

// What the QAP command remembers from one analysis to the next (its menu
// tables and work storage are read or made again by each analysis).
class QapMemoryCopy final : public StoreCopy {
 public:
  void take() override {
    word_ = QAPCOMMAND.WORD;
    combdo_ = QAPCOMMAND.COMBDO;
    errprev_ = QAPCOMMAND.ERRPREV;
    mc_ = QAPCOMMAND.MC;
  }
  void put_back() const override {
    QAPCOMMAND.WORD = word_;
    QAPCOMMAND.COMBDO = combdo_;
    QAPCOMMAND.ERRPREV = errprev_;
    QAPCOMMAND.MC = mc_;
  }

 private:
  AnalysisMenuWord word_;
  std::array<bool, MAXMENU + 1> combdo_{};
  bool errprev_ = false;
  MonteCarloState mc_;
};

// The values the settings file holds (data/settings.h).
class FileSettingsCopy final : public StoreCopy {
 public:
  void take() override { copy_.take(); }
  void put_back() const override { copy_.put_back(); }
  void keep_changed_for_the_run() const override { copy_.keep_changed_for_the_run(); }

 private:
  FileSettings copy_;
};

// QAP's last analysis, which the Monte Carlo mode reruns (app/qap_analysis.h).
class LastAnalysisStoreCopy final : public StoreCopy {
 public:
  void take() override { copy_.take(); }
  void put_back() const override { copy_.put_back(); }
  // A spare copy holds no analysis alive.
  void let_go() override { copy_.let_go(); }

 private:
  LastAnalysisCopy copy_;
};

// MAKE's answers; the files it made stay its own, since they are on disk.
class MakeMemoryCopy final : public Whole<MAKEMEM> {
 public:
  void put_back() const override {
    std::set<std::string> made = std::move(MAKEMEM.MADE);
    MAKEMEM = copy_;
    MAKEMEM.MADE = std::move(made);
  }
};

// What STRUCTURE remembers: the group choice and the model input of its M
// (its menu tables and work storage are read or made again by each command).
class StructureMemoryCopy final : public StoreCopy {
 public:
  void take() override {
    made_ = structure_module_made();
    somegps_ = made_ && structure_module().SOMEGPS;
    model_ = made_ ? structure_module().MODEL : PstarModel{};
  }
  void put_back() const override {
    if (!structure_module_made()) return;
    structure_module().SOMEGPS = somegps_;
    structure_module().MODEL = model_;
  }

 private:
  bool made_ = false;
  bool somegps_ = false;
  PstarModel model_;
};

template <class COPY>
std::unique_ptr<StoreCopy> make() {
  return std::make_unique<COPY>();
}

// One store of the unit: its name in the code, what a settings step takes of
// it, and its copy (which says how it is taken and put back).
struct UnitStore {
  std::string_view name;
  Kind kind;
  std::unique_ptr<StoreCopy> (*copy)();
};

// The stores of the unit. A global store that a command changes and a later
// command reads (an answer it offers again, a role, a choice) belongs here,
// or, when every command that uses it makes it again, in LEFT_ALONE below.
const UnitStore STORES[] = {
    // The data set: the store's records, counts and names; the data set's
    // names, flags, groups and file facts (their arrays of values apart).
    {"DYADSTOR", Kind::Remembered, make<WithoutValues<DYADSTOR, &DyadStor::vars>>},
    {"DATASET", Kind::Remembered, make<WithoutValues<DATASET, &DataSet::diags>>},
    // The option groups whole. A settings step takes of them only what the
    // settings file holds, by the entry KEBO.STS after them: their other
    // members (the answer "Do fixed effects model?", the loader's place, the
    // page length, the last log-likelihood) go back with the rest.
    {"DATAOPTS", Kind::Remembered, make<Whole<DATAOPTS>>},
    {"MODOPTS", Kind::Remembered, make<Whole<MODOPTS>>},
    {"GLMOPTS", Kind::Remembered, make<Whole<GLMOPTS>>},
    {"INVOPTS", Kind::Remembered, make<Whole<INVOPTS>>},
    {"PECKOPTS", Kind::Remembered, make<Whole<PECKOPTS>>},
    {"SIMPOPTS", Kind::Remembered, make<Whole<SIMPOPTS>>},
    {"LAYOUT", Kind::Remembered, make<Whole<LAYOUT>>},
    {"MAINOPTS", Kind::Remembered, make<Whole<MAINOPTS>>},
    // The settings: the values the settings file holds but for the data
    // set's own (put back after the option groups, over their members), and
    // the block variable by name (the run's form of CONSTRAIN and BLOCKVAR).
    {"KEBO.STS", Kind::Setting, make<FileSettingsCopy>},
    {"BLOCK", Kind::Setting, make<Whole<BLOCK>>},
    // The main program's state, and the remembered answers and roles of the
    // commands and of the dialogue.
    {"MAIN", Kind::Remembered, make<MainCopy>},
    {"PARTOPTS", Kind::Remembered, make<Whole<PARTOPTS>>},
    {"BLANKALL", Kind::Remembered, make<Whole<BLANKALL>>},
    {"QAP", Kind::Remembered, make<Whole<QAP>>},
    {"QAPCOMMAND", Kind::Remembered, make<QapMemoryCopy>},
    // QAP's last analysis, whose design the Monte Carlo mode reruns.
    {"LAST", Kind::Remembered, make<LastAnalysisStoreCopy>},
    {"DESCRIBE_STATE", Kind::Remembered, make<Whole<DESCRIBE_STATE>>},
    {"PECK_STATE", Kind::Remembered, make<Whole<PECK_STATE>>},
    {"PECKRUN", Kind::Remembered, make<Whole<PECKRUN>>},
    {"MAKEMEM", Kind::Remembered, make<MakeMemoryCopy>},
    {"FAKECOUNTS", Kind::Remembered, make<Whole<FAKECOUNTS>>},
    {"IMPORT_MEMORY", Kind::Remembered, make<Whole<IMPORT_MEMORY>>},
    {"FINDMEM", Kind::Remembered, make<Whole<FINDMEM>>},
    {"DIALOGUE_MEMORY", Kind::Remembered, make<Whole<DIALOGUE_MEMORY>>},
    {"structure_module()", Kind::Remembered, make<StructureMemoryCopy>},
};
constexpr std::size_t N_STORES = std::size(STORES);

// The global stores the unit leaves alone.
constexpr std::string_view LEFT_ALONE[] = {
    // Work storage that each command, fit or analysis makes again before it
    // reads it: the status models' (PECK's) stores, the lines of power, the
    // simplex's switches set by each driver, the layouts' tie weights.
    "PECKCOM", "PECKWORK", "PECKRES", "LINECOM", "LINESTATE", "SIMPFLAGS", "SPREADMAT",
    // The numerical library's error code, set by each call that reports one.
    "LIBERR",
    // Caches and switches of shortcuts that change no result, the keyword
    // table read at the start, the picture window and the screen's size.
    "DIGAMMA_SAVED", "SHORTCUTS", "SETCOMS", "NSETCOMS", "WINDOW", "SCREEN",
    // What the start-up's read of KEBO.STS found, which no command reads again.
    "SETTINGS_STATE",
};

// Copies of every store of the list, none taken yet.
CommandUnit::Copies new_copies() {
  CommandUnit::Copies copies;
  copies.reserve(N_STORES);
  for (const UnitStore& s : STORES) copies.push_back(s.copy());
  return copies;
}

}  // namespace

CommandUnit::Copies CommandUnit::spare_;

CommandUnit::CommandUnit() : keeper_([this](FinishedStep STEP) { take(STEP); }) { take(FinishedStep::Whole); }

CommandUnit::~CommandUnit() {
  if (!done_) {
    try {
      put_back();
    } catch (...) {
      // Nothing more can be done while the command unwinds.
    }
  }
  if (spare_.empty()) {
    spare_ = std::move(saved_);
    for (const std::unique_ptr<StoreCopy>& copy : spare_) copy->let_go();
  }
}

void CommandUnit::take(FinishedStep STEP) {
  // The copies are made apart, in the spare ones, and take the place of the
  // saved ones only once all are made.
  if (spare_.empty()) spare_ = new_copies();
  const bool whole = STEP == FinishedStep::Whole || saved_.empty();
  for (std::size_t k = 0; k < N_STORES; ++k)
    if (whole || STORES[k].kind == Kind::Setting) spare_[k]->take();
  if (saved_.empty()) {
    saved_.swap(spare_);
    if (whole) saves_ = DATASET.SAVES;  // a save made before is in the state taken
    return;
  }
  // What the step keeps of the settings stays: kept for the run where the
  // settings file cannot take it, once the copies are made (a failure there
  // is a stop before the step, which keeps nothing).
  keep_settings_set();
  for (std::size_t k = 0; k < N_STORES; ++k) {
    if (whole || STORES[k].kind == Kind::Setting) {
      saved_[k].swap(spare_[k]);
      spare_[k]->let_go();
    } else {
      saved_[k]->take_settings();
    }
  }
  if (whole) saves_ = DATASET.SAVES;
}

void CommandUnit::keep() {
  keep_settings_set();
  done_ = true;
}

void CommandUnit::keep_settings_set() const {
  if (!SETTINGS_STATE.kept_as_it_is()) return;
  for (const std::unique_ptr<StoreCopy>& copy : saved_) copy->keep_changed_for_the_run();
}

bool CommandUnit::saved_since() const { return DATASET.SAVES != saves_; }

void CommandUnit::put_back() {
  done_ = true;
  // A data file written since the state was taken stays written, with its
  // record, whatever failed after it (the step that would have taken it
  // among them): the record is taken out before the rest is put back and
  // put in again after.
  if (DATASET.SAVES == saves_) {
    for (const std::unique_ptr<StoreCopy>& copy : saved_) copy->put_back();
    return;
  }
  DataFileFacts written = std::move(static_cast<DataFileFacts&>(DATASET));
  try {
    for (const std::unique_ptr<StoreCopy>& copy : saved_) copy->put_back();
  } catch (...) {
    put_data_file_facts(std::move(written));
    throw;
  }
  put_data_file_facts(std::move(written));
  saves_ = DATASET.SAVES;
}

std::vector<std::string_view> unit_store_names() {
  std::vector<std::string_view> names;
  for (const UnitStore& s : STORES) names.push_back(s.name);
  return names;
}

std::vector<std::string_view> stores_left_alone() { return {std::begin(LEFT_ALONE), std::end(LEFT_ALONE)}; }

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
