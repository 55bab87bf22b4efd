/*
 * Implements a sixteen-byte tagged value that either holds its data in place or owns one reference
 * to shared heap data. The tag is the first byte of both union layouts and decides how the rest is
 * read, so readers test it before touching a payload. Copies duplicate the bytes and then count
 * the new reference; moves take the bytes and turn the source nil, leaving the count alone.
 * Equality works through the public readers and recurses into arrays and maps.
 */
#include "core/value.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>

#include "core/value_map.h"

namespace ws {

// Immutable heap bytes shared by the strings and symbols that copy them.
struct Value::StringRep {
  std::atomic<std::uint32_t> nRefs;
  std::size_t nSize;
  // The bytes sit right behind this header in the same allocation, with no terminating zero, so
  // nSize is their only length.
  char* data() noexcept { return reinterpret_cast<char*>(this + 1); }

  static StringRep* make(std::string_view cBytes) {
    void* memory = ::operator new(sizeof(StringRep) + cBytes.size());
    auto* rep = new (memory) StringRep{{1}, cBytes.size()};
    if (!cBytes.empty()) std::memcpy(rep->data(), cBytes.data(), cBytes.size());
    return rep;
  }
  void retain() noexcept { nRefs.fetch_add(1, std::memory_order_relaxed); }
  void release() noexcept {
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder.
    // Acquire-release order makes other threads' earlier use of the bytes happen before they are
    // freed.
    if (nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      this->~StringRep();
      ::operator delete(this);
    }
  }
};

// Overwrites without releasing, so it suits fresh storage or a value whose bytes have moved
// elsewhere; on a live owner it would leak the reference.
void Value::clearToNil() noexcept {
  std::memset(static_cast<void*>(this), 0, sizeof(Value));
  big.tag = Tag::Nil;
}

// Expects the payload pointer to be in place already. Tags in the default branch, short strings
// among them, have nothing to count.
void Value::retainPayload() const noexcept {
  switch (tag()) {
    case Tag::HeapString:
    case Tag::Symbol:
      big.pString->retain();
      break;
    case Tag::Array:
    case Tag::Map:
    case Tag::Object:
    case Tag::Block:
      big.pShared->addRef();
      break;
    default:
      break;
  }
}

// Leaves tag and pointer as they are, so the caller must overwrite the value or end its life next;
// a second call would drop a reference it no longer owns.
void Value::releasePayload() noexcept {
  switch (tag()) {
    case Tag::HeapString:
    case Tag::Symbol:
      big.pString->release();
      break;
    case Tag::Array:
    case Tag::Map:
    case Tag::Object:
    case Tag::Block:
      big.pShared->release();
      break;
    default:
      break;
  }
}

Value::Value(const Value& other) noexcept {
  std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
  retainPayload();
}

Value::Value(Value&& other) noexcept {
  std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
  other.clearToNil();
}

Value& Value::operator=(const Value& other) noexcept {
  if (this != &other) {
    other.retainPayload();
    releasePayload();
    std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  // Without this test, moving a value onto itself would release its payload and leave nil.
  if (this != &other) {
    releasePayload();
    std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
    other.clearToNil();
  }
  return *this;
}

Value Value::logical(bool lValue) {
  Value v;
  v.big.tag = Tag::Logical;
  v.big.nInt = lValue ? 1 : 0;
  return v;
}

Value Value::integer(std::int64_t nValue) {
  Value v;
  const bool fits32 = nValue >= std::numeric_limits<std::int32_t>::min() &&
                      nValue <= std::numeric_limits<std::int32_t>::max();
  v.big.tag = fits32 ? Tag::Int32 : Tag::Int64;
  v.big.nInt = nValue;
  // The kind follows the 32-bit range, the width follows nine digits: 1'000'000'000 is Int32 with
  // width 20, while 999'999'999 has width 10.
  const bool fits10 = nValue >= -999'999'999 && nValue <= 999'999'999;
  v.big.nWidth = (fits32 && fits10) ? 10 : 20;
  return v;
}

Value Value::floating(double nValue, int nDecimals) {
  Value v;
  v.big.tag = Tag::Double;
  v.big.nDouble = nValue;
  // The bounds are the longest whole numbers of ten characters, a minus sign taking one of them.
  // NaN compares false both times and so gets width 10.
  const bool fits10 = !(nValue > 9'999'999'999.0) && !(nValue < -999'999'999.0);
  v.big.nWidth = fits10 ? 10 : 20;
  // Clamps to the 16-bit field: -3 becomes 0 and 70'000 becomes 65'535.
  if (nDecimals < 0) nDecimals = 0;
  if (nDecimals > std::numeric_limits<std::uint16_t>::max())
    nDecimals = std::numeric_limits<std::uint16_t>::max();
  v.big.nDecimals = static_cast<std::uint16_t>(nDecimals);
  return v;
}

Value Value::date(std::int32_t nJulian) {
  Value v;
  v.big.tag = Tag::Date;
  v.big.nInt = nJulian;
  return v;
}

Value Value::timestamp(std::int32_t nJulian, std::int32_t nMillisOfDay) {
  Value v;
  v.big.tag = Tag::Timestamp;
  v.big.nInt = nJulian;
  v.big.nAux = nMillisOfDay;
  return v;
}

Value Value::heapString(Tag tag, std::string_view cBytes) {
  Value v;
  v.big.tag = tag;
  // The new rep already counts 1 for this value, so no retain follows.
  v.big.pString = StringRep::make(cBytes);
  return v;
}

Value Value::string(std::string_view cBytes) {
  if (cBytes.size() > kShortMax) return heapString(Tag::HeapString, cBytes);
  Value v;
  // The tag carries the length: "abc" gives 0x20 + 3 = 0x23, and the longest, 15 bytes, gives
  // 0x2F.
  v.small.tag = static_cast<Tag>(static_cast<std::uint8_t>(Tag::ShortString) + cBytes.size());
  if (!cBytes.empty()) std::memcpy(v.small.aChars, cBytes.data(), cBytes.size());
  return v;
}

Value Value::symbol(std::string_view cName) {
  return heapString(Tag::Symbol, cName);
}

// A null pointer gives nil, not a tagged null, so the typed accessors can count on an instance.
// The addRef is for this value's own reference, apart from the one the caller's Ref holds.
Value Value::sharedOf(Tag tag, const RefCounted* pShared) {
  Value v;
  if (!pShared) return v;
  v.big.tag = tag;
  v.big.pShared = pShared;
  pShared->addRef();
  return v;
}

Value Value::array(std::vector<Value> aItems) {
  return array(makeRef<ValueArray>(std::move(aItems)));
}
Value Value::array(Ref<ValueArray> aArray) {
  return sharedOf(Tag::Array, aArray.get());
}
Value Value::map() {
  return map(makeRef<ValueMap>());
}
Value Value::map(Ref<ValueMap> hMap) {
  return sharedOf(Tag::Map, hMap.get());
}
Value Value::object(Ref<Object> oObject) {
  return sharedOf(Tag::Object, oObject.get());
}
Value Value::block(Ref<CodeBlock> bBlock) {
  return sharedOf(Tag::Block, bBlock.get());
}

Value Value::pointer(const void* pAddress) {
  Value v;
  v.big.tag = Tag::Pointer;
  v.big.pRaw = pAddress;
  return v;
}

Value::Type Value::type() const noexcept {
  // Tested first because the tags 0x20 to 0x2F have no case below and would end as Nil.
  if (isShortString()) return Type::String;
  switch (tag()) {
    case Tag::Nil:
      return Type::Nil;
    case Tag::Logical:
      return Type::Logical;
    case Tag::Int32:
    case Tag::Int64:
    case Tag::Double:
      return Type::Number;
    case Tag::Date:
      return Type::Date;
    case Tag::Timestamp:
      return Type::Timestamp;
    case Tag::HeapString:
      return Type::String;
    case Tag::Array:
      return Type::Array;
    case Tag::Map:
      return Type::Map;
    case Tag::Object:
      return Type::Object;
    case Tag::Block:
      return Type::Block;
    case Tag::Pointer:
      return Type::Pointer;
    case Tag::Symbol:
      return Type::Symbol;
    default:
      return Type::Nil;
  }
}

char Value::typeLetter() const noexcept {
  // Indexed by Type, so the letters must keep the order of that enum: Map is 7 and gives H.
  static constexpr char kLetters[] = "ULNDTCAHOBPS";
  return kLetters[static_cast<int>(type())];
}

bool Value::asLogical() const noexcept {
  return tag() == Tag::Logical && big.nInt != 0;
}

Value::NumberKind Value::numberKind() const noexcept {
  switch (tag()) {
    case Tag::Int64:
      return NumberKind::Int64;
    case Tag::Double:
      return NumberKind::Double;
    default:
      return NumberKind::Int32;
  }
}

std::int64_t Value::asInt64() const noexcept {
  switch (tag()) {
    case Tag::Int32:
    case Tag::Int64:
      return big.nInt;
    case Tag::Double: {
      const double d = big.nDouble;
      // NaN differs from itself and yields 0. The bounds below are plus and minus 2 to the power
      // 63; beyond them the cast would be undefined, so the result stops at the nearest limit.
      if (!(d == d)) return 0;
      if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
      if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(d);
    }
    default:
      return 0;
  }
}

double Value::asDouble() const noexcept {
  switch (tag()) {
    case Tag::Int32:
    case Tag::Int64:
      return static_cast<double>(big.nInt);
    case Tag::Double:
      return big.nDouble;
    default:
      return 0.0;
  }
}

int Value::width() const noexcept {
  return isNumber() ? big.nWidth : 0;
}
int Value::decimals() const noexcept {
  return tag() == Tag::Double ? big.nDecimals : 0;
}

std::int32_t Value::julian() const noexcept {
  return (tag() == Tag::Date || tag() == Tag::Timestamp) ? static_cast<std::int32_t>(big.nInt) : 0;
}
std::int32_t Value::millisOfDay() const noexcept {
  return tag() == Tag::Timestamp ? big.nAux : 0;
}

// The view only borrows. For a short string it points into this very value and is good until that
// is changed or destroyed; otherwise it lasts while some value holds the rep.
std::string_view Value::str() const noexcept {
  if (isShortString()) {
    const std::size_t n =
        static_cast<std::uint8_t>(small.tag) - static_cast<std::uint8_t>(Tag::ShortString);
    return {small.aChars, n};
  }
  if (tag() == Tag::HeapString || tag() == Tag::Symbol)
    return {big.pString->data(), big.pString->nSize};
  return {};
}

// Neither this nor mapRef, objectRef and blockRef checks the tag. Even a const Value gives write
// access, and a change shows in every value sharing the instance.
ValueArray& Value::arrayRef() const {
  return *static_cast<ValueArray*>(const_cast<RefCounted*>(big.pShared));
}
std::vector<Value>& Value::items() const {
  return arrayRef().aItems;
}
ValueMap& Value::mapRef() const {
  return *static_cast<ValueMap*>(const_cast<RefCounted*>(big.pShared));
}
Object& Value::objectRef() const {
  return *static_cast<Object*>(const_cast<RefCounted*>(big.pShared));
}
CodeBlock& Value::blockRef() const {
  return *static_cast<CodeBlock*>(const_cast<RefCounted*>(big.pShared));
}
const void* Value::pointerValue() const noexcept {
  return tag() == Tag::Pointer ? big.pRaw : nullptr;
}
const void* Value::identity() const noexcept {
  switch (tag()) {
    case Tag::Array:
    case Tag::Map:
    case Tag::Object:
    case Tag::Block:
      return big.pShared;
    default:
      return nullptr;
  }
}

namespace {

bool itemsEqual(const std::vector<Value>& a, const std::vector<Value>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// Pairs entries by position, so order counts: a:1, b:2 differs from b:2, a:1.
bool mapsEqual(const ValueMap& a, const ValueMap& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a.keyAt(i) != b.keyAt(i) || !(a.valueAt(i) == b.valueAt(i))) return false;
  return true;
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  // Settles a shared instance without walking its contents. It is also the one way for objects and
  // code blocks to be equal, since they reach the default below.
  if (a.identity() && a.identity() == b.identity()) return true;
  switch (a.type()) {
    case Value::Type::Nil:
      return true;
    case Value::Type::Logical:
      return a.asLogical() == b.asLogical();
    case Value::Type::Number:
      // Integers are compared as integers because doubles would merge large neighbours such as
      // 9007199254740992 and 9007199254740993. A mixed pair, say 5 and 5.0, compares as doubles;
      // width and decimals play no part.
      if (a.isInteger() && b.isInteger()) return a.asInt64() == b.asInt64();
      return a.asDouble() == b.asDouble();
    case Value::Type::Date:
      return a.julian() == b.julian();
    case Value::Type::Timestamp:
      return a.julian() == b.julian() && a.millisOfDay() == b.millisOfDay();
    case Value::Type::String:
    case Value::Type::Symbol:
      return a.str() == b.str();
    case Value::Type::Array:
      return itemsEqual(a.items(), b.items());
    case Value::Type::Map:
      return mapsEqual(a.mapRef(), b.mapRef());
    case Value::Type::Pointer:
      return a.pointerValue() == b.pointerValue();
    default:
      return false;
  }
}

Value makeBlock(CodeBlock::Function function, std::string definedIn) {
  return Value::block(makeRef<CodeBlock>(std::move(function), std::move(definedIn)));
}

}  // namespace ws
