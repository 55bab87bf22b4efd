/*
 * Turns a status into the text of a failure record by searching a fixed table from the top and
 * falling back to the status bits in hexadecimal. Adding a row to the table changes the text of
 * that status from its number to its name.
 */
#include "automation/automation_status.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace ws {

namespace {

// Only these statuses are described by name; the transfer failures and the
// others keep their number, which is what a reader can look up.
constexpr std::pair<HRESULT, std::string_view> kNamedStatuses[] = {
    {E_PENDING, "E_PENDING"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_ABORT, "E_ABORT"},
    {E_FAIL, "E_FAIL"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
    {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
    {DISP_E_UNKNOWNLCID, "DISP_E_UNKNOWNLCID"},
    {DISP_E_ARRAYISLOCKED, "DISP_E_ARRAYISLOCKED"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
    {DISP_E_BADCALLEE, "DISP_E_BADCALLEE"},
    {DISP_E_NOTACOLLECTION, "DISP_E_NOTACOLLECTION"},
    {DISP_E_DIVBYZERO, "DISP_E_DIVBYZERO"},
    {DISP_E_BUFFERTOOSMALL, "DISP_E_BUFFERTOOSMALL"},
    {OLE_E_WRONGCOMPOBJ, "OLE_E_WRONGCOMPOBJ"},
    {REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {E_HANDLE, "E_HANDLE"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
};

}  // namespace

// S_OK is answered before the search. Other success codes get no special treatment: S_FALSE is not
// in the table and gives "0x00000001".
std::string statusName(HRESULT nStatus) {
  if (nStatus == S_OK) return {};
  for (const auto& [nKnown, cName] : kNamedStatuses)
    if (nKnown == nStatus) return std::string(cName);
  // "0x", eight digits and the terminating null take 11 of the 16 characters.
  char cHex[16];
  // The cast gives %x the unsigned argument it expects, so the negative INET_E_CANNOT_CONNECT
  // prints as "0x800c0004".
  std::snprintf(cHex, sizeof cHex, "0x%08x", static_cast<std::uint32_t>(nStatus));
  return cHex;
}

}  // namespace ws
