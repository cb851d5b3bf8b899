#include "app/entry.h"
#include "app/run_sequence.h"
#include "run/budget_setting.h"

// A test build of the program lowers the floor, so that a small collection
// can make the word index spill.
#ifndef DOCBASE_MEMORY_BUDGET_FLOOR
#define DOCBASE_MEMORY_BUDGET_FLOOR docbase::kMemoryBudgetFloor
#endif

int main(int argc, char** argv) {
  return docbase::run_from_main(argc, argv, DOCBASE_MEMORY_BUDGET_FLOOR, docbase::run_program);
}
