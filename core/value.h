#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref_counted.h"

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
  Value(const Value& other) noexcept;
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other) noexcept;
  Value& operator=(Value&& other) noexcept;
  ~Value() { releasePayload(); }

  static Value logical(bool lValue);
  // A whole number: 32-bit kind when it fits, 64-bit otherwise.
  static Value integer(std::int64_t nValue);
  // A floating number carrying nDecimals decimals (arithmetic results carry 2).
  static Value floating(double nValue, int nDecimals = 2);
  // Days since the start of the Julian period; 0 is the empty date.
  static Value date(std::int32_t nJulian);
  static Value timestamp(std::int32_t nJulian, std::int32_t nMillisOfDay);
  static Value string(std::string_view cBytes);
  static Value array(std::vector<Value> aItems = {});
  static Value array(Ref<ValueArray> aArray);
  static Value map();
  static Value map(Ref<ValueMap> hMap);
  static Value object(Ref<Object> oObject);
  static Value block(Ref<CodeBlock> bBlock);
  static Value pointer(const void* pAddress);
  static Value symbol(std::string_view cName);

  Type type() const noexcept;
  // The one-letter type of the program: U L N D T C A H O B P S.
  char typeLetter() const noexcept;
  bool isNil() const noexcept { return tag() == Tag::Nil; }
  bool isLogical() const noexcept { return tag() == Tag::Logical; }
  bool isNumber() const noexcept { return type() == Type::Number; }
  bool isString() const noexcept { return type() == Type::String; }
  bool isArray() const noexcept { return tag() == Tag::Array; }
  bool isMap() const noexcept { return tag() == Tag::Map; }
  bool isObject() const noexcept { return tag() == Tag::Object; }
  bool isBlock() const noexcept { return tag() == Tag::Block; }

  bool asLogical() const noexcept;
  NumberKind numberKind() const noexcept;
  bool isInteger() const noexcept { return isNumber() && numberKind() != NumberKind::Double; }
  // The number as an integer (a floating number is truncated toward zero).
  std::int64_t asInt64() const noexcept;
  double asDouble() const noexcept;
  // Display width: 10, or 20 when the value does not fit in 10 positions.
  int width() const noexcept;
  int decimals() const noexcept;
  std::int32_t julian() const noexcept;
  std::int32_t millisOfDay() const noexcept;
  // The bytes of a string, or the name of a symbol; empty for other types.
  std::string_view str() const noexcept;
  std::vector<Value>& items() const;  // precondition: isArray()
  ValueArray& arrayRef() const;       // precondition: isArray()
  ValueMap& mapRef() const;           // precondition: isMap()
  Object& objectRef() const;          // precondition: isObject()
  CodeBlock& blockRef() const;        // precondition: isBlock()
  const void* pointerValue() const noexcept;
  // Identity of a shared instance (array, map, object, block); null otherwise.
  const void* identity() const noexcept;

  // Deep equality: same type and same contents; numbers compare by value.
  friend bool operator==(const Value& a, const Value& b);

 private:
  enum class Tag : std::uint8_t {
    Nil,
    Logical,
    Int32,
    Int64,
    Double,
    Date,
    Timestamp,
    HeapString,
    Array,
    Map,
    Object,
    Block,
    Pointer,
    Symbol,
    // Strings of up to kShortMax bytes live inside the value; the tag holds
    // the length.
    ShortString = 0x20,
  };
  static constexpr std::size_t kShortMax = 15;

  struct StringRep;
  struct Big {
    Tag tag;
    std::uint8_t nWidth;
    std::uint16_t nDecimals;
    std::int32_t nAux;  // millisecond of day for timestamps
    union {
      std::int64_t nInt;
      double nDouble;
      const RefCounted* pShared;
      StringRep* pString;
      const void* pRaw;
    };
  };
  struct Small {
    Tag tag;
    char aChars[kShortMax];
  };
  union {
    Big big;
    Small small;
  };

  Tag tag() const noexcept { return big.tag; }
  bool isShortString() const noexcept {
    return static_cast<std::uint8_t>(big.tag) >= static_cast<std::uint8_t>(Tag::ShortString);
  }
  void clearToNil() noexcept;
  void retainPayload() const noexcept;
  void releasePayload() noexcept;
  static Value sharedOf(Tag tag, const RefCounted* pShared);
  static Value heapString(Tag tag, std::string_view cBytes);
};

static_assert(sizeof(Value) == 16, "Value must stay sixteen bytes");

// The shared array behind an "A" value.
class ValueArray : public RefCounted {
 public:
  ValueArray() = default;
  explicit ValueArray(std::vector<Value> items) : aItems(std::move(items)) {}
  std::vector<Value> aItems;
};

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

}  // namespace ws
