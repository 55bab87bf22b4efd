/*
 * Pins the text that statusName gives for a status, in two tables: codes with a symbolic name, and
 * codes that fall back to an empty string or hexadecimal. Both hold the raw 32 bits as unsigned
 * numbers, and hresultOf turns them into the HRESULT that statusName takes.
 */
#include "automation/automation_status.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ws {
namespace {

TEST(StatusName, namedStatusesGiveTheirNames) {
  // The codes are written as numbers rather than through the constants, so a constant defined with
  // a wrong value can't hide behind its own name.
  const std::pair<std::uint32_t, std::string> cases[] = {
      {0x8000000A, "E_PENDING"},
      {0x80004001, "E_NOTIMPL"},
      {0x80004002, "E_NOINTERFACE"},
      {0x80004003, "E_POINTER"},
      {0x80004004, "E_ABORT"},
      {0x80004005, "E_FAIL"},
      {0x8000FFFF, "E_UNEXPECTED"},
      {0x80020001, "DISP_E_UNKNOWNINTERFACE"},
      {0x80020003, "DISP_E_MEMBERNOTFOUND"},
      {0x80020004, "DISP_E_PARAMNOTFOUND"},
      {0x80020005, "DISP_E_TYPEMISMATCH"},
      {0x80020006, "DISP_E_UNKNOWNNAME"},
      {0x80020007, "DISP_E_NONAMEDARGS"},
      {0x80020008, "DISP_E_BADVARTYPE"},
      {0x80020009, "DISP_E_EXCEPTION"},
      {0x8002000A, "DISP_E_OVERFLOW"},
      {0x8002000B, "DISP_E_BADINDEX"},
      {0x8002000C, "DISP_E_UNKNOWNLCID"},
      {0x8002000D, "DISP_E_ARRAYISLOCKED"},
      {0x8002000E, "DISP_E_BADPARAMCOUNT"},
      {0x8002000F, "DISP_E_PARAMNOTOPTIONAL"},
      {0x80020010, "DISP_E_BADCALLEE"},
      {0x80020011, "DISP_E_NOTACOLLECTION"},
      {0x80020012, "DISP_E_DIVBYZERO"},
      {0x80020013, "DISP_E_BUFFERTOOSMALL"},
      {0x8004000E, "OLE_E_WRONGCOMPOBJ"},
      {0x80040151, "REGDB_E_WRITEREGDB"},
      {0x80040154, "REGDB_E_CLASSNOTREG"},
      {0x800401F3, "CO_E_CLASSSTRING"},
      {0x80070005, "E_ACCESSDENIED"},
      {0x80070006, "E_HANDLE"},
      {0x8007000E, "E_OUTOFMEMORY"},
      {0x80070057, "E_INVALIDARG"},
  };
  for (const auto& [nBits, cName] : cases)
    EXPECT_EQ(statusName(hresultOf(nBits)), cName) << cName;
}

TEST(StatusName, successIsEmptyAndOtherStatusesAreLowerCaseHex) {
  // Only zero gives the empty text: 0x00000001 is a success code too, as its top bit is clear, yet
  // it is written as hex. The digits are padded to eight. 0x8000000B sits right after the named
  // E_PENDING, so a neighbouring code must not borrow its name.
  const std::pair<std::uint32_t, std::string> cases[] = {
      {0x00000000, ""},           {0x800C0005, "0x800c0005"},
      {0x800401F0, "0x800401f0"},  // known to the layer, but not by name
      {0x00000001, "0x00000001"}, {0xFFFFFFFF, "0xffffffff"},
      {0x8000000B, "0x8000000b"},
  };
  for (const auto& [nBits, cText] : cases)
    EXPECT_EQ(statusName(hresultOf(nBits)), cText) << cText;
}

}  // namespace
}  // namespace ws
