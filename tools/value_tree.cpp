#include "tools/value_tree.h"

#include <string>
#include <vector>

#include "values/value_map.h"
#include "values/value_text.h"

namespace ws {

namespace {

std::string label(const Value& uValue) {
  // itemCount, not size(): an empty container of a reply has no block, and
  // printing it must not make one.
  if (uValue.isArray()) return "A (" + std::to_string(uValue.itemCount()) + ")";
  if (uValue.isMap()) return "H (" + std::to_string(uValue.itemCount()) + ")";
  if (uValue.isNil()) return "NIL";
  return VALUETOEXP(uValue);
}

// A container being printed and the position of its next child.
struct Open {
  const Value* pContainer;
  std::size_t nNext;
};

}  // namespace

void printValueTree(std::ostream& out, const Value& uValue) {
  out << label(uValue) << '\n';
  std::vector<Open> stack;
  if (uValue.isArray() || uValue.isMap()) stack.push_back({&uValue, 0});
  while (!stack.empty()) {
    Open& top = stack.back();
    const bool lMap = top.pContainer->isMap();
    if (top.nNext == top.pContainer->itemCount()) {
      stack.pop_back();
      continue;
    }
    const std::size_t nAt = top.nNext++;
    // A packed array's elements are numbers that exist only as copies:
    // asking for a reference would unpack the whole array.
    Value uPackedElement;
    const Value* pChild = &uPackedElement;
    if (lMap) {
      pChild = &top.pContainer->mapRef().valueAt(nAt);
    } else {
      const ValueArray& items = top.pContainer->items();
      if (items.isPacked())
        uPackedElement = items.element(nAt);
      else
        pChild = &items[nAt];
    }
    const Value& child = *pChild;
    out << std::string(stack.size() * 2, ' ');
    if (lMap)
      out << STRINGTOLITERAL(top.pContainer->mapRef().keyAt(nAt)) << " => ";
    else
      out << '[' << nAt + 1 << "] ";
    out << label(child) << '\n';
    if (child.isArray() || child.isMap()) stack.push_back({&child, 0});
  }
}

}  // namespace ws
