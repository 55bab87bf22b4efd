#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ws {

// The most characters a cell's text is built with: a line of 4096 characters
// of at least 2 pixels each is wider than any screen shows (8192 pixels), so
// nothing visible is lost, and no value of any size costs more than this to
// show, measure, sort by or search.
inline constexpr std::size_t kCellTextBudget = 4096;

// What a text cut at its budget ends with.
inline constexpr std::string_view kCutMarker = " ...";

// A text that grows up to a budget of characters and then takes nothing more,
// so that its builder can stop early. Characters are counted as UTF-8 lead
// bytes and a cut never splits one; texts in the single-byte character set
// are also held to four bytes per character of the budget.
class BoundedText {
 public:
  // kUnbounded as the budget takes everything.
  static constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1) / 4;

  explicit BoundedText(std::size_t nMaxChars)
      : nMax(nMaxChars < kUnbounded ? nMaxChars : kUnbounded), nMaxBytes(4 * nMax) {}

  // Appends what the budget takes of cPiece; false once something was left out.
  bool append(std::string_view cPiece);
  bool append(char cChar) { return append(std::string_view(&cChar, 1)); }
  // True once something did not fit: the builder may stop.
  bool full() const { return lCut; }
  std::size_t chars() const { return nChars; }
  // Bytes that may still be taken (fewer when they hold several-byte characters).
  std::size_t room() const { return lCut ? 0 : nMaxBytes - cText.size(); }
  const std::string& text() const { return cText; }
  // The text, with the cut marker when something was left out.
  std::string finish() &&;

 private:
  std::string cText;
  std::size_t nChars = 0;
  std::size_t nMax;  // at most kUnbounded, so that four times it fits
  std::size_t nMaxBytes;
  bool lCut = false;
};

// cText cut to nMaxChars characters, with the cut marker when it was longer.
std::string boundedCopy(std::string_view cText, std::size_t nMaxChars = kCellTextBudget);
// The first nMaxChars characters of cText, without a marker.
std::string boundedPrefix(std::string_view cText, std::size_t nMaxChars);

}  // namespace ws
