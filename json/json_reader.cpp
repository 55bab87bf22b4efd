#include "json/json_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "json/json_number.h"
#include "json/json_shapes.h"
#include "json/json_text_scan.h"
#include "values/int_run.h"
#include "values/text_encoding.h"
#include "values/value_map.h"
#include "values/value_slot.h"
#include "values/value_stack.h"

namespace ws {

namespace {

// One open array or object. Its elements (or values) sit on the reader's
// value stack from nValueStart on; an object's keys sit on the key stack from
// nKeyStart on, one more than its values while an entry's value is read.
struct Frame {
  std::uint32_t nValueStart;
  std::uint32_t nKeyStart;
  bool lMap;
  // An array's first elements may have gone to its packed numbers (the last
  // of aIntRuns while it is the innermost), in front of those on the value
  // stack.
  bool lIntRun = false;
  std::int32_t nIndex = -1;     // a large object's key index in aIndexes
  std::int64_t nRepeatOf = -1;  // entry that the pending key repeats
  // While an object follows a remembered key list, its keys stay off the key
  // stack: the first nGuessed keys of the list are its keys.
  ShapeGuesses::Guess guess;
  std::uint32_t nGuessed = 0;
  // The key list of the last object among its elements or values: the
  // records of a list follow it from their first key on.
  ShapeGuesses::Guess lastShape;
};

bool allPackAsInt32(const Value* pValues, std::size_t nCount) noexcept {
  return std::all_of(pValues, pValues + nCount,
                     [](const Value& uValue) { return uValue.packsAsInt32(); });
}

// Appends values that all pack into four bytes to an array's packed numbers.
void appendPacked(IntRun& run, const Value* pValues, std::size_t nCount) {
  run.reserveMore(nCount);
  for (std::size_t i = 0; i < nCount; ++i)
    run.appendUnchecked(static_cast<std::int32_t>(pValues[i].asInt64()));
}

class Reader {
 public:
  // Room the value and key stacks start with, so that small replies never
  // grow them.
  static constexpr std::size_t kInitialStack = 256;
  // Values (16 MiB) from which a container takes the value stack's block.
  // Below it, a copy costs less than the memory it briefly takes; and the
  // lists of ordinary replies, up to several hundred MB, stay below it: with
  // them taking the block, the 100 MB invoicing reply read 4-5% slower in a
  // loop, though the instructions were the same.
  static constexpr std::size_t kTakeStackValues = std::size_t{1} << 20;
  // Elements an array has on a full value stack before they may move to its
  // packed numbers; fewer are not worth a run of their own.
  static constexpr std::size_t kPackMin = 64;

  Reader() = default;
  explicit Reader(std::string_view cBytes) : p(cBytes.data()), pEnd(p + cBytes.size()) {}

  // Running out of memory is no reading failure: a partial tree would show
  // a reply that decoded as if it were whole, so std::bad_alloc goes on to
  // the caller (a query ends on the out-of-memory road). Everything read so
  // far is released on the way.
  Value read() {
    skipSpace();
    if (p == pEnd) return {};
    readValues(false);
    return std::move(document);
  }

  // Reading a text that arrives in pieces: the reader sees the text up to
  // pTo, which ends just past a comma between values (lMore) or is the end
  // of the whole text, and reads on from pFrom, the offset it gave last
  // (which lies just past a comma once it started). Returns false once the
  // document is done, complete or failed, and true when it waits for more.
  bool readPiece(const char* pFrom, const char* pTo, bool lStarted, bool lMore) {
    p = pFrom;
    pEnd = pTo;
    lMoreToCome = lMore;
    if (lStarted) return readValues(true);
    skipSpace();
    if (p == pEnd) return false;  // only when the text is whole: nil
    return readValues(false);
  }
  const char* position() const noexcept { return p; }
  Value takeResult() noexcept { return std::move(document); }

