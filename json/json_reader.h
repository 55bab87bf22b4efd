#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "values/value.h"

namespace ws {

// Deepest nesting of arrays and objects that the reader opens. Opening one
// more level is a read failure at that point: the outermost container keeps
// the entries completed before the deep one, as for a reply cut short there.
inline constexpr int kJsonMaxDepth = 1000;

// Most decimals a number read from JSON carries: a double holds nothing that
// more decimals could show (its smallest step is about 4.9e-324).
inline constexpr int kJsonMaxDecimals = 324;

// Decodes the first JSON value of a reply into a Value: objects become
// ValueMaps in document order (a repeated key replaces the earlier value in
// its place), arrays arrays, strings byte strings (\u escapes through code
// page 437, other bytes unchanged), numbers integers or floating values with
// the decimals they were written with. Throws nothing but std::bad_alloc,
// when memory runs out (never a partial tree for it). When reading fails, the
// outermost array or object holds every element or entry completed before
// the failure; a failure before one began gives nil, and so does no reply at
// all (nullopt). Takes a string, an optional string or a string_view.
Value readJson(std::optional<std::string_view> cReply);

// Decodes a reply while it arrives, so that decoding ends soon after the
// last byte does.
//
// After each piece, advance reads on through every complete element or entry
// of the text so far; finish, given the whole text, gives exactly what
// readJson gives for it. The reader keeps offsets, never addresses, so the
// text may move between calls (a buffer that grows). A transfer that fails
// simply drops the reader: nothing read so far passes as a reply.
class JsonStreamReader {
 public:
  JsonStreamReader();
  ~JsonStreamReader();
  JsonStreamReader(const JsonStreamReader&) = delete;
  JsonStreamReader& operator=(const JsonStreamReader&) = delete;

  // cSoFar is the whole text so far and begins with the text of the last
  // call. Throws std::bad_alloc; the reader then reads nothing more, and
  // finish throws it again, so that a tree cut short by it never shows.
  void advance(std::string_view cSoFar) { advance(cSoFar, 0); }
  // The same for a caller that lets go of the text already read: cWindow is
  // the text so far from offset nBase on, and nBase is at most bytesRead().
  void advance(std::string_view cWindow, std::size_t nBase);
  // The same with the cut found by the caller, whose JsonCutFinder has seen
  // every byte of the text so far: nCut is what its cutIn gave, so that the
  // search for it can run on the thread that receives the bytes. A cut past
  // the window is not read to.
  void advanceTo(std::string_view cWindow, std::size_t nBase, std::size_t nCut);
  // readJson(cWhole), where cWhole begins with the text of every advance.
  // The reader starts over afterwards.
  Value finish(std::string_view cWhole) { return finish(cWhole, 0); }
  // The same for the rest of the text from offset nBase on (at most
  // bytesRead()).
  Value finish(std::string_view cWindow, std::size_t nBase);
  // How much of the text so far has been read.
  std::size_t bytesRead() const noexcept;
  // The document has ended, complete or failed: finish needs no more text.
  bool done() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace ws
