/*
 * Fills a test vault with many logins and measures the least time that listing it could take. The
 * floor runs on a bare SQLite connection to the vault's own database file, so the vault has to be
 * filled before the floor is built. Its constructor seals two envelopes as long as those of one
 * real item, and each run then scans the stored rows and opens that pair once for every row.
 */
#pragma once

#include <fmt/core.h>
#include <sodium.h>
#include <sqlite3.h>

#include "qx-base/handle.h"
#include "qx-base/log.h"
#include "tests/support/test_vault.h"

namespace tindrell::bench {

/// Creates the account and `count` logins of a usual size, for "https://site<n>.example/login".
inline void fill_with_synced_logins(test::TestVault& vault, int count) {
  vault.create_account();
  const UnlockedView keys = test::must(vault.core->unlocked());
  // One transaction holds all the logins, so they are committed once and not `count` times. A
  // change that fails leaves the lambda through `TRY` with its error.
  test::must(vault.core->store().transaction([&]() -> CoreResult<void> {
    for (int n = 0; n < count; ++n) {
      TRY(vault.core->change_item(keys, Uuid::random(), [n](const std::optional<Item>& /*none*/) {
        return Item{.title = fmt::format("Account at site {}", n),
                    .username = fmt::format("person{}@mail.example", n),
                    .password = SecretText("k3#Vq8!zR2$mW7pL9xT4"),
                    .urls = {fmt::format("https://site{}.example/login", n)},
                    .tags = {"personal"}};
      }));
    }
    return {};
  }));
  vault.confirm_pending();
}

/// SQLite with nothing of ours around it.
class BareDatabase {
 public:
  explicit BareDatabase(const std::filesystem::path& path) {
    sqlite3* opened = nullptr;
    require(sqlite3_open(path.c_str(), &opened) == SQLITE_OK, "opening a database");
    connection_.reset(opened);
  }

  void execute(const char* sql) const {
    // The statement itself serves as the message when it fails.
    require(sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql);
  }

  // `sqlite3_close` refuses to close while a statement is open, so the returned handle has to go
  // before this object does.
  Handle<sqlite3_stmt, sqlite3_finalize> prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    require(sqlite3_prepare_v2(connection_.get(), sql, -1, &statement, nullptr) == SQLITE_OK, sql);
    return Handle<sqlite3_stmt, sqlite3_finalize>(statement);
  }

 private:
  Handle<sqlite3, sqlite3_close> connection_;
};

/// The least that listing a vault can cost: one scan of its rows, and two opens for each.
class ListFloor {
 public:
  explicit ListFloor(const test::TestVault& vault) : database_(vault.database()) {
    // The first item's row stands for all of them, so the vault needs at least one item, with both
    // envelopes present.
    const ItemRecord record = vault.row(test::must(vault.core->list_items()).front().id)->record;
    for (const Envelope& real : {*record.wrapped_item_key, *record.payload}) {
      // The ciphertext ends in a 16-byte tag, so one of 48 bytes comes from 32 bytes of plaintext.
      const Bytes plaintext(real.ct.size() - crypto_aead_xchacha20poly1305_ietf_ABYTES);
      sealed_.push_back(test::must(seal_xc20p(key_, plaintext, aad_)));
    }
  }

  void run() const {
    const auto scan = database_.prepare(
        "SELECT item_id, wrapped_item_key, payload FROM item "
        "WHERE vault_id = (SELECT vault_id FROM vault) ORDER BY item_id");
    // The payload was sealed last, so its size is used for both; the wrapped key has to fit in it
    // too.
    Bytes plaintext(sealed_.back().ct.size());
    while (sqlite3_step(scan.get()) == SQLITE_ROW) {
      // Columns 1 and 2 follow the order in which the constructor sealed the envelopes. The row's
      // text is only fetched; what gets opened is the prepared envelope, so decoding the text is
      // not part of the floor.
      for (int column = 1; const Envelope& each : sealed_) {
        require(sqlite3_column_text(scan.get(), column++) != nullptr, "reading a row");
        require(crypto_aead_xchacha20poly1305_ietf_decrypt(
                    plaintext.data(), nullptr, nullptr, each.ct.data(), each.ct.size(), aad_.data(),
                    aad_.size(), each.n.data(), key_.key.data()) == 0,
                "opening an envelope");
      }
    }
  }

 private:
  BareDatabase database_;
  // The key and `aad_` are initialised before the constructor's body runs, which seals with them.
  SymmetricKey key_ = SymmetricKey::random();
  Bytes aad_ = envelope_aad(AadPurpose::Item, {});
  std::vector<Envelope> sealed_;
};

}  // namespace tindrell::bench
