#pragma once

#include <functional>
#include <string>
#include <vector>

#include "automation/automation_dispatch.h"

namespace ws {

// Base of the automation classes this layer provides: each class declares its
// members by name once, and the base answers name look-ups (any letter case),
// checks the call kind and the argument count, and hands the member its
// arguments first first, already read through references.
class DispatchObject : public Dispatch {
 public:
  enum class MemberKind {
    Method,       // reached by DISPATCH_METHOD
    PropertyGet,  // reached by DISPATCH_PROPERTYGET
  };
  using MemberBody = std::function<HRESULT(const std::vector<Variant>& aArgs, Variant& vResult,
                                           ExcepInfo* pExcep)>;

  HRESULT getIDsOfNames(std::u16string_view cName, DISPID& nDispId) final;
  HRESULT invoke(DISPID nDispId, std::uint16_t wFlags, std::span<const Variant> aArgsLastFirst,
                 Variant* pResult, ExcepInfo* pExcepInfo, unsigned* puArgErr) final;

 protected:
  // Members get the ids 1, 2, … in the order they are added.
  void addMember(std::u16string cName, MemberKind eKind, int nMinArgs, int nMaxArgs,
                 MemberBody fnBody);

 private:
  struct Member {
    std::u16string cName;
    MemberKind eKind;
    int nMinArgs;
    int nMaxArgs;
    MemberBody fnBody;
  };
  std::vector<Member> aMembers;
};

// ASCII letters compared without regard to case, every other unit exactly.
bool sameMemberName(std::u16string_view a, std::u16string_view b) noexcept;

}  // namespace ws
