/*
 * Carries out the parts of Value that are not inline: counting references to shared payloads,
 * building values, reading them back, hashing and deep comparison. The tag selects the work in
 * each case, and a payload is touched only as its tag allows. Fresh arrays and maps come with a
 * count of zero and pass through adoptShared or makeBlock, which take the first reference, while
 * instances that already have holders go through sharedOf, which adds one. Empty containers may
 * exist as a tag alone until makeBlock gives them an instance.
 */
#include "values/value.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>

#include "values/small_blocks.h"
#include "values/value_map.h"

namespace ws {

// Header and bytes share one block, the bytes starting right behind the header. The count begins
// at 1 and belongs to the caller, so a new rep must not be retained again for its first value. No
// terminating zero is added; nSize is the only mark of the end.
Value::StringRep* Value::makeStringRep(std::string_view cBytes) {
  void* memory = allocateBlock(sizeof(Value::StringRep) + cBytes.size());
  auto* rep = new (memory) Value::StringRep{{1}, cBytes.size()};
  if (!cBytes.empty()) std::memcpy(rep->data(), cBytes.data(), cBytes.size());
  return rep;
}

void Value::retainStringRep(StringRep* rep) noexcept {
  // Relaxed order is enough here: the caller already holds a reference, so the rep cannot vanish,
  // and nothing else is published by the increment.
  rep->nRefs.fetch_add(1, std::memory_order_relaxed);
}

void Value::releaseStringRep(StringRep* rep) noexcept {
  // A sole holder needs no atomic decrement: no one else can touch the count.
  if (rep->nRefs.load(std::memory_order_acquire) == 1 ||
      rep->nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // Read before the destructor ends the header's lifetime; freeBlock is given the same size that
    // makeStringRep asked for.
    const std::size_t nBytes = sizeof(StringRep) + rep->nSize;
    rep->~StringRep();
    freeBlock(rep, nBytes);
  }
}

namespace {

// The multiplication carries changes only towards higher bits; the final shift folds the high bits
// back down, so that the low bits depend on the whole word too.
std::uint64_t mixWord(std::uint64_t h, std::uint64_t word) noexcept {
  h ^= word;
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

}  // namespace

void Value::retainPayload() const noexcept {
  switch (tag()) {
    case Tag::ArrayWithoutBlock:
    case Tag::MapWithoutBlock:
      // Noexcept as every copy is: a copy that cannot get the 16-byte
      // block ends the process as any allocation failure would.
      makeBlock();
      // makeBlock took the reference for this value; this one is for the copy about to be made.
      // The caller must copy the sixteen bytes after this call, since the tag and pointer have
      // just changed.
      big.pShared->addRef();
      break;
    case Tag::HeapString:
    case Tag::Symbol:
      retainStringRep(big.pString);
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

void Value::releasePayload() noexcept {
  switch (tag()) {
    case Tag::HeapString:
    case Tag::Symbol:
      releaseStringRep(big.pString);
      break;
    case Tag::Array:
      // Deleted through the concrete type that the tag names, as the pointer itself is only to the
      // counting base. Objects and code blocks go through RefCounted::release instead.
      if (big.pShared->dropRef()) delete &arrayRef();
      break;
    case Tag::Map:
      if (big.pShared->dropRef()) delete &mapRef();
      break;
    case Tag::Object:
    case Tag::Block:
      static_cast<const RefCounted*>(big.pShared)->release();
      break;
    default:
      break;
  }
}

Value& Value::operator=(const Value& other) noexcept {
  if (this != &other) {
    other.retainPayload();
    releasePayload();
    std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
  }
  return *this;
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
  v.big.pString = makeStringRep(cBytes);
  return v;
}

Value Value::symbol(std::string_view cName) {
  // A symbol goes to the heap even when its name would fit inside the value, because an inline
  // string uses the tag for its length and would leave no room to say Symbol.
  return heapString(Tag::Symbol, cName);
}

// For an instance whose count is still zero. Passing one that is already held would be wrong;
// sharedOf is for those. Unlike sharedOf, it does not accept null.
Value Value::adoptShared(Tag tag, const SharedCount* pFresh) {
  Value v;
  v.big.tag = tag;
  v.big.pShared = pFresh;
  pFresh->adoptFirstRef();
  return v;
}

Value Value::sharedOf(Tag tag, const SharedCount* pShared) {
  Value v;
  // A null reference becomes nil, so array, map, object and block built from an empty Ref give a
  // nil value rather than a container.
  if (!pShared) return v;
  v.big.tag = tag;
  v.big.pShared = pShared;
  pShared->addRef();
  return v;
}

Value Value::array(std::vector<Value> aItems) {
  ValueArray* aFresh = ValueArray::create(aItems.size());
  // The value owns the array before it is filled, so an exception from push_back releases the
  // array together with the items already moved in.
  Value v = adoptArray(aFresh);
  for (Value& item : aItems)
    aFresh->push_back(std::move(item));
  return v;
}
Value Value::adoptArray(ValueArray* aFresh) {
  return adoptShared(Tag::Array, aFresh);
}
Value Value::array(Ref<ValueArray> aArray) {
  return sharedOf(Tag::Array, aArray.get());
}
Value Value::emptyArrayWithoutBlock() noexcept {
  Value v;
  v.big.tag = Tag::ArrayWithoutBlock;
  return v;
}

Value Value::emptyMapWithoutBlock() noexcept {
  Value v;
  v.big.tag = Tag::MapWithoutBlock;
  return v;
}

// Does nothing for other tags, so a second call is harmless. The tag changes last: if creating the
// instance throws, the value is still an empty container without a block.
void Value::makeBlock() const {
  if (tag() == Tag::ArrayWithoutBlock) {
    const SharedCount* pFresh = ValueArray::create();
    pFresh->adoptFirstRef();
    big.pShared = pFresh;
    big.tag = Tag::Array;
  } else if (tag() == Tag::MapWithoutBlock) {
    const SharedCount* pFresh = ValueMap::create();
    pFresh->adoptFirstRef();
    big.pShared = pFresh;
    big.tag = Tag::Map;
  }
}

Value Value::map() {
  return adoptMap(ValueMap::create());
}
Value Value::map(Ref<ValueMap> hMap) {
  return sharedOf(Tag::Map, hMap.get());
}
Value Value::adoptMap(ValueMap* hFresh) {
  return adoptShared(Tag::Map, hFresh);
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

char Value::typeLetter() const noexcept {
  // Indexed by Type, so the letters must stay in the order of that enum; a new type needs its
  // letter at the same position.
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
      // Also the answer for values that are not numbers, so a caller has to check isNumber first,
      // as isInteger does.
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
      // Only NaN differs from itself; it becomes 0.
      if (!(d == d)) return 0;
      // Converting a double outside the target range is undefined in C++, so both ends are clamped
      // first. The literal is 2 to the 63rd, one more than the largest int64, hence >=. Between
      // the limits the cast drops the fraction: -2.9 gives -2.
      if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
      if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(d);
    }
    default:
      return 0;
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

// A short string is hashed as its raw sixteen bytes, tag included. That works because a new value
// starts zeroed, so equal short strings also agree in their unused bytes. Longer ones are read in
// eight-byte words: 20 bytes make two full words and a tail of four.
std::uint64_t Value::stringHash() const noexcept {
  std::uint64_t words[2];
  if (isShortString()) {
    std::memcpy(words, this, sizeof words);
    return mixWord(mixWord(0, words[0]), words[1]);
  }
  const std::string_view bytes = str();
  // Starting from the length keeps apart texts that differ only in zero bytes at the end, which
  // the padded tail alone would not.
  std::uint64_t h = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::memcpy(words, bytes.data() + i, 8);
    h = mixWord(h, words[0]);
  }
  // Cleared so that the bytes past the tail are zero instead of left over from the last full word.
  words[0] = 0;
  std::memcpy(words, bytes.data() + i, bytes.size() - i);
  return mixWord(h, words[0]);
}

std::size_t Value::itemCount() const noexcept {
  if (tag() == Tag::Array) return arrayRef().size();
  if (tag() == Tag::Map) return mapRef().size();
  return 0;
}

ValueMap& Value::mapRef() const {
  // Without this the pointer would still be null; an empty map gets its instance on first access,
  // even through a const value.
  if (tag() == Tag::MapWithoutBlock) makeBlock();
  return *static_cast<ValueMap*>(const_cast<SharedCount*>(big.pShared));
}
Object& Value::objectRef() const {
  // Goes down in two steps, since Object derives from the counting base by way of RefCounted. The
  // tag is not checked.
  return *static_cast<Object*>(
      const_cast<RefCounted*>(static_cast<const RefCounted*>(big.pShared)));
}
CodeBlock& Value::blockRef() const {
  return *static_cast<CodeBlock*>(
      const_cast<RefCounted*>(static_cast<const RefCounted*>(big.pShared)));
}
const void* Value::pointerValue() const noexcept {
  return tag() == Tag::Pointer ? big.pRaw : nullptr;
}
const void* Value::identity() const noexcept {
  switch (tag()) {
    case Tag::ArrayWithoutBlock:
    case Tag::MapWithoutBlock:
      // The identity must stay what it is once the block exists: walks
      // note a container's identity before they read it.
      makeBlock();
      return big.pShared;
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

// Compares entries position by position, so the same entries at different positions count as
// different. Values are compared deeply, which recurses into nested containers.
bool mapsEqual(const ValueMap& a, const ValueMap& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a.keyAt(i) != b.keyAt(i) || !(a.valueAt(i) == b.valueAt(i))) return false;
  return true;
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  // The same instance is equal without a walk. Calling identity gives empty containers their
  // blocks, so comparing can allocate.
  if (a.identity() && a.identity() == b.identity()) return true;
  switch (a.type()) {
    case Value::Type::Nil:
      return true;
    case Value::Type::Logical:
      return a.asLogical() == b.asLogical();
    case Value::Type::Number:
      // Two integers are compared exactly, whatever their width; as soon as one side is floating,
      // both are compared as doubles, so integer 2 equals floating 2.0 and NaN equals nothing.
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
      return sameItems(a.items(), b.items());
    case Value::Type::Map:
      return mapsEqual(a.mapRef(), b.mapRef());
    case Value::Type::Pointer:
      return a.pointerValue() == b.pointerValue();
    // Objects and code blocks end up here when their identities differ: they are equal only to
    // themselves.
    default:
      return false;
  }
}

// A free function that wraps the callable in a new CodeBlock; unlike the member of the same name,
// it has nothing to do with empty containers.
Value makeBlock(CodeBlock::Function function, std::string definedIn) {
  return Value::block(makeRef<CodeBlock>(std::move(function), std::move(definedIn)));
}

}  // namespace ws
