// OpenSSL's libcrypto makes the random bytes and the digests.
#include "server/token.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace pqs {

// Makes player tokens, hashes them and checks their form. The plain token goes to the player,
// while the database calls take its tokenHash.
std::string newToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a token");
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (unsigned char b : bytes) {
    bits = (bits << 8) | b;
    count += 8;
    // Up to 4 bits wait for the next byte: 2 remain after the first byte, 4 after the second, none
    // after the third. Bits already used stay above them, and the mask drops those.
    while (count >= 6) {
      count -= 6;
      out += kAlphabet[(bits >> count) & 63];
    }
  }
  // The 4 bits left of 256 move up by 2 to fill the last character's high bits.
  if (count > 0) out += kAlphabet[(bits << (6 - count)) & 63];
  return out;  // 256 bits: 42 full characters and one of 4 bits, no padding
}

std::string tokenHash(std::string_view token) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

bool tokenWellFormed(std::string_view token) {
  if (token.size() != 43) return false;
  for (char c : token)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

}  // namespace pqs
