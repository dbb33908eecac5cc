// The vault and the floor for bridge.js. Prints the folder of a vault with 10,000 logins and its
// Secret Key, and then for every line of input the milliseconds that the list floor takes.

#include <iostream>

#include "bench/report.h"
#include "bench/support/large_vault.h"

int main() {
  using namespace tindrell;

  test::TestVault vault;
  bench::fill_with_synced_logins(vault, 10'000);
  const bench::ListFloor floor(vault);
  std::cout << std::unitbuf << vault.folder.path().string() << '\n';
  std::cout << vault.secret_key.view() << '\n';
  for (std::string line; std::getline(std::cin, line);) {
    std::cout << bench::milliseconds([&] { floor.run(); }) << '\n';
  }
}
