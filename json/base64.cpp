/*
 * Cuts each three bytes into four 6-bit indexes into the alphabet, then pads a last group of one
 * or two bytes to four characters.
 */
#include "json/base64.h"

#include <cstdint>

namespace ws {

std::string base64Encode(std::string_view cBytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((cBytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto byteAt = [&](std::size_t n) {
    // Without the unsigned step, a byte from 0x80 up could sign-extend over its neighbours' bits.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(cBytes[n]));
  };
  for (; i + 3 <= cBytes.size(); i += 3) {
    const std::uint32_t group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
    out += kAlphabet[group >> 18];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }
  const std::size_t nLeft = cBytes.size() - i;
  if (nLeft == 0) return out;
  // Missing bytes count as zero bits: a lone 0x4D gives indexes 19 and 16, so "TQ==".
  const std::uint32_t group = byteAt(i) << 16 | (nLeft == 2 ? byteAt(i + 1) << 8 : 0);
  out += kAlphabet[group >> 18];
  out += kAlphabet[(group >> 12) & 63];
  out += nLeft == 2 ? kAlphabet[(group >> 6) & 63] : '=';
  out += '=';
  return out;
}

}  // namespace ws
