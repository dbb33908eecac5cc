#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/linux/descriptor.h"

namespace tindrell::platform {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kPrivateFolder = 0700;
constexpr size_t kReadSize = 4096;

template <class T>
bool failed_with(const IoResult<T>& result, std::errc code) {
  return !result && result.error().code == code;
}

template <class T>
IoResult<void> tolerating(std::errc code, const IoResult<T>& result) {
  if (result || failed_with(result, code)) return {};
  return fail(result.error());
}

}  // namespace

IoResult<std::optional<SecretBytes>> read_file(const fs::path& path) {
  const IoResult<Descriptor> file = open_file(path, O_RDONLY);
  if (failed_with(file, std::errc::no_such_file_or_directory)) return std::nullopt;
  if (!file) return fail(file.error());
  SecretBytes contents;
  while (true) {
    const size_t size = contents.size();
    contents.resize(size + kReadSize);
    const ssize_t count =
        TRY(system_call([&] { return read(file->get(), &contents[size], kReadSize); }));
    contents.resize(size + static_cast<size_t>(count));
    if (count == 0) return contents;
  }
}

IoResult<void> write_file_atomic(const fs::path& path, ByteView contents) {
  const fs::path temporary = fs::path(path).replace_extension("tmp");
  const Descriptor folder = TRY(open_file(("." / path).parent_path(), O_RDONLY | O_DIRECTORY));
  TRY(system_call([&] { return flock(folder.get(), LOCK_EX); }));

  // Made anew, so that what a failed write left behind passes on neither permissions nor links.
  TRY(remove_file(temporary));
  const Descriptor file = TRY(open_file(temporary, O_WRONLY | O_CREAT | O_EXCL));
  TRY(write_all(file, contents));
  TRY(system_call([&] { return fsync(file.get()); }));
  TRY(system_call([&] { return rename(temporary.c_str(), path.c_str()); }));
  TRY(system_call([&] { return fsync(folder.get()); }));
  return {};
}

IoResult<void> write_file_in_place(const fs::path& path, ByteView contents) {
  const Descriptor file = TRY(open_file(path, O_WRONLY | O_CREAT | O_TRUNC));
  return write_all(file, contents);
}

IoResult<void> create_private_file(const fs::path& path) {
  return tolerating(std::errc::file_exists, open_file(path, O_WRONLY | O_CREAT | O_EXCL));
}

IoResult<void> create_private_folder(const fs::path& path) {
  fs::path made;
  for (const fs::path& part : path) {
    made /= part;
    std::error_code ignored;
    if (fs::is_directory(made, ignored)) continue;
    const auto created = system_call([&] { return mkdir(made.c_str(), kPrivateFolder); });
    if (!created && !fs::is_directory(made, ignored)) return fail(created.error());
  }
  return {};
}

IoResult<void> remove_file(const fs::path& path) {
  return tolerating(std::errc::no_such_file_or_directory,
                    system_call([&] { return unlink(path.c_str()); }));
}

}  // namespace tindrell::platform
