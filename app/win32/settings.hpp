#pragma once

#include <string>
#include <vector>

#include "carpet/remembered.hpp"

// What the window remembers between runs, as text values (REG_SZ) of the user's key
// HKCU\Software\Carpet, which the uninstaller removes. advapi32 loads at the first use.
namespace settings {

inline constexpr const wchar_t* kKeyPath = L"Software\\Carpet";

// What the key says; every value missing, of another type, too long or damaged is the
// default, as is everything when the key cannot be read.
carpet::Remembered Read(const std::vector<carpet::FileType>& offered);

// Writes values into the key, made where it is missing, leaving its other values; false,
// with the reason, when they cannot be written.
bool Write(const carpet::StoredValues& values, std::string* err);

}  // namespace settings
