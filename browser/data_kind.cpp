/*
 * Turns a value or a file into data the browser can show as rows. browseFileData turns folders
 * away, sends .json files to the reply decoder and splits other files into lines after a check for
 * binary content. Successful reads end in browseDataOf, which keeps maps and arrays and wraps
 * anything else in a one-element array. Failures come back as a FileBrowse with false and a
 * message.
 */
#include "browser/data_kind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

#include "json/reply.h"
#include "platform/file_bytes.h"
#include "platform/file_pieces.h"
#include "values/ascii_case.h"

namespace ws {

namespace {

constexpr std::size_t kBinaryProbeBytes = 100;

// Control bytes that text files hold: tab, line feed, form feed, carriage
// return, the end-of-file mark 0x1A and escape.
bool isTextControl(unsigned char cByte) {
  return cByte == '\t' || cByte == '\n' || cByte == '\f' || cByte == '\r' || cByte == 0x1A ||
         cByte == 0x1B;
}

bool looksBinary(std::string_view cHead) {
  return std::any_of(cHead.begin(), cHead.end(), [](char cChar) {
    // char may be signed: without the cast, bytes from 0x80 up would be negative, fall below 0x20
    // and make UTF-8 text look binary.
    const auto cByte = static_cast<unsigned char>(cChar);
    return cByte < 0x20 && !isTextControl(cByte);
  });
}

// A line feed ends a line and does not start another: "a\r\nb\n" gives "a" and "b", "a\n\nb" gives
// three lines, and empty text gives an empty array.
Value linesOf(std::string_view cText) {
  std::vector<Value> aLines;
  while (!cText.empty()) {
    const auto nEnd = cText.find('\n');
    std::string_view cLine = cText.substr(0, nEnd);
    if (!cLine.empty() && cLine.back() == '\r') cLine.remove_suffix(1);
    aLines.push_back(Value::string(cLine));
    // The last line has no line feed, and npos + 1 would wrap to 0 and repeat it forever.
    if (nEnd == std::string_view::npos) break;
    cText.remove_prefix(nEnd + 1);
  }
  return Value::array(std::move(aLines));
}

bool hasJsonExtension(const std::filesystem::path& path) {
  return equalIgnoringAsciiCase(path.extension().string(), ".json");
}

FileBrowse cannotOpen(const std::string& cPath, int nErrno) {
  return {false, {}, "Cannot open \"" + cPath + "\": " + std::strerror(nErrno) + "."};
}

// A saved reply is decoded as it is read, the text let go of as it goes.
FileBrowse browseJsonFile(const std::string& cPath) {
  FilePieces file = FilePieces::open(cPath);
  if (!file.ok()) return cannotOpen(cPath, file.errorNumber());
  Value uReply =
      replyValueOfPieces([&file](std::span<char> aInto) { return file.readInto(aInto); });
  // Reading goes on during decoding, so a read error shows only now; without this second check the
  // value of a partly read file would pass as a success.
  if (!file.ok()) return cannotOpen(cPath, file.errorNumber());
  return {true, browseDataOf(uReply), {}};
}

}  // namespace

BrowseData browseDataOf(const Value& uData) {
  if (uData.isMap()) return {uData, true};
  if (uData.isArray()) return {uData, false};
  // Nil names the current work area, and none is ever open: the empty name.
  const Value uHeld = uData.isNil() ? Value::string("") : uData;
  return {Value::array({uHeld}), false};
}

FileBrowse browseFileData(const std::string& cPath) {
  const std::filesystem::path path(cPath);
  const std::string cName = path.filename().string();
  std::error_code error;
  // The error_code form does not throw. A path that cannot be examined counts as no folder, and
  // opening it then reports the reason.
  if (std::filesystem::is_directory(path, error))
    return {false, {}, "\"" + cName + "\" is a folder, not a file."};
  // The extension decides in any ASCII case, and such a file skips the binary check.
  if (hasJsonExtension(path)) return browseJsonFile(cPath);
  const FileBytes bytes = FileBytes::read(cPath);
  if (!bytes.ok()) return cannotOpen(cPath, bytes.errorNumber());
  const std::string_view cText = bytes.view();
  // Only the first 100 bytes are examined; substr takes a shorter text whole.
  if (looksBinary(std::string_view(cText).substr(0, kBinaryProbeBytes)))
    return {false, {}, "\"" + cName + "\" is a binary file; it cannot be shown here."};
  return {true, browseDataOf(linesOf(cText)), {}};
}

}  // namespace ws
