#include <fmt/format.h>
#include <gmock/gmock.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "qx-base/text.h"
#include "qx-sync/client/setup.h"
#include "tests/support/stand_in_server.h"
#include "tests/support/temp_folder.h"
#include "tests/sync_client/test_client.h"

namespace tindrell::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;

// Compared as a whole and without the "network: " that refused_for expects, so a wrong pin cannot
// be taken for a bad certificate.
constexpr std::string_view kPinMismatch = "server certificate does not match the pinned keys";

/// Certificates and their pins come from the openssl program.
class Tls : public testing::Test {
 protected:
  // The server certificate is signed by middle, so a client that knows just the root needs the
  // server to send middle too.
  Tls() {
    issue_authority("root", "");
    issue_authority("middle", "root");
    issue_server("server", "middle");
  }

  void issue_authority(std::string_view name, std::string_view issuer) {
    issue(name, issuer, "-addext basicConstraints=critical,CA:true");
  }

  void issue_server(std::string_view name, std::string_view issuer,
                    std::string_view options = "-addext subjectAltName=IP:127.0.0.1") {
    issue(name, issuer, fmt::format("-addext basicConstraints=CA:false {}", options));
  }

  // Hashes the public key and not the certificate, so certificates that share a key share a pin.
  std::string pin(std::string_view name) {
    return "sha256/" + run(fmt::format("openssl pkey -in '{}.key' -pubout -outform der | "
                                       "openssl dgst -sha256 -binary | openssl base64 -A",
                                       name));
  }

  Bytes der(std::string_view name) {
    return to_bytes(bytes_of(run(fmt::format("openssl x509 -in '{}.pem' -outform der", name))));
  }

  /// For a server that sends these certificates and has the key of the first.
  json::Value sending(const std::vector<std::string>& chain) {
    // The separator closes one quoted name and opens the next: server and middle give cat
    // 'server.pem' 'middle.pem'.
    const std::string pem = run(fmt::format("cat '{}.pem'", fmt::join(chain, ".pem' '")));
    return {{"tls", {{"key", run("cat " + chain[0] + ".key")}, {"cert", pem}}}};
  }

  // Builds a new client for each call, which trusts the named root in addition to the built-in
  // ones. Without pins, the certificate check alone decides.
  std::string reach(const StandInServer& server, const std::vector<std::string>& pins = {},
                    std::string_view root = "root") {
    SyncClient client = bare_client(server.url(), tls_config(pins, {der(root)}).value());
    return outcome(get_server_info(client));
  }

  static auto refused_for(const std::string& reason) {
    return AllOf(StartsWith("network: "), HasSubstr(reason));
  }

  std::string run(std::string_view command) {
    const std::string folder = folder_.path().string();
    // The parentheses make the redirection cover a whole pipeline. Each run overwrites the file
    // out, which is read back as the result.
    EXPECT_EQ(std::system(fmt::format("cd '{}' && ({}) >out 2>log", folder, command).c_str()), 0)
        << command;
    return (std::ostringstream() << std::ifstream(folder + "/out").rdbuf()).str();
  }

  TempFolder folder_;

 private:
  void issue(std::string_view name, std::string_view issuer, std::string_view options) {
    // Makes a new P-256 key each time. Without an issuer the certificate signs itself; with one,
    // the issuer's files sign it. The empty configuration keeps the system's openssl settings from
    // adding extensions.
    run(
        fmt::format("openssl req -x509 -config /dev/null -newkey ec -pkeyopt group:P-256 -noenc "
                    "-subj '/CN={0}' -keyout '{0}.key' -out '{0}.pem' {1} {2}",
                    name, options,
                    issuer.empty() ? "" : fmt::format("-CA '{0}.pem' -CAkey '{0}.key'", issuer)));
  }
};

TEST_F(Tls, APinNamesAKeyThatTheServerSentAndTheChainUses) {
  issue_server("other", "middle");
  const StandInServer server(sending({"server", "middle"}));
  EXPECT_EQ(reach(server), "ok");
  EXPECT_EQ(reach(server, {pin("server")}), "ok");
  EXPECT_EQ(reach(server, {pin("other"), pin("middle")}), "ok");
  EXPECT_EQ(reach(server, {pin("other")}), kPinMismatch);
  // The root is trusted and ends the chain, but a pin on it counts only if the server sent it, as
  // it does in the next line.
  EXPECT_EQ(reach(server, {pin("root")}), kPinMismatch);
  EXPECT_EQ(reach(StandInServer(sending({"server", "middle", "root"})), {pin("root")}), "ok");
}

