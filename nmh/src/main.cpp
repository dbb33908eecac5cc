// tindrell_nmh: the browser starts this program for the extension, and it relays the extension's
// messages to the running desktop program without looking inside them.

#include <cstdio>
#include <cstdlib>

#include "nmh/src/relay.h"

int main(int argc, char** argv) {
  using namespace tindrell;

  const std::span<char* const> arguments(argv, argc);
  const std::string caller = nmh::find_caller(arguments.subspan(arguments.empty() ? 0 : 1));
  const auto outcome = nmh::relay_messages(*platform::standard_streams(), caller);
  if (outcome) return EXIT_SUCCESS;
  std::fprintf(stderr, "Error: %s\n", to_string(outcome.error()).c_str());
  return EXIT_FAILURE;
}
