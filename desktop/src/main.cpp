#include "desktop/src/program.h"
#include "platform/memory.h"

int main(int /*argc*/, char** argv) {
  using namespace tindrell;
  platform::wipe_all_frees(argv);
  return desktop::run_program(system_clock(), desktop::built_in_update_source());
}