TEST_F(Tls, AppendingThePinnedCertificatesGainsNothing) {
  issue_server("impostor", "root");
  // The chain in use is impostor, then root. The server and middle certificates are sent along but
  // vouch for nothing, so pins on them must not match.
  StandInServer server(sending({"impostor", "server", "middle"}), der("root"));
  EXPECT_EQ(reach(server, {pin("server"), pin("middle")}), kPinMismatch);
  // The pin is checked before a request goes out. This has to come before the next call, which
  // does send one.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(reach(server), "ok");
}

TEST_F(Tls, APinDoesNotMakeUpForAnUnknownAuthority) {
  const StandInServer server(sending({"server", "middle"}));
  for (const char* name : {"server", "middle"}) {
    // No extra root is given here, so the pin matches a key that was sent while the authority
    // stays unknown.
    SyncClient client = bare_client(server.url(), *tls_config({pin(name)}));
    EXPECT_THAT(outcome(get_server_info(client)), refused_for("unable to get local issuer"));
  }
}

TEST_F(Tls, TheEnvironmentAddsNoRootAndLearnsNoKey) {
  const StandInServer server(sending({"server", "middle"}));
  // Rehashing gives the folder the hashed names that a certificate directory needs. The empty file
  // keeps cat from failing when no key was logged.
  run("openssl rehash . && touch keys");
  const std::string folder = folder_.path().string();
  const std::string root = folder + "/root.pem";
  std::ofstream(folder + "/openssl.cnf")
      << "openssl_conf = init\n[init]\nssl_conf = ssl\n[ssl]\nsystem_default = tls\n[tls]\n"
      << "VerifyCAFile = " << root << "\n";

  const auto connect = [&] {
    setenv("SSL_CERT_FILE", root.c_str(), 1);
    setenv("SSL_CERT_DIR", folder.c_str(), 1);
    setenv("CURL_CA_BUNDLE", root.c_str(), 1);
    setenv("OPENSSL_CONF", (folder + "/openssl.cnf").c_str(), 1);
    setenv("SSLKEYLOGFILE", (folder + "/keys").c_str(), 1);
    SyncClient client = bare_client(server.url());
    // The first client has to fail although the variables all point at the root. The second is
    // given the root and succeeds, which shows that the server works and that a handshake took
    // place whose keys could have been logged.
    std::cerr << outcome(get_server_info(client)) << ", then " << reach(server);
    std::cerr << ", keys: [" << run("cat keys") << "]";
    // _Exit runs no destructors, so the folder is removed by hand, after the last command that
    // uses it.
    std::filesystem::remove_all(folder);
    std::_Exit(0);
  };
  // In a new process, because the libraries read some of these only when they start.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(connect(), testing::ExitedWithCode(0),
              R"(unable to get local issuer.*, then ok, keys: \[\])");
}

TEST_F(Tls, ABadCertificateIsRefusedBeforeItsPinIsLookedAt) {
  issue_server("elsewhere", "root", "-addext subjectAltName=DNS:example.com");
  issue_server("mail", "root",
               "-addext subjectAltName=IP:127.0.0.1 -addext extendedKeyUsage=emailProtection");
  // Signed with the key of server, which is marked as no authority and so may not issue
  // certificates.
  issue_server("forged", "server");
  // A negative number of days puts the end of validity in the past. The extensions are copied from
  // the request so that the address still matches and expiry is the only reason left.
  run("cp server.key expired.key && openssl req -new -config /dev/null -key expired.key "
      "-subj /CN=expired -addext subjectAltName=IP:127.0.0.1 | openssl x509 -req "
      "-copy_extensions copy -CA root.pem -CAkey root.key -days -1 -out expired.pem");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"elsewhere"}, "mismatch"},
      {{"mail"}, "purpose"},
      {{"forged", "server", "middle"}, "invalid CA"},
      {{"expired"}, "expired"},
  };
  for (const auto& [chain, reason] : cases) {
    const StandInServer server(sending(chain));
    // The first pin would match and the second would not, as the root is not sent. Both have to
    // give the certificate's own fault, so the pin plays no part.
    EXPECT_THAT(reach(server, {pin(chain[0])}), refused_for(reason));
    EXPECT_THAT(reach(server, {pin("root")}), refused_for(reason));
  }
}

