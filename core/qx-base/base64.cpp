#include "qx-base/base64.h"

#include <fmt/core.h>
#include <sodium.h>

#include <bit>
#include <cstring>

#include "qx-base/text.h"

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace tindrell {
namespace {

constexpr uint8_t kNoSymbol = 0xFF;
using SymbolValues = ByteArray<256>;

constexpr SymbolValues symbol_values(char symbol_62, char symbol_63) {
  constexpr std::string_view kShared =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  SymbolValues values{};
  values.fill(kNoSymbol);
  uint8_t value = 0;
  for (const char symbol : kShared) values[static_cast<uint8_t>(symbol)] = value++;
  values[static_cast<uint8_t>(symbol_62)] = 62;
  values[static_cast<uint8_t>(symbol_63)] = 63;
  return values;
}

const SymbolValues& values_of(Base64 form) {
  static constexpr SymbolValues kStandard = symbol_values('+', '/');
  static constexpr SymbolValues kUrlSafe = symbol_values('-', '_');
  return form == Base64::Standard ? kStandard : kUrlSafe;
}

int sodium_variant(Base64 form) {
  return form == Base64::Standard ? sodium_base64_VARIANT_ORIGINAL
                                  : sodium_base64_VARIANT_URLSAFE_NO_PADDING;
}

/// The text without the one or two "=" that may close its last group.
ByteView symbols_of(std::string_view text) {
  const size_t count = text.find_last_not_of('=') + 1;
  const bool closes_group = count % 4 >= 2 && text.size() - count <= 4 - count % 4;
  return bytes_of(closes_group ? text.substr(0, count) : text);
}

bool is_padded_properly(Base64 form, std::string_view text) {
  return form == Base64::Standard ? text.size() % 4 == 0 : !text.ends_with('=');
}

/// Why a text that was refused is not base64.
std::string describe_fault(Base64 form, std::string_view text) {
  const ByteView symbols = symbols_of(text);
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (values_of(form)[symbols[i]] == kNoSymbol) {
      return fmt::format("Invalid symbol {}, offset {}.", symbols[i], i);
    }
  }
  if (symbols.size() % 4 == 1) return fmt::format("Invalid input length: {}", text.size());
  if (!is_padded_properly(form, text)) return "Invalid padding";
  return fmt::format("Invalid last symbol {}, offset {}.", symbols.back(), symbols.size() - 1);
}

/// For each place in a group of four symbols, the bits that each symbol gives there; a symbol
/// outside the alphabet sets bits that no group of valid symbols has.
using PlacedValues = std::array<std::array<uint32_t, 256>, 4>;
constexpr uint32_t kRefused = 0xFF000000;

constexpr PlacedValues placed_values(const SymbolValues& values) {
  PlacedValues placed{};
  for (size_t place = 0; place < 4; ++place) {
    for (size_t symbol = 0; symbol < 256; ++symbol) {
      placed[place][symbol] =
          values[symbol] == kNoSymbol ? kRefused : uint32_t{values[symbol]} << (18 - 6 * place);
    }
  }
  return placed;
}

const PlacedValues& placed_values_of(Base64 form) {
  static constexpr PlacedValues kStandard = placed_values(symbol_values('+', '/'));
  static constexpr PlacedValues kUrlSafe = placed_values(symbol_values('-', '_'));
  return form == Base64::Standard ? kStandard : kUrlSafe;
}

#ifdef __x86_64__
/// Decodes blocks of sixteen symbols while each one holds only symbols and there is room for
/// sixteen bytes, and returns how many symbols it took. The processor turns all sixteen into
/// their values at once and packs them into twelve bytes.
[[gnu::target("ssse3")]] size_t decode_shuffled(std::span<uint8_t> out, ByteView symbols,
                                                Base64 form) {
  using Lanes = uint8_t __attribute__((vector_size(16)));
  using SignedLanes = int8_t __attribute__((vector_size(16)));
  const bool standard = form == Base64::Standard;
  const uint8_t symbol_62 = standard ? '+' : '-';
  const uint8_t symbol_63 = standard ? '/' : '_';
  size_t taken = 0;
  for (size_t room = out.size(); symbols.size() - taken >= 16 && room >= 16; room -= 12) {
    Lanes block;
    std::memcpy(&block, &symbols[taken], sizeof block);
    // Moved so that the range starts at the least signed byte, one comparison tells.
    const auto within = [&block](uint8_t low, uint8_t high) {
      const auto moved = (SignedLanes)(block + static_cast<uint8_t>(0x80 - low));
      return (Lanes)(moved <= static_cast<int8_t>(high - low - 0x80));
    };
    const Lanes upper = within('A', 'Z');
    const Lanes lower = within('a', 'z');
    const Lanes digit = within('0', '9');
    const Lanes is_62 = (Lanes)(block == symbol_62);
    const Lanes is_63 = (Lanes)(block == symbol_63);
    if (_mm_movemask_epi8((__m128i)(upper | lower | digit | is_62 | is_63)) != 0xFFFF) break;
    const auto shift = [](uint8_t from, uint8_t to) { return static_cast<uint8_t>(to - from); };
    const Lanes values =
        block + ((upper & shift('A', 0)) | (lower & shift('a', 26)) | (digit & shift('0', 52)) |
                 (is_62 & shift(symbol_62, 62)) | (is_63 & shift(symbol_63, 63)));
    // Pairs of six bits into twelve, pairs of those into twenty-four, then in reading order.
    const __m128i pairs = _mm_maddubs_epi16((__m128i)values, _mm_set1_epi32(0x01400140));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[out.size() - room]),
                     _mm_shuffle_epi8(groups, order));
    taken += 16;
  }
  return taken;
}

