#include "values/bounded_text.h"

namespace ws {

namespace {

bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool BoundedText::append(std::string_view cPiece) {
  if (lCut) return false;
  std::size_t nTaken = 0;
  for (; nTaken < cPiece.size(); ++nTaken) {
    if (isContinuation(cPiece[nTaken])) {
      // A byte run with no lead byte in reach (not UTF-8) is cut by bytes.
      if (cText.size() + nTaken >= nMaxBytes) break;
      continue;
    }
    if (nChars == nMax || cText.size() + nTaken >= nMaxBytes) break;
    ++nChars;
  }
  cText.append(cPiece.substr(0, nTaken));
  if (nTaken < cPiece.size()) lCut = true;
  return !lCut;
}

std::string BoundedText::finish() && {
  if (lCut) cText += kCutMarker;
  return std::move(cText);
}

std::string boundedCopy(std::string_view cText, std::size_t nMaxChars) {
  // Short texts are copied as they are, without walking them.
  if (cText.size() <= nMaxChars) return std::string(cText);
  BoundedText text(nMaxChars);
  text.append(cText);
  return std::move(text).finish();
}

std::string boundedPrefix(std::string_view cText, std::size_t nMaxChars) {
  BoundedText text(nMaxChars);
  text.append(cText);
  return text.text();
}

}  // namespace ws