TEST_F(Tls, ADomainCountsOnlyAsAnAlternativeName) {
  issue_server("named", "root", "-addext subjectAltName=DNS:localhost");
  // Has localhost as its common name and no alternative name, the reverse of the certificate
  // above.
  issue_server("localhost", "root", "");
  const auto reach_by_name = [&](const std::string& certificate) {
    json::Value options = sending({certificate});
    options["hostname"] = "localhost";
    return reach(StandInServer(options));
  };
  EXPECT_EQ(reach_by_name("named"), "ok");
  EXPECT_THAT(reach_by_name("localhost"), refused_for("mismatch"));
}

TEST_F(Tls, ANationalRootVouchesOnlyForItsCountry) {
  // The key made below is new, so the limit has to go by the root's name. It holds even though
  // reach() passes this root as a trusted one.
  const std::string national = "TUBITAK Kamu SM SSL Kok Sertifikasi - Surum 1";
  issue_authority(national, "");
  issue_server("abroad", national);
  EXPECT_THAT(reach(StandInServer(sending({"abroad"})), {}, national), refused_for("subtree"));
}

TEST_F(Tls, AServerWithoutTls13IsOutOfReach) {
  json::Value options = sending({"server", "middle"});
  options["tls"]["maxVersion"] = "TLSv1.2";
  EXPECT_THAT(reach(StandInServer(options)), refused_for("protocol version"));
}

TEST_F(Tls, SignedRequestsShareOneHttp2Connection) {
  StandInServer server(sending({"server", "middle"}), der("root"));
  SyncClient client = bare_client(server.url(), *tls_config({pin("server")}, {der("root")}));
  ASSERT_EQ(outcome(register_and_log_in(client)), "ok");
  ASSERT_EQ(outcome(list_devices(client)), "ok");
  ASSERT_EQ(outcome(get_account(client)), "ok");

  const json::Value requests = server.requests();
  ASSERT_EQ(requests.size(), 6);
  for (const json::Value& request : requests) EXPECT_EQ(request["httpVersion"], "2.0");
  // An equal client port means the same connection. Requests 3 to 5 are compared; nothing is asked
  // of the earlier ones.
  EXPECT_EQ(requests[4]["clientPort"], requests[3]["clientPort"]);
  EXPECT_EQ(requests[5]["clientPort"], requests[3]["clientPort"]);

  server.control("drop", {{"match", "GET /v1/devices"}});
  EXPECT_THAT(outcome(list_devices(client)), StartsWith("network: "));
  EXPECT_EQ(outcome(list_devices(client)), "ok");
}

TEST_F(Tls, AClosedHttp2ConnectionCausesNoReplay) {
  StandInServer server(sending({"server", "middle"}), der("root"));
  SyncClient client = bare_client(server.url(), *tls_config({pin("server")}, {der("root")}));
  ASSERT_EQ(outcome(register_and_log_in(client)), "ok");
  server.control("drop", {{"match", "POST /v1/devices/tickets"}, {"silent", true}});
  EXPECT_THAT(outcome(create_ticket(client)), StartsWith("network: "));
  // Counted before the next call adds a second one. The client cannot tell whether the lost
  // request took effect, so it has to report the failure and not send it again.
  EXPECT_EQ(server.requests("POST /v1/devices/tickets").size(), 1);
  EXPECT_EQ(outcome(create_ticket(client)), "ok");
}

TEST_F(Tls, MozillasRootsAreBuiltIn) {
  std::ofstream(folder_.path() / "roots") << built_in_roots();
  // Wrapping the file in PKCS #7 lets openssl list all its certificates; openssl x509 would read
  // just the first.
  const std::string subjects =
      run("openssl crl2pkcs7 -nocrl -certfile roots | openssl pkcs7 -print_certs -noout");
  EXPECT_THAT(subjects, AllOf(HasSubstr("ISRG Root X1"), HasSubstr("DigiCert Global Root G2")));
  // Bytes that are no certificate fail when the configuration is built, before any connection.
  EXPECT_THAT(outcome(tls_config({}, {Bytes{1, 2, 3}})), StartsWith("configuration: "));
}

}  // namespace
}  // namespace tindrell::test
