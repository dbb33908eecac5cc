/*
 * Computes the 32-byte BLAKE3 hash of a whole input held in memory. hash_tree halves the input
 * recursively down to chunks of at most 1024 bytes, hash_chunk chains the 64-byte blocks of one
 * chunk, and compress does the mixing for chunks and parents alike. The flags and the chunk
 * counter keep these uses apart, so each call has to pass the right ones. Only the very last
 * compression carries kRoot.
 */
#include "qx-crypto/blake3.h"

#include <bit>
#include <cstring>

namespace tindrell {
namespace {

constexpr size_t kBlockSize = 64;
constexpr size_t kChunkSize = 1024;

enum Flag : uint32_t { kChunkStart = 1, kChunkEnd = 2, kParent = 4, kRoot = 8 };

using ChainingValue = std::array<uint32_t, 8>;
using Words = std::array<uint32_t, 16>;

constexpr ChainingValue kIv = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                               0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

/// The order in which each of the seven rounds takes the message words.
constexpr auto kSchedule = [] {
  constexpr ByteArray<16> kPermutation = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};
  std::array<ByteArray<16>, 7> rounds{};
  for (uint8_t i = 0; i < 16; ++i) rounds[0][i] = i;
  for (size_t round = 1; round < rounds.size(); ++round) {
    // Each round permutes the order of the one before, so the first slot takes word 0, then word
    // 2, then word 3. Working this out at compile time spares compress from moving the words
    // themselves.
    for (size_t i = 0; i < 16; ++i) rounds[round][i] = rounds[round - 1][kPermutation[i]];
  }
  return rounds;
}();

inline void mix(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t x, uint32_t y) {
  a += b + x;
  d = std::rotr(d ^ a, 16);
  c += d;
  b = std::rotr(b ^ c, 12);
  a += b + y;
  d = std::rotr(d ^ a, 8);
  c += d;
  b = std::rotr(b ^ c, 7);
}

ChainingValue compress(const ChainingValue& chain, const Words& m, uint64_t counter, size_t length,
                       uint32_t flags) {
  Words v{};
  std::ranges::copy(chain, v.begin());
  std::copy_n(kIv.begin(), 4, v.begin() + 8);
  v[12] = static_cast<uint32_t>(counter);
  v[13] = static_cast<uint32_t>(counter >> 32);
  v[14] = static_cast<uint32_t>(length);
  v[15] = flags;

#pragma GCC unroll 7
  for (const ByteArray<16>& order : kSchedule) {
    // Seen as a four by four matrix, the state is mixed down its columns by the first four calls
    // and along its diagonals by the last four. The message order must follow that sequence.
    mix(v[0], v[4], v[8], v[12], m[order[0]], m[order[1]]);
    mix(v[1], v[5], v[9], v[13], m[order[2]], m[order[3]]);
    mix(v[2], v[6], v[10], v[14], m[order[4]], m[order[5]]);
    mix(v[3], v[7], v[11], v[15], m[order[6]], m[order[7]]);
    mix(v[0], v[5], v[10], v[15], m[order[8]], m[order[9]]);
    mix(v[1], v[6], v[11], v[12], m[order[10]], m[order[11]]);
    mix(v[2], v[7], v[8], v[13], m[order[12]], m[order[13]]);
    mix(v[3], v[4], v[9], v[14], m[order[14]], m[order[15]]);
  }

  ChainingValue next{};
  for (size_t i = 0; i < next.size(); ++i) next[i] = v[i] ^ v[i + 8];
  return next;
}

/// A block of at most 64 bytes as little-endian words, filled up with zeros.
Words words_of(ByteView block) {
  Words words{};
  // An empty input reaches this point with a view that may hold a null pointer, which memcpy must
  // not be given even for zero bytes.
  if (!block.empty()) std::memcpy(words.data(), block.data(), block.size());
  if constexpr (std::endian::native == std::endian::big) {
    for (uint32_t& word : words) word = std::byteswap(word);
  }
  return words;
}

ChainingValue hash_chunk(ByteView chunk, uint64_t index, uint32_t last_flags) {
  ChainingValue chain = kIv;
  uint32_t flags = kChunkStart;
  // The comparison is strict so that the final block, even a full one, is left for the call that
  // sets kChunkEnd. A 1024-byte chunk runs 15 blocks here and the 16th below; an empty one goes
  // straight to that call with length 0.
  for (; chunk.size() > kBlockSize; chunk = chunk.subspan(kBlockSize)) {
    chain = compress(chain, words_of(chunk.first(kBlockSize)), index, kBlockSize, flags);
    flags = 0;
  }
  return compress(chain, words_of(chunk), index, chunk.size(), flags | kChunkEnd | last_flags);
}

/// The left subtree takes the largest power of two of chunks that leaves the right one some input.
ChainingValue hash_tree(ByteView input, uint64_t first_chunk, uint32_t flags) {
  if (input.size() <= kChunkSize) return hash_chunk(input, first_chunk, flags);
  // Subtracting one keeps the right side from being empty: 2048 bytes split at 1024, not 2048. For
  // 5000 bytes the split is 4096, so the right side holds 904 bytes and starts at chunk 4.
  const size_t split = std::bit_floor(input.size() - 1);
  Words children{};
  std::ranges::copy(hash_tree(input.first(split), first_chunk, 0), children.begin());
  std::ranges::copy(hash_tree(input.subspan(split), first_chunk + split / kChunkSize, 0),
                    children.begin() + 8);
  // A parent's block is its two children's chaining values, always 64 bytes, with the counter at
  // zero. The children were hashed with no flags passed down, which leaves kRoot to the top node.
  return compress(kIv, children, 0, kBlockSize, kParent | flags);
}

}  // namespace

Blake3Hash blake3(ByteView input) {
  Blake3Hash hash{};
  auto* out = hash.data();
  for (const uint32_t word : hash_tree(input, 0, kRoot)) {
    out = std::ranges::copy(little_endian(word), out).out;
  }
  return hash;
}

}  // namespace tindrell
