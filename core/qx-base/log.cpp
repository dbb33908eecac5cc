/*
 * Writes prefixed lines to standard error, and ends the program with such a line when a required
 * condition does not hold.
 */
#include "qx-base/log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tindrell {

void log_line(std::string_view text) {
  const std::string line = "tindrell: " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void require(bool ok, std::string_view what) {
  if (ok) return;
  log_line(std::string(what) + " failed");
  std::abort();
}

}  // namespace tindrell
