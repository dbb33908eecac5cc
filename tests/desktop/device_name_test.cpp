#include <unistd.h>

#include <cstdlib>

#include "tests/desktop/test_app.h"

namespace tindrell::test {
namespace {

using DeviceName = TestApp;

void set_variable(const char* name, const char* value) {
  value ? setenv(name, value, 1) : unsetenv(name);
}

TEST_F(DeviceName, IsTheChosenOneOrElseTheComputers) {
  std::array<char, 256> host{};
  ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
  const std::vector<std::tuple<const char*, const char*, std::string>> cases{
      {" Büro ", "PC", " Büro "},
      {"", "PC", ""},
      {"\xff", "PC", "PC"},
      {nullptr, "PC", "PC"},
      {nullptr, "", "Linux computer"},
      {nullptr, "\xff", "Linux computer"},
      {nullptr, nullptr, host.data()},
  };
  for (const auto& [chosen, computer, name] : cases) {
    // Its threads read the environment, the TPM library's among them, so it changes only while
    // the program is stopped.
    app_.reset();
    set_variable("TINDRELL_DEVICE_NAME", chosen);
    set_variable("COMPUTERNAME", computer);
    must(restart());
    EXPECT_EQ(app_->vault->lock_state()->device->name, name);
  }
}

}  // namespace
}  // namespace tindrell::test
