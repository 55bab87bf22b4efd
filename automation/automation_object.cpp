/*
 * Answers late-bound calls from a table of members filled by addMember. A member's id is its
 * position in that table plus one, so getIDsOfNames finds it by a linear search and invoke turns
 * it back into an index. invoke checks the id, the call kind and the argument count before it runs
 * the stored body.
 */
#include "automation/automation_object.h"

#include <algorithm>
#include <utility>

namespace ws {

namespace {

char16_t foldAscii(char16_t cUnit) noexcept {
  return (cUnit >= u'a' && cUnit <= u'z') ? static_cast<char16_t>(cUnit - u'a' + u'A') : cUnit;
}

bool kindAllows(DispatchObject::MemberKind eKind, std::uint16_t wFlags) noexcept {
  const std::uint16_t wNeeded =
      eKind == DispatchObject::MemberKind::Method ? DISPATCH_METHOD : DISPATCH_PROPERTYGET;
  return (wFlags & wNeeded) != 0;
}

}  // namespace

bool sameMemberName(std::u16string_view a, std::u16string_view b) noexcept {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return foldAscii(x) == foldAscii(y); });
}

void DispatchObject::addMember(std::u16string cName, MemberKind eKind, int nMinArgs, int nMaxArgs,
                               MemberBody fnBody) {
  aMembers.push_back({std::move(cName), eKind, nMinArgs, nMaxArgs, std::move(fnBody)});
}

HRESULT DispatchObject::getIDsOfNames(std::u16string_view cName, DISPID& nDispId) {
  for (std::size_t nAt = 0; nAt < aMembers.size(); ++nAt) {
    if (sameMemberName(aMembers[nAt].cName, cName)) {
      // The first match wins: a second member added under the same name, in any letter case, gets
      // an id but cannot be found by name.
      nDispId = static_cast<DISPID>(nAt + 1);
      return S_OK;
    }
  }
  nDispId = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchObject::invoke(DISPID nDispId, std::uint16_t wFlags,
                               std::span<const Variant> aArgsLastFirst, Variant* pResult,
                               ExcepInfo* pExcepInfo, unsigned* /*puArgErr*/) {
  // With three members the ids 1 to 3 pass, while 0, 4 and DISPID_UNKNOWN (-1) are refused.
  if (nDispId < 1 || static_cast<std::size_t>(nDispId) > aMembers.size())
    return DISP_E_MEMBERNOTFOUND;
  const Member& member = aMembers[static_cast<std::size_t>(nDispId - 1)];
  if (!kindAllows(member.eKind, wFlags)) return DISP_E_MEMBERNOTFOUND;
  const auto nCount = static_cast<int>(aArgsLastFirst.size());
  if (nCount < member.nMinArgs || nCount > member.nMaxArgs) return DISP_E_BADPARAMCOUNT;

  std::vector<Variant> aArgs;
  aArgs.reserve(aArgsLastFirst.size());
  // A call f(a, b) arrives as {b, a}; walking backwards restores {a, b} for the body.
  for (auto it = aArgsLastFirst.rbegin(); it != aArgsLastFirst.rend(); ++it)
    aArgs.push_back(it->readThrough());
  Variant vResult;
  const HRESULT nStatus = member.fnBody(aArgs, vResult, pExcepInfo);
  // The result is handed over even when the body failed; the refusals above leave *pResult
  // untouched.
  if (pResult) *pResult = std::move(vResult);
  return nStatus;
}

}  // namespace ws
