#pragma once

#include <cstdint>
#include <string>

namespace ws {

// Status codes of the automation layer: negative values are failures. The
// values are the ones the program and its failure records name, so that a
// report reads the same on every platform.
using HRESULT = std::int32_t;

constexpr HRESULT hresultOf(std::uint32_t nBits) noexcept {
  return static_cast<HRESULT>(nBits);
}
constexpr bool succeeded(HRESULT nStatus) noexcept {
  return nStatus >= 0;
}
constexpr bool failed(HRESULT nStatus) noexcept {
  return nStatus < 0;
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

inline constexpr HRESULT E_PENDING = hresultOf(0x8000000A);
inline constexpr HRESULT E_NOTIMPL = hresultOf(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hresultOf(0x80004002);
inline constexpr HRESULT E_POINTER = hresultOf(0x80004003);
inline constexpr HRESULT E_ABORT = hresultOf(0x80004004);
inline constexpr HRESULT E_FAIL = hresultOf(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hresultOf(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = hresultOf(0x80070005);
inline constexpr HRESULT E_HANDLE = hresultOf(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = hresultOf(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = hresultOf(0x80070057);

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hresultOf(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresultOf(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = hresultOf(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hresultOf(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = hresultOf(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = hresultOf(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = hresultOf(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = hresultOf(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = hresultOf(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = hresultOf(0x8002000B);
inline constexpr HRESULT DISP_E_UNKNOWNLCID = hresultOf(0x8002000C);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = hresultOf(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = hresultOf(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = hresultOf(0x8002000F);
inline constexpr HRESULT DISP_E_BADCALLEE = hresultOf(0x80020010);
inline constexpr HRESULT DISP_E_NOTACOLLECTION = hresultOf(0x80020011);
inline constexpr HRESULT DISP_E_DIVBYZERO = hresultOf(0x80020012);
inline constexpr HRESULT DISP_E_BUFFERTOOSMALL = hresultOf(0x80020013);

inline constexpr HRESULT OLE_E_WRONGCOMPOBJ = hresultOf(0x8004000E);
inline constexpr HRESULT REGDB_E_WRITEREGDB = hresultOf(0x80040151);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = hresultOf(0x80040154);
inline constexpr HRESULT CO_E_NOTINITIALIZED = hresultOf(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = hresultOf(0x800401F3);

// Transfer failures of the HTTP request object, one per cause.
inline constexpr HRESULT INET_E_CANNOT_CONNECT = hresultOf(0x800C0004);
inline constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = hresultOf(0x800C0005);
inline constexpr HRESULT INET_E_DOWNLOAD_FAILURE = hresultOf(0x800C0008);
inline constexpr HRESULT INET_E_CONNECTION_TIMEOUT = hresultOf(0x800C000B);
inline constexpr HRESULT INET_E_SECURITY_PROBLEM = hresultOf(0x800C000E);
inline constexpr HRESULT INET_E_INVALID_CERTIFICATE = hresultOf(0x800C0019);

// The text a failure record gives a status: empty for S_OK, the constant's
// name for the statuses the program knows by name, and "0x%08x" (lower-case
// digits) for any other.
std::string statusName(HRESULT nStatus);

}  // namespace ws
