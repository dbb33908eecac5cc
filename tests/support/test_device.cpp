#include "tests/support/test_device.h"

#include "qx-ffi/sync/registration.h"

namespace tindrell::test {

TestDevice::TestDevice(const StandInServer& server, std::string name) : name(std::move(name)) {
  // The parameter has been moved from by now, so the name is read from the member.
  must(core->set_device(signer, this->name, Platform::Linux));
  must(core->configure_server(server.url(), {}));
}

void TestDevice::reopen() {
  TestVault::reopen();
  must(core->set_device(signer, name, Platform::Linux));
}

void TestDevice::register_new_account() {
  create_account();
  must(register_account(*core, StandInServer::kSetupCode, std::string(kEmail)));
}

void TestDevice::join(TestDevice& approver) {
  SignIn sign_in = approver.credentials();
  sign_in.extras.ticket = must(create_ticket(*approver.client())).ticket;
  if (must(sign_in_account(*core, sign_in)) != Login::Done) {
    throw std::runtime_error("the ticket did not approve the device");
  }
  // The account is shared, so unlocking it here after a restart takes the approver's secret key.
  secret_key = approver.secret_key;
}

SignIn TestDevice::credentials() const {
  return {.master_password = SecretText(kMasterPassword),
          .secret_key = must(parse_secret_key(secret_key)),
          .expected_account = must(core->account_id())};
}

}  // namespace tindrell::test