 private:
  bool readValues(bool lAfterSeparator);
  Value& newSlot();
  bool startsNumber() const noexcept { return p < pEnd && beginsJsonNumber(*p); }
  bool readNumberRun();
  bool readValueStart(Value& out, bool& lOpened);
  bool openContainer(bool lMap);
  bool readKey();
  bool readColon();
  bool followGuess(Frame& top);
  void keysToStack(Frame& top);
  void settleRepeat();
  Value& slotOfTop();
  void closeTop();
  void closeTakingStack(Frame& top);
  void packTopNumbers();
  void closeWithIntRun(Frame& top);
  Ref<KeyList> keysOfTop(Frame& top, std::size_t nCount);
  bool partialResult();
  bool readString(Value& out);
  bool readEscapedString(const char* pRunStart, Value& out);
  bool readLiteral(std::string_view cWord);
  // Indented replies have long runs of blanks: those go eight at a time.
  void skipSpace() noexcept {
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
    while (p < pEnd && isJsonSpace(*p)) {
      ++p;
      while (pEnd - p >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, p, 8);
        if (const std::uint64_t nOther = eight ^ kEightBlanks) {
          p += static_cast<unsigned>(__builtin_ctzll(nOther)) / 8;  // to the first non-blank
          break;
        }
        p += 8;
      }
    }
  }

