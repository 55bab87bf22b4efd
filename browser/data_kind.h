#pragma once

#include <string>

#include "values/value.h"

namespace ws {

// What the data browser binds after deciding the kind of its data: a map
// (whose columns are fitted to their contents) or an array.
struct BrowseData {
  Value uData;  // a map or an array
  bool lAutoFit = false;
};

// The kind decision for data that came from anywhere, a service reply
// included: maps and arrays are browsed as they are; nil (no work area is ever
// open here), strings, numbers, dates, timestamps, logicals, code blocks and
// every other Value become a one-row, one-column array holding it. A string is
// data, never a file name.
BrowseData browseDataOf(const Value& uData);

// A file the caller itself chose to browse (a path given by the user, never
// one taken from a reply): a ".json" file is decoded by the reply rule, a file
// whose first 100 bytes hold binary control bytes is not shown, any other
// file is browsed as the list of its lines.
struct FileBrowse {
  bool lShown = false;
  BrowseData data;      // when lShown
  std::string cNotice;  // otherwise: why not, for the user
};
FileBrowse browseFileData(const std::string& cPath);

}  // namespace ws
