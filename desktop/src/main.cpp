/*
 * Calls `wipe_all_frees` before anything else, then runs the program.
 */
#include "desktop/src/program.h"
#include "platform/memory.h"

int main() {
  using namespace tindrell;
  platform::wipe_all_frees();
  return desktop::run_program(system_clock(), desktop::built_in_update_source());
}