  const char* p = nullptr;
  const char* pEnd = nullptr;
  bool lMoreToCome = false;  // pEnd is where the text so far was cut
  std::vector<Frame> aFrames;
  std::vector<EntryIndex> aIndexes;  // for open objects past the scan limit, innermost last
  std::vector<IntRun> aIntRuns;      // packed numbers of open arrays, innermost last
  ValueStack aValues{kInitialStack};
  ValueStack aKeys{kInitialStack};
  std::string cEscaped;  // decoded bytes of a string with escapes
  ShapeCache shapes;
  ShapeGuesses guesses;
  Value document;             // a top-level scalar, or the outermost container
  bool lPendingSlot = false;  // aValues.back() awaits the value being read
};

// Every element or entry value is read straight into its slot on the value
// stack; a container's slot waits below its elements until it closes. The
// result, complete or partial, is left in document; returns true only when
// the text so far ended just past a comma and more is to come. Reading on
// from there (lAfterSeparator) goes the way it would have gone on at once.
bool Reader::readValues(bool lAfterSeparator) {
  if (lAfterSeparator) {
    skipSpace();
    if (aFrames.back().lMap && !readKey()) return partialResult();
  }
  for (;;) {
    if (!aFrames.empty() && !aFrames.back().lMap && startsNumber()) {
      if (!readNumberRun()) return partialResult();
    } else {
      bool lOpened = false;
      if (!readValueStart(newSlot(), lOpened)) return partialResult();
      lPendingSlot = false;
      if (lOpened) continue;  // the first element or entry of a new container comes next
    }
    // A complete value: settle it in its container, then read the separator.
    for (;;) {
      if (aFrames.empty()) return false;
      settleRepeat();
      skipSpace();
      if (p == pEnd) return partialResult();
      const char c = *p++;
      const Frame& top = aFrames.back();
      if (c == ',') {
        skipSpace();
        if (p == pEnd && lMoreToCome) [[unlikely]]
          return true;
        if (top.lMap && !readKey()) return partialResult();
        break;
      }
      if (c != (top.lMap ? '}' : ']')) return partialResult();
      closeTop();
    }
  }
}

// Arrays of numbers (coordinates, amounts) read number after number in one
// loop; it stops before a comma that a number does not follow, and before
// whatever else ends the run.
bool Reader::readNumberRun() {
  for (;;) {
    if (aValues.full()) [[unlikely]]
      packTopNumbers();
    Value& slot = aValues.pushInRoom();
    lPendingSlot = true;
    const char* pAfter = readJsonNumber(p, pEnd, slot);
    if (!pAfter) return false;
    p = pAfter;
    lPendingSlot = false;
    skipSpace();
    if (p == pEnd || *p != ',') return true;
    const char* pComma = p++;
    skipSpace();
    if (!startsNumber()) {
      p = pComma;
      return true;
    }
  }
}

Value& Reader::newSlot() {
  if (aFrames.empty()) return document;
  lPendingSlot = true;
  return aValues.push();
}

// Reads a scalar into out, or opens a container (lOpened) and reads up to its
// first element or key; an empty container is read whole into out.
bool Reader::readValueStart(Value& out, bool& lOpened) {
  if (p == pEnd) return false;
  switch (*p) {
    case '{':
    case '[': {
      const bool lMap = *p == '{';
      if (!openContainer(lMap)) return false;
      skipSpace();
      if (p < pEnd && *p == (lMap ? '}' : ']')) {
        ++p;
        closeTop();  // into out, the slot below the new frame
        return true;
      }
      lOpened = true;
      return !lMap || readKey();
    }
    case '"':
      return readString(out);
    case 't':
      buildIn(out, [] { return Value::logical(true); });
      return readLiteral("true");
    case 'f':
      buildIn(out, [] { return Value::logical(false); });
      return readLiteral("false");
    case 'n':
      return readLiteral("null");  // the slot is nil already
    default:
      p = readJsonNumber(p, pEnd, out);
      return p != nullptr;
  }
}

bool Reader::openContainer(bool lMap) {
  if (aFrames.size() >= static_cast<std::size_t>(kJsonMaxDepth)) return false;
  ++p;
  Frame& opened = aFrames.emplace_back();
  opened.nValueStart = static_cast<std::uint32_t>(aValues.size());
  opened.nKeyStart = static_cast<std::uint32_t>(aKeys.size());
  opened.lMap = lMap;
  if (lMap && aFrames.size() > 1) opened.guess = aFrames[aFrames.size() - 2].lastShape;
  return true;
}

// Reads `"key" :` and leaves p at the value; notes when the key repeats one
// of the object's earlier keys.
bool Reader::readKey() {
  if (p == pEnd || *p != '"') return false;
  Frame& top = aFrames.back();
  if (top.guess.pKeys) {
    if (followGuess(top)) return readColon();
    keysToStack(top);  // the object goes on as any other
  }
  Value key;
  if (!readString(key) || !readColon()) return false;
  if (aKeys.size() == top.nKeyStart) {
    top.guess = guesses.guessFor(key, aFrames.size());
    if (top.guess.pKeys) {
      top.nGuessed = 1;
      top.nRepeatOf = -1;
      return true;
    }
  }
  const Value* pFirst = aKeys.data() + top.nKeyStart;
  const std::size_t nCount = aKeys.size() - top.nKeyStart;
  EntryIndex* pIndex = top.nIndex >= 0 ? &aIndexes[static_cast<std::size_t>(top.nIndex)] : nullptr;
  top.nRepeatOf =
      pIndex ? pIndex->find(pFirst, nCount, key) : EntryIndex::scan(pFirst, nCount, key);
  if (top.nRepeatOf < 0) {
    aKeys.push() = std::move(key);
    if (!pIndex && nCount + 1 > EntryIndex::kScanLimit) {
      top.nIndex = static_cast<std::int32_t>(aIndexes.size());
      pIndex = &aIndexes.emplace_back();
    }
    if (pIndex) pIndex->added(aKeys.data() + top.nKeyStart, nCount + 1);
  }
  return true;
}

bool Reader::readColon() {
  skipSpace();
  if (p == pEnd || *p != ':') return false;
  ++p;
  skipSpace();
  return true;
}

// Reads the key at p when it is the next key of the list the object follows.
bool Reader::followGuess(Frame& top) {
  const KeyList& keys = *top.guess.pKeys;
  if (top.nGuessed >= keys.size()) return false;
  const Value& expected = keys.at(top.nGuessed);
  if (top.guess.lPlain) {
    // The key's bytes stand in the JSON text as they are.
    const std::string_view cKey = expected.str();
    const std::size_t nLength = cKey.size();
    if (static_cast<std::size_t>(pEnd - p) < nLength + 2 || p[nLength + 1] != '"') return false;
    const bool lSame =
        pEnd - p >= 16 ? expected.shortStringAt(p) : std::memcmp(p + 1, cKey.data(), nLength) == 0;
    if (!lSame) return false;
    p += nLength + 2;
  } else {
    const char* pKey = p;
    Value key;
    if (!readString(key) || !key.sameString(expected)) {
      p = pKey;
      return false;
    }
  }
  ++top.nGuessed;
  return true;
}

// The keys an object matched against its list, onto the key stack, where
// any object keeps them.
void Reader::keysToStack(Frame& top) {
  for (std::uint32_t i = 0; i < top.nGuessed; ++i)
    aKeys.push() = top.guess.pKeys->at(i);
  top.guess = {};
  top.nGuessed = 0;
}

// A value that completed an entry whose key repeats an earlier one moves
// into that entry's place.
void Reader::settleRepeat() {
  Frame& top = aFrames.back();
  if (!top.lMap || top.nRepeatOf < 0) return;
  aValues[top.nValueStart + static_cast<std::size_t>(top.nRepeatOf)] = std::move(aValues.back());
  aValues.pop();
  top.nRepeatOf = -1;
}

Value& Reader::slotOfTop() {
  return aFrames.size() == 1 ? document : aValues[aFrames.back().nValueStart - 1];
}

// Builds the innermost container from its elements into its slot.
void Reader::closeTop() {
  Frame& top = aFrames.back();
  const std::size_t nCount = aValues.size() - top.nValueStart;
  Value& slot = slotOfTop();
  Value* pValues = aValues.data() + top.nValueStart;
  if (top.lIntRun) [[unlikely]] {
    closeWithIntRun(top);
  } else if (nCount == 0) {
    // An empty container takes no block until the program uses it, so that
    // a reply of empty containers holds a value per three bytes at most.
    buildIn(slot, [&] {
      return top.lMap ? Value::emptyMapWithoutBlock() : Value::emptyArrayWithoutBlock();
    });
    aKeys.truncate(top.nKeyStart);
    if (top.lMap && aFrames.size() > 1) aFrames[aFrames.size() - 2].lastShape = {};
  } else if (nCount >= kTakeStackValues && top.nValueStart <= nCount) [[unlikely]] {
    closeTakingStack(top);
  } else if (top.lMap) {
    Ref<KeyList> keys = keysOfTop(top, nCount);
    buildIn(slot, [&] { return ValueMap::adoptingValues(std::move(keys), pValues, nCount); });
    aKeys.truncate(top.nKeyStart);
  } else {
    buildIn(slot, [&] {
      ValueArray* aFresh = ValueArray::create(nCount);
      aFresh->adoptValues(pValues, nCount);
      return Value::adoptArray(aFresh);
    });
  }
  aValues.forget(top.nValueStart);
  if (top.nIndex >= 0) aIndexes.pop_back();
  aFrames.pop_back();
}

// A large container takes the value stack's block, where its values were
// read, rather than a copy of them: a copy would hold them twice at the end
// of the read (and, with the stack's spare room, three times). Only when no
// more values sit below it on the stack than it has: those move to a fresh
// block. Out of line, so that closing the many small containers stays as
// short as it was.
[[gnu::noinline]] void Reader::closeTakingStack(Frame& top) {
  Value made;
  if (top.lMap) {
    Ref<KeyList> keys = keysOfTop(top, aValues.size() - top.nValueStart);
    made = ValueMap::takingValues(std::move(keys), aValues.takeAbove(top.nValueStart));
    aKeys.truncate(top.nKeyStart);
  } else {
    made = Value::adoptArray(ValueArray::createTaking(aValues.takeAbove(top.nValueStart)));
  }
  // Found only now: the slot moved with the values below the container.
  slotOfTop() = std::move(made);
}

// When the value stack is full and the innermost array has nothing on it
// but whole numbers that fit four bytes, those move to the array's packed
// numbers instead of the stack growing: a long list of such numbers then
// takes four bytes an element while it is read, and after.
// Makes room on the stack either way.
[[gnu::noinline]] void Reader::packTopNumbers() {
  Frame& top = aFrames.back();
  const std::size_t nCount = aValues.size() - top.nValueStart;
  const Value* pValues = aValues.data() + top.nValueStart;
  if (nCount < kPackMin || !allPackAsInt32(pValues, nCount)) {
    aValues.makeRoom();
    return;
  }
  if (!top.lIntRun) {
    aIntRuns.emplace_back();
    top.lIntRun = true;
  }
  appendPacked(aIntRuns.back(), pValues, nCount);
  aValues.truncate(top.nValueStart);
}

// An array whose first elements went to its packed numbers stays packed
// when the rest are such numbers too; otherwise it is made of ordinary
// values, the packed ones first.
[[gnu::noinline]] void Reader::closeWithIntRun(Frame& top) {
  IntRun run = std::move(aIntRuns.back());
  aIntRuns.pop_back();
  top.lIntRun = false;
  const std::size_t nRest = aValues.size() - top.nValueStart;
  Value* pRest = aValues.data() + top.nValueStart;
  Value made;
  if (allPackAsInt32(pRest, nRest)) {
    appendPacked(run, pRest, nRest);
    made = Value::adoptArray(ValueArray::createPacked(std::move(run)));
    aValues.truncate(top.nValueStart);
  } else {
    ValueArray* aFresh = ValueArray::create(run.size() + nRest);
    made = Value::adoptArray(aFresh);  // released with what it holds should anything throw
    const std::int32_t* pInts = run.data();
    for (std::size_t i = 0; i < run.size(); ++i)
      aFresh->push_back(Value::integer(pInts[i]));
    aFresh->adoptValues(pRest, nRest);
    aValues.forget(top.nValueStart);
  }
  slotOfTop() = std::move(made);
}

// The key list of the innermost object, which it leaves to its container as
// the shape its next object may follow. Inline: every object closes here.
[[gnu::always_inline]] inline Ref<KeyList> Reader::keysOfTop(Frame& top, std::size_t nCount) {
  Ref<KeyList> keys;
  ShapeGuesses::Guess shape = top.guess;
  if (shape.pKeys && top.nGuessed == shape.pKeys->size()) {
    keys = shape.pKeys;
  } else {
    keysToStack(top);
    keys = shapes.keysFor(aKeys.data() + top.nKeyStart, nCount);
    shape = guesses.remember(keys, aFrames.size());
  }
  if (aFrames.size() > 1) aFrames[aFrames.size() - 2].lastShape = shape;
  return keys;
}

// After a failure: the outermost container with what it completed, without
// the unfinished inner containers (and their slots), without a value that
// failed and without a key whose value failed, into document. Gives false,
// as the reading loop does once the document is done.
bool Reader::partialResult() {
  if (aFrames.empty()) {
    document = Value();
    return false;
  }
  if (aFrames.size() > 1) {
    aValues.truncate(aFrames[1].nValueStart - 1);
    aKeys.truncate(aFrames[1].nKeyStart);
    aIndexes.resize(static_cast<std::size_t>(aFrames[0].nIndex + 1));
    aIntRuns.resize(aFrames[0].lIntRun ? 1 : 0);
    aFrames.resize(1);
  } else if (lPendingSlot) {
    aValues.pop();
  }
  lPendingSlot = false;
  Frame& outer = aFrames.front();
  outer.nRepeatOf = -1;
  keysToStack(outer);
  if (outer.lMap) aKeys.truncate(outer.nKeyStart + (aValues.size() - outer.nValueStart));
  closeTop();
  return false;
}

bool Reader::readString(Value& out) {
  const char* pStart = ++p;  // past the opening quotation mark
  while (pEnd - p >= 8) {
    const unsigned nPlain = plainRunIn8(p);
    p += nPlain;
    if (nPlain < 8) break;
  }
  while (p < pEnd && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
    ++p;
  if (p == pEnd) return false;
  if (*p == '"') {
    buildIn(out, [&] { return Value::string({pStart, static_cast<std::size_t>(p - pStart)}); });
    ++p;
    return true;
  }
  return readEscapedString(pStart, out);
}

bool Reader::readEscapedString(const char* pRunStart, Value& out) {
  cEscaped.assign(pRunStart, p);
  while (p < pEnd) {
    const char c = *p++;
    if (c == '"') {
      buildIn(out, [&] { return Value::string(cEscaped); });
      return true;
    }
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (c != '\\') {
      cEscaped.push_back(c);
      continue;
    }
    if (p == pEnd) return false;
    const char cLetter = *p++;
    if (cLetter == 'u') {
      const int unit = hexUnit(p, pEnd);
      if (unit < 0) return false;
      p += 4;
      char32_t nCode = static_cast<char32_t>(unit);
      if (nCode >= 0xD800 && nCode <= 0xDBFF && pEnd - p >= 6 && p[0] == '\\' && p[1] == 'u') {
        // A high surrogate joins the low one escaped right after it; any
        // other surrogate stands alone and becomes U+FFFD.
        const int low = hexUnit(p + 2, pEnd);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          nCode = 0x10000 + ((nCode - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
          p += 6;
        }
      }
      appendUtf8(cEscaped, nCode);
      continue;
    }
    static constexpr std::string_view kLetters = "\"\\/bfnrt";
    static constexpr std::string_view kBytes = "\"\\/\b\f\n\r\t";
    const std::size_t nAt = kLetters.find(cLetter);
    if (nAt == std::string_view::npos) return false;
    cEscaped.push_back(kBytes[nAt]);
  }
  return false;
}

bool Reader::readLiteral(std::string_view cWord) {
  if (static_cast<std::size_t>(pEnd - p) < cWord.size() ||
      std::memcmp(p, cWord.data(), cWord.size()) != 0)
    return false;
  p += cWord.size();
  return true;
}

}  // namespace

Value readJson(std::optional<std::string_view> cReply) {
  if (!cReply) return {};
  return Reader(*cReply).read();
}

struct JsonStreamReader::State {
  Reader reader;
  JsonCutFinder cuts;
  std::size_t nRead = 0;  // the reader waits just past a comma here
  bool lDone = false;     // the document ended, complete or failed
  bool lBroken = false;   // memory ran out while reading
};

JsonStreamReader::JsonStreamReader() : state(std::make_unique<State>()) {}
JsonStreamReader::~JsonStreamReader() = default;

void JsonStreamReader::advance(std::string_view cWindow, std::size_t nBase) {
  if (state->lDone || state->lBroken) return;
  advanceTo(cWindow, nBase, state->cuts.cutIn(cWindow, nBase));
}

void JsonStreamReader::advanceTo(std::string_view cWindow, std::size_t nBase, std::size_t nCut) {
  State& s = *state;
  if (s.lDone || s.lBroken) return;
  if (nCut <= s.nRead || nCut - nBase > cWindow.size()) return;
  s.lBroken = true;  // until the reader is back in a state it can go on from
  const char* pWindow = cWindow.data();
  s.lDone =
      !s.reader.readPiece(pWindow + (s.nRead - nBase), pWindow + (nCut - nBase), s.nRead > 0, true);
  // A document that ended needs no more text: the offset stays where the
  // last piece began.
  if (!s.lDone) s.nRead = nBase + static_cast<std::size_t>(s.reader.position() - pWindow);
  s.lBroken = false;
}

Value JsonStreamReader::finish(std::string_view cWindow, std::size_t nBase) {
  std::unique_ptr<State> finished = std::exchange(state, std::make_unique<State>());
  State& s = *finished;
  if (s.lBroken) throw std::bad_alloc();
  if (!s.lDone) {
    const char* pWindow = cWindow.data();
    s.reader.readPiece(pWindow + (s.nRead - nBase), pWindow + cWindow.size(), s.nRead > 0, false);
  }
  return s.reader.takeResult();
}

std::size_t JsonStreamReader::bytesRead() const noexcept {
  return state->nRead;
}

bool JsonStreamReader::done() const noexcept {
  return state->lDone;
}

}  // namespace ws
