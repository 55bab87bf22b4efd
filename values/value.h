#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "values/ref_counted.h"

namespace ws {

class ValueMap;
class ValueArray;
class Object;
class CodeBlock;

// A dynamically typed value of the program: nil, logical, number, date,
// timestamp, byte string, array, map, object, code block, pointer or symbol.
// Sixteen bytes, cheap to copy; arrays, maps, objects and code blocks are
// shared by reference, strings are immutable and shared.
class Value {
 public:
  enum class Type : std::uint8_t {
    Nil,
    Logical,
    Number,
    Date,
    Timestamp,
    String,
    Array,
    Map,
    Object,
    Block,
    Pointer,
    Symbol,
  };
  enum class NumberKind : std::uint8_t { Int32, Int64, Double };

  Value() noexcept { clearToNil(); }
  Value(const Value& other) noexcept {
    // First: an empty array or map without its block gets one here, which
    // both values then share.
    if (other.holdsShared()) other.retainPayload();
    std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
  }
  Value(Value&& other) noexcept {
    std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
    other.clearToNil();
  }
  Value& operator=(const Value& other) noexcept;
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      Value old;  // released last: it may own other
      std::memcpy(static_cast<void*>(&old), this, sizeof(Value));
      std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
      other.clearToNil();
    }
    return *this;
  }
  ~Value() {
    if (holdsShared()) releasePayload();
  }

  static Value logical(bool lValue) {
    Value v;
    v.big.tag = Tag::Logical;
    v.big.nInt = lValue ? 1 : 0;
    return v;
  }
  // A whole number: 32-bit kind when it fits, 64-bit otherwise.
  static Value integer(std::int64_t nValue) {
    Value v;
    const bool fits32 = nValue >= INT32_MIN && nValue <= INT32_MAX;
    const bool fits10 = nValue >= -999'999'999 && nValue <= 999'999'999;
    v.big.tag = fits32 ? Tag::Int32 : Tag::Int64;
    v.big.nWidth = (fits32 && fits10) ? 10 : 20;
    v.big.nInt = nValue;
    return v;
  }
  // A floating number carrying nDecimals decimals (arithmetic results carry 2).
  static Value floating(double nValue, int nDecimals = 2) {
    Value v;
    const bool fits10 = !(nValue > 9'999'999'999.0) && !(nValue < -999'999'999.0);
    v.big.tag = Tag::Double;
    v.big.nWidth = fits10 ? 10 : 20;
    v.big.nDecimals = static_cast<std::uint16_t>(nDecimals < 0            ? 0
                                                 : nDecimals > UINT16_MAX ? UINT16_MAX
                                                                          : nDecimals);
    v.big.nDouble = nValue;
    return v;
  }
  // Days since the start of the Julian period; 0 is the empty date.
  static Value date(std::int32_t nJulian);
  static Value timestamp(std::int32_t nJulian, std::int32_t nMillisOfDay);
  static Value string(std::string_view cBytes) {
    if (cBytes.size() > kShortMax) return heapString(Tag::HeapString, cBytes);
    Value v;
    v.small.tag = static_cast<Tag>(static_cast<std::uint8_t>(Tag::ShortString) + cBytes.size());
    if (!cBytes.empty()) std::memcpy(v.small.aChars, cBytes.data(), cBytes.size());
    return v;
  }
  static Value array(std::vector<Value> aItems = {});
  static Value array(Ref<ValueArray> aArray);
  // Takes over an array just made by ValueArray::create (count still zero).
  static Value adoptArray(ValueArray* aFresh);
  static Value map();
  static Value map(Ref<ValueMap> hMap);
  // An empty array or map that takes no block until it is first used: a
  // reply of nothing but empty containers then holds a value per container.
  // Any access to the container, or a copy of the value (which must share
  // it), makes the block; so the program sees an ordinary empty container.
  static Value emptyArrayWithoutBlock() noexcept;
  static Value emptyMapWithoutBlock() noexcept;
  // Takes over a map just made with new (reference count still zero); saves
  // the reader the count traffic of a Ref.
  static Value adoptMap(ValueMap* hFresh);
  static Value object(Ref<Object> oObject);
  static Value block(Ref<CodeBlock> bBlock);
  static Value pointer(const void* pAddress);
  static Value symbol(std::string_view cName);

  Type type() const noexcept {
    if (isShortString()) return Type::String;
    const auto nTag = static_cast<std::uint8_t>(tag());
    return nTag < sizeof kTypeOfTag ? kTypeOfTag[nTag] : Type::Nil;
  }
  // The one-letter type of the program: U L N D T C A H O B P S.
  char typeLetter() const noexcept;
  bool isNil() const noexcept { return tag() == Tag::Nil; }
  bool isLogical() const noexcept { return tag() == Tag::Logical; }
  bool isNumber() const noexcept { return type() == Type::Number; }
  bool isString() const noexcept { return type() == Type::String; }
  bool isArray() const noexcept { return tag() == Tag::Array || tag() == Tag::ArrayWithoutBlock; }
  bool isMap() const noexcept { return tag() == Tag::Map || tag() == Tag::MapWithoutBlock; }
  // An empty array or map whose block is not made yet (see
  // emptyArrayWithoutBlock): walks that only read skip it as it is.
  bool hasNoBlockYet() const noexcept {
    return tag() == Tag::ArrayWithoutBlock || tag() == Tag::MapWithoutBlock;
  }
  // The elements of an array or the entries of a map, 0 for any other
  // value; unlike items().size(), it makes no block for an empty one.
  std::size_t itemCount() const noexcept;
  // An array whose block exists (releasing it may free memory).
  bool holdsArrayBlock() const noexcept { return tag() == Tag::Array; }
  bool isObject() const noexcept { return tag() == Tag::Object; }
  bool isBlock() const noexcept { return tag() == Tag::Block; }

  bool asLogical() const noexcept;
  NumberKind numberKind() const noexcept;
  bool isInteger() const noexcept { return isNumber() && numberKind() != NumberKind::Double; }
  // True when the value is a whole number that an array may keep in four
  // bytes and give back, byte for byte, as integer() of it.
  bool packsAsInt32() const noexcept {
    if (tag() != Tag::Int32) return false;
    const Value canonical = integer(big.nInt);
    return std::memcmp(static_cast<const void*>(this), &canonical, sizeof(Value)) == 0;
  }
  // The number as an integer (a floating number is truncated toward zero).
  std::int64_t asInt64() const noexcept;
  double asDouble() const noexcept;
  // Display width: 10, or 20 when the value does not fit in 10 positions.
  int width() const noexcept;
  int decimals() const noexcept;
  std::int32_t julian() const noexcept;
  std::int32_t millisOfDay() const noexcept;
  // The bytes of a string, or the name of a symbol; empty for other types.
  std::string_view str() const noexcept {
    if (isShortString())
      return {small.aChars, static_cast<std::size_t>(static_cast<std::uint8_t>(small.tag) -
                                                     static_cast<std::uint8_t>(Tag::ShortString))};
    if (tag() == Tag::HeapString || tag() == Tag::Symbol)
      return {big.pString->data(), big.pString->nSize};
    return {};
  }
  // Same bytes as another string; two short strings compare as two words.
  bool sameString(const Value& other) const noexcept {
    if (isShortString() && other.isShortString())
      return std::memcmp(this, &other, sizeof(Value)) == 0;
    return str() == other.str();
  }
  // True when the string's bytes follow the first of the 16 bytes at
  // pWindow; compares a string of up to 15 bytes in two words, and falls
  // back to a byte comparison for longer ones.
  bool shortStringAt(const char* pWindow) const noexcept {
    if (!isShortString()) return std::memcmp(pWindow + 1, str().data(), str().size()) == 0;
    const unsigned nLength =
        static_cast<std::uint8_t>(small.tag) - static_cast<std::uint8_t>(Tag::ShortString);
    std::uint64_t aOwn[2];
    std::uint64_t aText[2];
    std::memcpy(aOwn, this, sizeof aOwn);
    std::memcpy(aText, pWindow, sizeof aText);
    // Bytes 1 to nLength of the sixteen take part.
    const std::uint64_t nMask0 =
        (nLength >= 7 ? ~0ull : (1ull << (8 * (nLength + 1))) - 1) & ~0xFFull;
    const std::uint64_t nMask1 = nLength >= 15  ? ~0ull
                                 : nLength <= 7 ? 0
                                                : (1ull << (8 * (nLength - 7))) - 1;
    return (((aOwn[0] ^ aText[0]) & nMask0) | ((aOwn[1] ^ aText[1]) & nMask1)) == 0;
  }
  // A hash of a string's bytes, equal for equal strings.
  std::uint64_t stringHash() const noexcept;
  ValueArray& items() const;     // precondition: isArray()
  ValueArray& arrayRef() const;  // precondition: isArray()
  ValueMap& mapRef() const;      // precondition: isMap()
  Object& objectRef() const;     // precondition: isObject()
  CodeBlock& blockRef() const;   // precondition: isBlock()
  const void* pointerValue() const noexcept;
  // True when the value shares nothing (no heap string, container, object
  // or block), so that dropping it frees nothing.
  bool isPlain() const noexcept { return !holdsShared(); }
  // Asks the processor to bring a shared instance's memory into the cache.
  void prefetchPayload() const noexcept {
    if (holdsShared()) __builtin_prefetch(big.pShared);
  }
  // Identity of a shared instance (array, map, object, block); null otherwise.
  // An empty container gets its block here, so that the identity stays.
  const void* identity() const noexcept;

  // Deep equality: same type and same contents; numbers compare by value.
  friend bool operator==(const Value& a, const Value& b);
  friend class TextBuffer;

 private:
  enum class Tag : std::uint8_t {
    Nil,
    Logical,
    Int32,
    Int64,
    Double,
    Date,
    Timestamp,
    Pointer,
    // From here to Block the payload is a counted reference.
    HeapString,
    Symbol,
    Array,
    Map,
    Object,
    Block,
    // Empty containers that have no block yet; counted as shared, so that
    // copying one goes where the block is made.
    ArrayWithoutBlock,
    MapWithoutBlock,
    // Strings of up to kShortMax bytes live inside the value; the tag holds
    // the length.
    ShortString = 0x20,
  };
  static constexpr std::size_t kShortMax = 15;

  // Immutable heap bytes shared by the strings and symbols that copy them.
  struct StringRep {
    std::atomic<std::uint32_t> nRefs;
    std::size_t nSize;
    char* data() noexcept { return reinterpret_cast<char*>(this + 1); }
  };
  static StringRep* makeStringRep(std::string_view cBytes);
  static void retainStringRep(StringRep* rep) noexcept;
  static void releaseStringRep(StringRep* rep) noexcept;
  struct Big {
    Tag tag;
    std::uint8_t nWidth;
    std::uint16_t nDecimals;
    std::int32_t nAux;  // millisecond of day for timestamps
    union {
      std::int64_t nInt;
      double nDouble;
      const SharedCount* pShared;  // arrays and maps derive from it directly
      StringRep* pString;
      const void* pRaw;
    };
  };
  struct Small {
    Tag tag;
    char aChars[kShortMax];
  };
  // Mutable: an empty container's block is made on first use, through
  // const values as well (see emptyArrayWithoutBlock).
  union {
    mutable Big big;
    mutable Small small;
  };

  static constexpr Type kTypeOfTag[] = {
      Type::Nil,       Type::Logical, Type::Number, Type::Number, Type::Number, Type::Date,
      Type::Timestamp, Type::Pointer, Type::String, Type::Symbol, Type::Array,  Type::Map,
      Type::Object,    Type::Block,   Type::Array,  Type::Map,
  };

  Tag tag() const noexcept { return big.tag; }
  bool holdsShared() const noexcept {
    // One unsigned comparison: the tags below HeapString wrap around past
    // the range (as int, the difference would be negative and pass).
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(big.tag) -
                                     static_cast<std::uint8_t>(Tag::HeapString)) <=
           static_cast<std::uint8_t>(Tag::MapWithoutBlock) -
               static_cast<std::uint8_t>(Tag::HeapString);
  }
  bool isShortString() const noexcept {
    return static_cast<std::uint8_t>(big.tag) >= static_cast<std::uint8_t>(Tag::ShortString);
  }
  void clearToNil() noexcept { std::memset(static_cast<void*>(this), 0, sizeof(Value)); }
  void retainPayload() const noexcept;
  // Gives an empty container without a block its block.
  void makeBlock() const;
  void releasePayload() noexcept;
  static Value sharedOf(Tag tag, const SharedCount* pShared);
  // A value holding the first reference to an instance made just now.
  static Value adoptShared(Tag tag, const SharedCount* pFresh);
  static Value heapString(Tag tag, std::string_view cBytes);
};