size_t decode_blocks(std::span<uint8_t> out, ByteView symbols, Base64 form) {
  static const bool kShuffles = __builtin_cpu_supports("ssse3") != 0;
  return kShuffles ? decode_shuffled(out, symbols, form) : 0;
}
#else
/// Elsewhere every symbol takes the tables.
size_t decode_blocks(std::span<uint8_t> /*out*/, ByteView /*symbols*/, Base64 /*form*/) {
  return 0;
}
#endif

/// Public bytes take table look-ups, which is what makes listing a large vault fast: one per
/// symbol, and one test per text; sixteen symbols at a time where the processor can.
bool decode_into(Bytes& out, Base64 form, std::string_view text) {
  const PlacedValues& placed = placed_values_of(form);
  const ByteView symbols = symbols_of(text);
  const size_t taken = decode_blocks(out, symbols, form);
  const uint8_t* in = symbols.data() + taken;
  uint8_t* next = out.data() + taken / 4 * 3;
  const auto group = [&placed](const uint8_t* four) {
    return placed[0][four[0]] | placed[1][four[1]] | placed[2][four[2]] | placed[3][four[3]];
  };
  uint32_t seen = 0;
  size_t groups = (symbols.size() - taken) / 4;
  // Two groups a round, stored as eight bytes of which the next round overwrites the last two.
  for (; groups >= 3; groups -= 2, in += 8, next += 6) {
    const uint32_t first = group(in);
    const uint32_t second = group(in + 4);
    seen |= first | second;
    const uint64_t both = std::byteswap(uint64_t{first} << 40 | uint64_t{second} << 16);
    std::memcpy(next, &both, sizeof both);
  }
  for (; groups > 0; --groups, in += 4) {
    const uint32_t last = group(in);
    seen |= last;
    *next++ = static_cast<uint8_t>(last >> 16);
    *next++ = static_cast<uint8_t>(last >> 8);
    *next++ = static_cast<uint8_t>(last);
  }
  const size_t tail = symbols.size() % 4;
  uint32_t rest = 0;
  for (size_t i = 0; i < tail; ++i) rest |= placed[i][in[i]];
  seen |= rest;
  rest <<= 8;
  for (size_t i = 1; i < tail; ++i, rest <<= 8) *next++ = static_cast<uint8_t>(rest >> 24);
  return (seen & kRefused) == 0 && tail != 1 && rest == 0 && is_padded_properly(form, text);
}

/// Secrets take libsodium's decoder, whose timing does not depend on them.
bool decode_into(SecretBytes& out, Base64 form, std::string_view text) {
  if (out.empty()) return text.empty();
  // That decoder takes bytes above 127 for symbols.
  return is_ascii(text) && sodium_base642bin(out.data(), out.size(), text.data(), text.size(),
                                             nullptr, nullptr, nullptr, sodium_variant(form)) == 0;
}

}  // namespace

template <class Text>
Text encode_base64(Base64 form, ByteView bytes) {
  Text text;
  if (bytes.empty()) return text;
  text.resize(sodium_base64_encoded_len(bytes.size(), sodium_variant(form)));
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_variant(form));
  text.resize(text.size() - 1);
  return text;
}

template <class Buffer>
Result<Buffer> decode_base64(Base64 form, std::string_view text) {
  Buffer bytes;
  TRY(decode_base64_into(form, text, bytes));
  return bytes;
}

template <class Buffer>
Result<void> decode_base64_into(Base64 form, std::string_view text, Buffer& bytes) {
  bytes.resize(symbols_of(text).size() * 3 / 4);
  if (!decode_into(bytes, form, text)) return fail(describe_fault(form, text));
  return {};
}

template std::string encode_base64<std::string>(Base64, ByteView);
template SecretText encode_base64<SecretText>(Base64, ByteView);
template Result<Bytes> decode_base64<Bytes>(Base64, std::string_view);
template Result<SecretBytes> decode_base64<SecretBytes>(Base64, std::string_view);
template Result<void> decode_base64_into<Bytes>(Base64, std::string_view, Bytes&);
template Result<void> decode_base64_into<SecretBytes>(Base64, std::string_view, SecretBytes&);

}  // namespace tindrell
