/*
 * Creates automation objects in two steps: a ProgID or a braced text gives a class id, and the
 * class id gives the factory that makes the instance. The two maps are filled independently, and
 * one mutex guards both. The process-wide registry receives the built-in classes the first time it
 * is asked for.
 */
#include "automation/automation_registry.h"

#include <cstdio>
#include <utility>

#include "automation/automation_thread.h"

namespace ws {

namespace {

int hexDigit(char16_t cUnit) noexcept {
  if (cUnit >= u'0' && cUnit <= u'9') return cUnit - u'0';
  if (cUnit >= u'a' && cUnit <= u'f') return cUnit - u'a' + 10;
  if (cUnit >= u'A' && cUnit <= u'F') return cUnit - u'A' + 10;
  return -1;
}

// Registration and look-up both pass through this, so "Ab.c" and "aB.C" meet at the key "AB.C".
// Units outside a to z stay as they are.
std::u16string upperAscii(std::u16string_view cText) {
  std::u16string cUpper(cText);
  for (char16_t& cUnit : cUpper)
    if (cUnit >= u'a' && cUnit <= u'z') cUnit = static_cast<char16_t>(cUnit - u'a' + u'A');
  return cUpper;
}

}  // namespace

std::optional<ClassId> ClassId::parse(std::u16string_view cText) {
  // Positions of the dashes inside "{8-4-4-4-12}"; every other inner unit is a digit.
  constexpr std::size_t kLength = 38;
  auto isDash = [](std::size_t nAt) { return nAt == 9 || nAt == 14 || nAt == 19 || nAt == 24; };
  if (cText.size() != kLength || cText.front() != u'{' || cText.back() != u'}') return std::nullopt;
  ClassId clsid;
  std::size_t nByte = 0;
  // Each turn takes one dash or one pair of digits. The 36 inner units are 4 dashes and 32 digits,
  // so a text that passes fills exactly the 16 bytes.
  for (std::size_t nAt = 1; nAt + 1 < kLength;) {
    if (isDash(nAt)) {
      if (cText[nAt] != u'-') return std::nullopt;
      ++nAt;
      continue;
    }
    const int nHigh = hexDigit(cText[nAt]);
    const int nLow = hexDigit(cText[nAt + 1]);
    if (nHigh < 0 || nLow < 0 || isDash(nAt + 1)) return std::nullopt;
    // The digits "1F" give 1 * 16 + 15 = 31. Bytes keep the order in which they are written, which
    // text() relies on to give the same id back.
    clsid.aBytes[nByte++] = static_cast<std::uint8_t>(nHigh * 16 + nLow);
    nAt += 2;
  }
  return clsid;
}

std::string ClassId::text() const {
  std::string cText = "{";
  for (std::size_t nAt = 0; nAt < aBytes.size(); ++nAt) {
    // Dashes go before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 digits.
    if (nAt == 4 || nAt == 6 || nAt == 8 || nAt == 10) cText += '-';
    char cPair[3];
    std::snprintf(cPair, sizeof cPair, "%02X", aBytes[nAt]);
    cText += cPair;
  }
  return cText + "}";
}

void ClassRegistry::registerClass(const ClassId& clsid, ClassFactory fnFactory) {
  std::lock_guard lock(mutex);
  hFactories[clsid] = std::move(fnFactory);
}

void ClassRegistry::registerProgId(std::u16string_view cProgId, const ClassId& clsid) {
  std::lock_guard lock(mutex);
  hProgIds[upperAscii(cProgId)] = clsid;
}

void ClassRegistry::unregister(const ClassId& clsid) {
  std::lock_guard lock(mutex);
  hFactories.erase(clsid);
  std::erase_if(hProgIds, [&](const auto& entry) { return entry.second == clsid; });
}

HRESULT ClassRegistry::clsidFromProgId(std::u16string_view cProgId, ClassId& clsid) const {
  std::lock_guard lock(mutex);
  const auto found = hProgIds.find(upperAscii(cProgId));
  if (found == hProgIds.end()) return CO_E_CLASSSTRING;
  clsid = found->second;
  return S_OK;
}

HRESULT ClassRegistry::createInstance(const ClassId& clsid, Ref<Dispatch>& pInstance) const {
  if (!automationInitialized()) return CO_E_NOTINITIALIZED;
  ClassFactory fnFactory;
  {
    std::lock_guard lock(mutex);
    const auto found = hFactories.find(clsid);
    if (found == hFactories.end()) return REGDB_E_CLASSNOTREG;
    // A copy, so that the factory stays valid if another thread unregisters the class once the
    // lock is gone.
    fnFactory = found->second;
  }
  // The factory runs unlocked: a class may create other objects while it starts.
  Ref<Dispatch> pMade;
  // The factory fills a local reference, so pInstance keeps its old value on every failure.
  const HRESULT nStatus = fnFactory(pMade);
  if (failed(nStatus)) return nStatus;
  if (!pMade) return E_FAIL;
  pInstance = std::move(pMade);
  return nStatus;
}

HRESULT clsidFromString(std::u16string_view cText, ClassId& clsid) {
  const std::optional<ClassId> parsed = ClassId::parse(cText);
  if (!parsed) return CO_E_CLASSSTRING;
  clsid = *parsed;
  return S_OK;
}

ClassRegistry& automationRegistry() {
  static ClassRegistry registry;
  // The static initialiser runs once, even when threads race to get here. registerSystemClasses
  // must use the registry it is given: calling automationRegistry() from inside it would re-enter
  // this initialisation.
  static const bool lSystemClassesIn = (registerSystemClasses(registry), true);
  (void)lSystemClassesIn;
  return registry;
}

}  // namespace ws
