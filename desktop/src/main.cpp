#include "desktop/src/program.h"

int main() {
  using namespace tindrell;
  return desktop::run_program(system_clock(), desktop::built_in_update_source());
}
