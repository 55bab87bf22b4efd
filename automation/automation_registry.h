#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "automation/automation_dispatch.h"

namespace ws {

// The 128-bit identity of an automation class, written
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in hexadecimal.
struct ClassId {
  std::array<std::uint8_t, 16> aBytes{};

  // Nothing when the text is not exactly that form (the braces included).
  static std::optional<ClassId> parse(std::u16string_view cText);
  std::string text() const;  // upper-case digits, with braces
  friend auto operator<=>(const ClassId&, const ClassId&) = default;
};

// Makes one new instance of a registered class, or says why it cannot.
using ClassFactory = std::function<HRESULT(Ref<Dispatch>& pInstance)>;

// The classes that can be created by name: ProgIDs (any letter case) lead to
// class ids, class ids to factories. A ProgID may name a class that is not
// registered, as a stale registration does.
class ClassRegistry {
 public:
  void registerClass(const ClassId& clsid, ClassFactory fnFactory);
  void registerProgId(std::u16string_view cProgId, const ClassId& clsid);
  // Removes the class and every ProgID that leads to it.
  void unregister(const ClassId& clsid);

  // CO_E_CLASSSTRING when the ProgID is not registered.
  HRESULT clsidFromProgId(std::u16string_view cProgId, ClassId& clsid) const;
  // CO_E_NOTINITIALIZED when the calling thread has not initialised the
  // layer, REGDB_E_CLASSNOTREG when no factory is registered for the class,
  // E_FAIL when the factory makes nothing.
  HRESULT createInstance(const ClassId& clsid, Ref<Dispatch>& pInstance) const;

 private:
  mutable std::mutex mutex;
  std::map<ClassId, ClassFactory> hFactories;
  std::map<std::u16string, ClassId> hProgIds;  // keys in upper case
};

// CO_E_CLASSSTRING unless the text is a class id in braces.
HRESULT clsidFromString(std::u16string_view cText, ClassId& clsid);

// The process-wide registry, holding the classes this layer provides.
ClassRegistry& automationRegistry();
// Adds the classes this layer provides; automationRegistry does it once.
void registerSystemClasses(ClassRegistry& registry);

}  // namespace ws
