// The settings file "KEBO.STS": 99 items in a fixed order, as two free-form
// records (items 1-96, then items 97-99 on a new line). Values are separated by
// blanks, commas or line ends; logicals are T or F; the data file's name is
// written as its 80-character field, or quoted when it is empty or holds a
// blank, a comma, a slash, a quote, a TAB or a carriage return, so that it
// always reads back whole.
// Reals are written with 17 significant digits, so each reads back the same.
#pragma once

#include <iosfwd>

namespace kebo {

inline constexpr const char* SETTINGS_FILE = "KEBO.STS";

enum class SettingsRead {
  Missing,   // no settings file
  Complete,  // every item read
  Partial,   // reading stopped at an item that was missing or of the wrong form
};

// Fills the items from `in` in order until one cannot be read; that item and
// the later ones keep their values. Items 10 and 14 are the record lines and
// the variable count of the data file as last read whole or saved (NRECREAD,
// NVARREAD), kept apart from the store's own counts: they are what the reader
// offers when the file of item 1 is loaded, and a run that reads no file
// writes them back unchanged. A critical-value count outside 0 to 20 is
// limited to that range. Prints nothing.
SettingsRead read_settings(std::istream& in);

// Writes every item, in the order and forms read_settings reads them.
void write_settings(std::ostream& out);

// The start-up's reading of the settings file in the current folder: warning
// 73 when it is missing; warning 72 and "Check for settings that have
// reverted to 0." when it could not be read whole.
SettingsRead read_settings_file();

// SAVESETS: rewrites the settings file from the current settings. When the
// file cannot be written, error 181 is shown and the run goes on.
void SAVESETS();

}  // namespace kebo
