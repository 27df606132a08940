/*
 * Fills the keyword table and its count together; a word's place, counted from 1, is its number in
 * the Keyword enum.
 */
#include "app/keywords.h"

namespace kebo {

std::vector<std::string> SETCOMS;
int NSETCOMS = 0;
bool BLANKALL = false;

void LOADCOM(std::vector<std::string>& TABLE, int& COUNT) {
  // Order carries the meaning: BEEP at index 14 is entry 15, KW_BEEP, and CANCEL stands at 3 and
  // 13, both odd. Inserting a word shifts the later numbers.
  TABLE = {"OFF",       "ON",        "CANCEL",     "SET",    "DON'T",    "USE",        "NOT",     "ARE",
           "AREN'T",    "IS",        "NO",         "YES",    "CANCEL",   "DO",         "BEEP",    "CONSTANT",
           "DOS",       "PATH",      "CHANGE",     "DONE",   "WARN",     "SHOW",       "SAVE",    "MASK",
           "ADD_ERROR", "MENU",      "CONFIDENCE", "NAME",   "TWO_TAIL", "DROP_VAR",   "NOINFIN", "STRUCTURE",
           "COMBINE",   "SYMMETRIC", "TELL_CONV",  "FIXED",  "VARIABLE", "NODE_NAMES", "ALTLOG",  "ALTPOS",
           "SPLIT",     "HANDLE",    "*MAKEXY",    "FOLLOW", "FIXALL",   "BLANKALL",   "TABLES"};
  COUNT = static_cast<int>(TABLE.size());
}

void LOADCOM() {
  LOADCOM(SETCOMS, NSETCOMS);
  BLANKALL = false;
}

}  // namespace kebo