static_assert(sizeof(Value) == 16, "Value must stay sixteen bytes");

// Base of the program's objects ("O" values): a class name, an optional text
// form (the ASTEXT operation) and data members readable by name.
class Object : public RefCounted {
 public:
  virtual std::string className() const = 0;
  virtual std::optional<std::string> asText() const { return std::nullopt; }
  // The data member of that name (case-insensitive), or nothing.
  virtual std::optional<Value> dataMember(std::string_view cName) const {
    (void)cName;
    return std::nullopt;
  }
};

// A callable with captured variables ("B" values). cDefinedIn names the
// procedure that made it, for call lists.
class CodeBlock : public RefCounted {
 public:
  using Function = std::function<Value(std::span<const Value>)>;
  explicit CodeBlock(Function function, std::string definedIn = {})
      : fnBody(std::move(function)), cDefinedIn(std::move(definedIn)) {}
  Value eval(std::span<const Value> aArgs = {}) const { return fnBody(aArgs); }

  Function fnBody;
  std::string cDefinedIn;
};

Value makeBlock(CodeBlock::Function function, std::string definedIn = {});

// Hot accessors, inline for tree walks.
inline double Value::asDouble() const noexcept {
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

}  // namespace ws

#include "values/value_array.h"  // completes items() and arrayRef()
