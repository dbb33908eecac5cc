// Unlocking, listing and saving, each beside the least that the libraries need for the same work.

#include <argon2.h>
#include <malloc.h>

#include <fstream>

#include "bench/report.h"
#include "bench/support/large_vault.h"

namespace tindrell::bench {
namespace {

using test::must;

// The floor is a single Argon2id hash with the parameters of a new account, so the ratio shows
// what unlocking adds to deriving the key.
void measure_unlock(test::TestVault& vault) {
  const KdfParams kdf = KdfParams::for_new_account();
  const std::string_view password = test::kMasterPassword;
  compare(
      "unlock", 1.15, 15, [&] { must(vault.core->unlock(password, vault.secret_key)); },
      [&] {
        ByteArray<32> key{};
        argon2id_hash_raw(kdf.t, kdf.m_kib, kdf.p, password.data(), password.size(),
                          kdf.salt.data(), kdf.salt.size(), key.data(), key.size());
      });
}

void measure_save(test::TestVault& vault) {
  const ItemView view = must(vault.core->get_item(must(vault.core->list_items()).front().id));
  // Lies in the vault's own folder, so that both sides write to the same disk.
  const BareDatabase bare(vault.folder / "bare.sqlite");
  bare.execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE t (row)");
  // Each insert stands outside a transaction and so commits by itself, which with `synchronous =
  // FULL` also waits for the disk.
  compare(
      "save an item among 10,000", 3, 201, [&] { must(vault.core->save_item(view)); },
      [&] { bare.execute("INSERT INTO t VALUES (zeroblob(2000))"); });
}

// Reads one field of the process's status, given with its colon. `stod` skips the blanks before
// the number and stops at the unit. A field that is not there gives 0.
double status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stod(line.substr(field.size()));
  }
  return 0;
}

/// How far one listing raises the process's peak memory.
double listing_peak_kib(test::TestVault& vault) {
  // Gives free heap pages back to the system. Otherwise the listing could reuse them and its peak
  // would look too small.
  malloc_trim(0);
  // Writing 5 resets the peak, VmHWM, to the present resident size. The temporary stream closes at
  // the end of the statement, so the reset is done before the next reading.
  std::ofstream("/proc/self/clear_refs") << "5";
  const double before = status_kib("VmRSS:");
  must(vault.core->list_items());
  return status_kib("VmHWM:") - before;
}

void measure_scaling(test::TestVault& small) {
  test::TestVault large;
  fill_with_synced_logins(large, 100'000);
  std::vector<double> large_times;
  std::vector<double> small_times;
  for (int round = 0; round < 5; ++round) {
    // Milliseconds to microseconds per item: 200 ms for 100,000 items is 200 / 100 = 2 µs, and 20
    // ms for 10,000 is 20 / 10 = 2 µs. `small` therefore has to hold 10,000 logins.
    large_times.push_back(milliseconds([&] { must(large.core->list_items()); }) / 100);
    small_times.push_back(milliseconds([&] { must(small.core->list_items()); }) / 10);
  }
  report("time per item, listing 100,000", median(large_times), median(small_times), 1.5, "µs");
  report("peak memory per item, listing 100,000", listing_peak_kib(large) / 100'000,
         listing_peak_kib(small) / 10'000, 1.5, "KiB");
}

void run() {
  test::TestVault vault;
  fill_with_synced_logins(vault, 10'000);
  measure_unlock(vault);
  const ListFloor floor(vault);
  compare(
      "list 10,000 items", 2, 15, [&] { must(vault.core->list_items()); }, [&] { floor.run(); });
  measure_save(vault);
  measure_scaling(vault);
}

}  // namespace
}  // namespace tindrell::bench

int main() {
  tindrell::bench::run();
}
