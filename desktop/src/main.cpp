#include "desktop/src/program.h"

int main() {
  return tindrell::desktop::run_program(tindrell::system_clock());
}
