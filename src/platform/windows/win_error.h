#pragma once
// Texts for Windows error codes, as the system words them.
#include <string>

namespace qv::win {

// FormatMessage's text for a Win32 error code, without the trailing line
// break; "erro 0x%08X" when the system has no text for it.
std::string systemErrorText(unsigned long code);

// The text for an HRESULT: the system's message table first, then WMI's
// own (wmiutils.dll), else the code as 0x%08X.
std::string hresultText(long hr);

}  // namespace qv::win
