/*
 * Generates P-256 keys, computes their public points and makes ECDSA signatures through libgcrypt.
 * A key is kept only as its 32 scalar bytes; the library's numbers, points and expressions are
 * built anew in each call and released by their handles. `from_scalar` checks the range once, and
 * both `public_key` and `sign` rely on that. Curves and secret numbers are made by helpers that
 * start the library first.
 */
#include "qx-crypto/p256.h"

#include <gcrypt.h>

#include "qx-base/handle.h"
#include "qx-base/log.h"
#include "qx-base/random.h"

namespace tindrell {
namespace {

using Number = Handle<gcry_mpi, gcry_mpi_release>;
using Point = Handle<gcry_mpi_point, gcry_mpi_point_release>;
using Curve = Handle<gcry_context, gcry_ctx_release>;
using Expression = Handle<gcry_sexp, gcry_sexp_release>;

constexpr const char* kCurveName = "NIST P-256";
constexpr size_t kNumberSize = 32;
constexpr unsigned kSecurePoolSize = 32 * 1024;

/// The secure pool must stay on: libgcrypt takes its constant-time path only for numbers in it.
void init_gcrypt() {
  // A static local is initialized once, even when several threads arrive together.
  static const bool ready = [] {
    // If something else in the process has already started libgcrypt, its settings stand.
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P) != 0) return true;
    // This call has to come first, since it also sets up the library's internals. The pool must
    // then be configured before initialization is declared finished.
    if (gcry_check_version(nullptr) == nullptr) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
    // Lets the pool grow when its first 32 KiB are used up.
    gcry_control(GCRYCTL_AUTO_EXPAND_SECMEM, kSecurePoolSize);
    gcry_control(GCRYCTL_INIT_SECMEM, kSecurePoolSize, 0);
    return gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0) == 0;
  }();
  require(ready, "starting libgcrypt");
}

Curve open_curve() {
  init_gcrypt();
  gcry_ctx_t curve = nullptr;
  require(gcry_mpi_ec_new(&curve, nullptr, kCurveName) == 0, "loading P-256");
  return Curve(curve);
}

/// Not for zero, which libgcrypt cannot move to its secure pool without aborting.
Number secret_number(const Secret<32>& scalar) {
  // `sign` gets here without having opened a curve.
  init_gcrypt();
  gcry_mpi_t number = nullptr;
  require(gcry_mpi_scan(&number, GCRYMPI_FMT_USG, scalar.data(), scalar.size(), nullptr) == 0,
          "reading a P-256 scalar");
  gcry_mpi_set_flag(number, GCRYMPI_FLAG_SECURE);
  return Number(number);
}

/// With the leading zeros that libgcrypt leaves out.
Bytes padded(const Number& number) {
  Bytes bytes(kNumberSize);
  size_t size = 0;
  require(gcry_mpi_print(GCRYMPI_FMT_USG, bytes.data(), bytes.size(), &size, number.get()) == 0,
          "writing a P-256 number");
  // A number of 31 bytes is written at the front with one zero after it. Rotating left by 31 moves
  // that zero to the front, which keeps the value and fills the fixed width.
  std::rotate(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size), bytes.end());
  return bytes;
}

template <class... Arguments>
Expression expression(const char* format, Arguments... arguments) {
  gcry_sexp_t built = nullptr;
  require(gcry_sexp_build(&built, nullptr, format, arguments...) == 0, "building a P-256 request");
  return Expression(built);
}

Number member(const Expression& list, const char* name) {
  const Expression pair(gcry_sexp_find_token(list.get(), name, 0));
  // Index 0 is the name itself and index 1 the value, as in (r #...#).
  Number number(gcry_sexp_nth_mpi(pair.get(), 1, GCRYMPI_FMT_USG));
  require(number != nullptr, "reading a P-256 signature");
  return number;
}

}  // namespace

// Draws again instead of reducing, which would favour small scalars. The order is so close to
// 2^256 that about one draw in 2^32 is refused.
P256Key P256Key::generate() {
  while (true) {
    if (std::optional<P256Key> key = from_scalar(random_secret<32>())) return *key;
  }
}

std::optional<P256Key> P256Key::from_scalar(const Secret<32>& scalar) {
  // Zero has to be caught before `secret_number` sees it.
  if (scalar == Secret<32>()) return std::nullopt;
  // The last argument asks for a copy, which outlives the temporary curve.
  const Number order(gcry_mpi_ec_get_mpi("n", open_curve().get(), 1));
  if (gcry_mpi_cmp(secret_number(scalar).get(), order.get()) >= 0) return std::nullopt;
  return P256Key(scalar);
}

P256PublicKey P256Key::public_key() const {
  const Curve curve = open_curve();
  const Point base(gcry_mpi_ec_get_point("g", curve.get(), 1));
  const Point point(gcry_mpi_point_new(0));
  gcry_mpi_ec_mul(point.get(), secret_number(scalar_).get(), base.get(), curve.get());

  const Number x(gcry_mpi_new(0));
  const Number y(gcry_mpi_new(0));
  // This fails for the point at infinity, which a scalar from 1 to n - 1 cannot produce.
  require(gcry_mpi_ec_get_affine(x.get(), y.get(), point.get(), curve.get()) == 0,
          "computing a P-256 public key");
  return *to_fixed<P256PublicKey>(concat({ByteArray<1>{0x04}, padded(x), padded(y)}));
}

P256Signature P256Key::sign(ByteView message) const {
  const Expression key =
      expression("(private-key (ecc (curve %s) (d %m)))", kCurveName, secret_number(scalar_).get());
  ByteArray<32> digest{};
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), message.data(), message.size());
  // `%b` reads an int and then a pointer from the variable arguments, so the cast to int is
  // required.
  const Expression data = expression("(data (flags rfc6979) (hash sha256 %b))",
                                     static_cast<int>(digest.size()), digest.data());

  gcry_sexp_t made = nullptr;
  require(gcry_pk_sign(&made, data.get(), key.get()) == 0, "signing with P-256");
  const Expression signature(made);
  return *to_fixed<P256Signature>(
      concat({padded(member(signature, "r")), padded(member(signature, "s"))}));
}

}  // namespace tindrell
