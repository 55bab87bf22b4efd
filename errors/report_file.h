#pragma once

#include <string>
#include <string_view>

namespace ws {

// Writes the report text to the file at cPath, replacing the file whole, and
// marks the end with the byte 1A once every byte of the text is written. The
// file is opened for reading and writing by this process alone: a symbolic
// link, anything but a plain file, or a file another process has locked
// counts as a file that cannot be opened, and gets nothing; a write that stops short leaves
// the file without the mark. A failure raised meanwhile only ends the write.
// True when the text and the mark were written.
bool writeReportFile(const std::string& cPath, std::string_view cText);

}  // namespace ws
