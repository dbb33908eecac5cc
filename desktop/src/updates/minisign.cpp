/*
 * Decodes minisign keys and signatures and checks a file against them as it arrives. `start` takes
 * apart the signature's four lines and verifies the comment; `add` then feeds the pieces, in file
 * order, to a running hash, and `finish` verifies the digest. Until `finish` succeeds, nothing is
 * proved about the file's content.
 */
#include "desktop/src/updates/minisign.h"

#include "qx-base/base64.h"
#include "qx-base/text.h"
#include "qx-crypto/curve25519.h"

namespace tindrell::desktop {
namespace {

constexpr std::string_view kKeyAlgorithm = "Ed";
// Signatures must carry this spelling; the comparison is case-sensitive, so "Ed" is refused there.
constexpr std::string_view kPrehashedAlgorithm = "ED";
constexpr std::string_view kCommentLabel = "trusted comment: ";
constexpr size_t kDigestSize = 64;

/// None unless the file has exactly `count` lines.
std::optional<std::vector<std::string>> lines_of(std::string_view encoded, size_t count) {
  const Result<Bytes> file = decode_base64(Base64::Standard, encoded);
  if (!file) return std::nullopt;
  std::vector<std::string> lines;
  // Trimming keeps the newline at the end from counting as one more line.
  for (std::string_view line : split(trim(text_of(*file)), '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
  }
  if (lines.size() != count) return std::nullopt;
  return lines;
}

/// Decodes a line that holds `algorithm` followed by exactly the given fields.
bool read_fields(std::string_view line, std::string_view algorithm,
                 std::initializer_list<std::span<uint8_t>> fields) {
  const Result<Bytes> bytes = decode_base64(Base64::Standard, line);
  if (!bytes || !text_of(*bytes).starts_with(algorithm)) return false;
  ByteView rest = ByteView(*bytes).subspan(algorithm.size());
  for (const std::span<uint8_t> field : fields) {
    // A key line must decode to 2 + 8 + 32 = 42 bytes, and a file's signature line to 2 + 8 + 64 =
    // 74.
    if (rest.size() < field.size()) return false;
    std::ranges::copy(rest.first(field.size()), field.begin());
    rest = rest.subspan(field.size());
  }
  // Bytes left over make the line invalid.
  return rest.empty();
}

bool has_signed(const MinisignKey& key, ByteView message, const ByteArray<64>& signature) {
  return ed25519_verify(key.ed25519, message, signature);
}

}  // namespace

Result<MinisignKey> MinisignKey::parse(std::string_view encoded) {
  MinisignKey key;
  const auto lines = lines_of(encoded, 2);
  // The first line is a comment, and its text is not looked at.
  if (!lines || !read_fields((*lines)[1], kKeyAlgorithm, {key.id, key.ed25519})) {
    return fail("this build has no valid key for updates");
  }
  return key;
}

Result<MinisignVerifier> MinisignVerifier::start(const MinisignKey& key,
                                                 std::string_view encoded_signature) {
  ByteArray<8> key_id{};
  ByteArray<64> of_file{};
  ByteArray<64> of_comment{};
  const auto lines = lines_of(encoded_signature, 4);
  if (!lines || !read_fields((*lines)[1], kPrehashedAlgorithm, {key_id, of_file}) ||
      !(*lines)[2].starts_with(kCommentLabel) || !read_fields((*lines)[3], "", {of_comment})) {
    return fail("the package's signature is malformed");
  }
  // The id serves to give a clearer error; the signature checks below decide.
  if (key_id != key.id) return fail("the package is signed with another key");

  const std::string comment = (*lines)[2].substr(kCommentLabel.size());
  // The signed message is the 64 signature bytes followed by the comment without its label, which
  // ties the comment to this one signature.
  if (!has_signed(key, concat({of_file, bytes_of(comment)}), of_comment)) {
    return fail("the package's signature is not valid");
  }
  return MinisignVerifier(key, of_file, comment);
}

MinisignVerifier::MinisignVerifier(const MinisignKey& key, const ByteArray<64>& signature,
                                   std::string_view comment)
    : key_(key), signature_(signature), trusted_comment_(comment) {
  // Unkeyed, and with the same digest size that `finish` asks for.
  crypto_generichash_blake2b_init(&hash_, nullptr, 0, kDigestSize);
}

void MinisignVerifier::add(ByteView piece) {
  crypto_generichash_blake2b_update(&hash_, piece.data(), piece.size());
}

Result<void> MinisignVerifier::finish() {
  ByteArray<kDigestSize> digest{};
  crypto_generichash_blake2b_final(&hash_, digest.data(), digest.size());
  if (!has_signed(key_, digest, signature_)) {
    return fail("the package does not match its signature");
  }
  return {};
}

}  // namespace tindrell::desktop
