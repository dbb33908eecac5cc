/*
 * Turns the password and the Secret Key into an account's root key, and that into the keys for its
 * two uses. The password goes through Argon2id and the Secret Key through HKDF, and the root key
 * depends on both results and on the account id. Weak parameters are refused before any work is
 * done, and excessive ones before Argon2 allocates memory.
 */
#include "qx-crypto/kdf.h"

#include <argon2.h>

#include <thread>

#include "qx-base/random.h"
#include "qx-base/text.h"
#include "qx-base/unicode.h"
#include "qx-crypto/hash.h"

namespace tindrell {
namespace {

constexpr std::string_view kAlgorithm = "argon2id";
// 64 MiB; the upper limit below is 2 GiB.
constexpr uint32_t kMinMemoryKib = 65'536;
constexpr uint32_t kMinPasses = 3;
constexpr size_t kMinSaltSize = 16;
constexpr uint32_t kNewAccountLanes = 4;

// The parameters can come from a server, which must not be able to exhaust this computer.
constexpr uint32_t kMaxMemoryKib = 2'097'152;
constexpr uint32_t kMaxPasses = 64;

// Takes the password and salt by value because `argon2_context` wants pointers to mutable bytes.
// `kdf.p` must be at least 1, which `meets_minimums` has checked by now.
CryptoResult<Secret<32>> argon2id(SecretText password, Secret<16> salt, const KdfParams& kdf) {
  // Argon2 needs 8 KiB for each lane. Dividing the memory, where multiplying the lanes could
  // overflow, allows 65,536 / 8 = 8,192 lanes at the minimum memory.
  if (kdf.m_kib > kMaxMemoryKib || kdf.t > kMaxPasses || kdf.m_kib / 8 < kdf.p) {
    return fail(CryptoError::Kdf);
  }
  Secret<32> stretched;
  argon2_context context{
      .out = stretched.data(),
      .outlen = stretched.size(),
      .pwd = reinterpret_cast<uint8_t*>(password.data()),
      .pwdlen = static_cast<uint32_t>(password.size()),
      .salt = salt.data(),
      .saltlen = salt.size(),
      .t_cost = kdf.t,
      .m_cost = kdf.m_kib,
      .lanes = kdf.p,
      .threads = std::clamp(std::thread::hardware_concurrency(), 1U, kdf.p),
      .version = ARGON2_VERSION_13,
  };
  if (argon2id_ctx(&context) != ARGON2_OK) return fail(CryptoError::Kdf);
  return stretched;
}

}  // namespace

KdfParams KdfParams::for_new_account() {
  return {std::string(kAlgorithm), kMinMemoryKib, kMinPasses, kNewAccountLanes,
          to_bytes(random_bytes<kMinSaltSize>())};
}

bool KdfParams::meets_minimums() const {
  return alg == kAlgorithm && m_kib >= kMinMemoryKib && t >= kMinPasses && p >= 1 &&
         salt.size() >= kMinSaltSize;
}

CryptoResult<MasterKeys> derive_master_keys(std::string_view password, const SecretKey& secret_key,
                                            const Uuid& account_id, const KdfParams& kdf) {
  if (!kdf.meets_minimums()) return fail(CryptoError::KdfParamsTooWeak);
  const ByteView account = account_id.bytes;

  // Mixes the account id into the stored salt, so two accounts with the same salt and password
  // still stretch to different keys.
  const auto salt =
      hkdf_sha256<16>({}, kdf.salt, concat({bytes_of("tindrell/v1/argon-salt"), account}));
  // Normalizing makes different Unicode encodings of the same characters, such as a composed and a
  // decomposed "é", give the same key.
  const Secret<32> from_password = TRY(argon2id(normalize_nfkd(trim(password)), salt, kdf));
  const auto from_secret_key = hkdf_sha256(account, secret_key, bytes_of("tindrell/v1/secret-key"));

  const auto root_key = hkdf_sha256(account, concat<SecretBytes>({from_password, from_secret_key}),
                                    bytes_of("tindrell/v1/root"));
  return MasterKeys{
      .root_key = root_key,
      .auk = hkdf_expand<32>(Hash::Sha256, root_key, bytes_of("tindrell/v1/auk")),
      .opaque_password =
          hkdf_expand<32>(Hash::Sha256, root_key, bytes_of("tindrell/v1/opaque-pwd")),
  };
}

}  // namespace tindrell
