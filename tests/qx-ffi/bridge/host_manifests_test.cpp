/*
 * Runs the registration of the native messaging host against a temporary home folder and checks
 * the manifests written and the exact text on standard error. The surroundings are faked through
 * two environment variables, which belong to the whole process, so the fixture sets both again
 * before each test.
 */
#include "qx-ffi/bridge/host_manifests.h"

#include <gmock/gmock.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace tindrell::test {
namespace {

using testing::MatchesRegex;

class HostManifests : public testing::Test {
 protected:
  // SNAP is set but empty: being set is what counts, as the first test shows by unsetting it.
  HostManifests() {
    setenv("SNAP", "", 1);
    setenv("SNAP_REAL_HOME", home_.path().c_str(), 1);
  }

  /// Returns what went to standard error.
  static std::string run() {
    testing::internal::CaptureStderr();
    register_native_host_in_snap();
    return testing::internal::GetCapturedStderr();
  }

  std::filesystem::path file(const std::string& folder) const {
    return home_ / folder / "app.tindrell.nmh.json";
  }
  // A missing file reads as empty text, so an unwritten manifest fails the match instead of
  // throwing.
  std::string manifest(const std::string& folder) const {
    std::ifstream in(file(folder));
    return {std::istreambuf_iterator<char>(in), {}};
  }

  TempFolder home_;
};

TEST_F(HostManifests, NothingIsWrittenOutsideASnapOrWithoutItsHome) {
  unsetenv("SNAP");
  EXPECT_EQ(run(), "");
  EXPECT_TRUE(std::filesystem::is_empty(home_.path()));

  setenv("SNAP", "", 1);
  unsetenv("SNAP_REAL_HOME");
  EXPECT_EQ(run(), "tindrell: SNAP_REAL_HOME is not set; browser integration not registered\n");
}

TEST_F(HostManifests, EveryBrowserGetsItsManifestEvenWhenOneFails) {
  const std::string firefox = ".mozilla/native-messaging-hosts";
  std::filesystem::create_directories(home_ / firefox);
  std::filesystem::create_directory(home_ / ".config");
  // Longer than the manifest, so remains of the old file would show after the new text.
  std::ofstream(file(firefox)) << std::string(1000, 'x');
  // A plain file where a folder is needed makes this one browser fail.
  std::ofstream(home_ / ".config/google-chrome") << "in the way";

  // The pattern must match the whole output, so a second complaint, about another browser, would
  // fail here.
  EXPECT_THAT(run(), MatchesRegex("tindrell: can't register the browser helper in "
                                  ".config/google-chrome/NativeMessagingHosts: [^\n]+\n"));
  const std::string rest =
      R"("description":"Tindrell native messaging host","name":"app.tindrell.nmh",)"
      R"("path":"/snap/bin/tindrell.nmh","type":"stdio"\})";
  EXPECT_THAT(manifest(firefox), MatchesRegex(R"(\{"allowed_extensions":\["[^"]+"\],)" + rest));
  // These folders do not exist yet and have to be created. Chromium browsers list two origins,
  // where Firefox lists extension ids.
  for (const std::string browser : {"chromium", "microsoft-edge", "BraveSoftware/Brave-Browser"}) {
    EXPECT_THAT(
        manifest(".config/" + browser + "/NativeMessagingHosts"),
        MatchesRegex(R"(\{"allowed_origins":\[("chrome-extension://[a-p]{32}/",?){2}\],)" + rest));
  }
}

}  // namespace
}  // namespace tindrell::test
