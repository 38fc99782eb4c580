#pragma once

#include <vector>

#include "carpet/remembered.hpp"

// What the window remembers between runs, in the user's settings file: carpet/carpet.ini
// under the XDG config folder ($XDG_CONFIG_HOME, else ~/.config).
namespace stored_settings {

// What the file says; every value missing or damaged is the default.
carpet::Remembered Read(const std::vector<carpet::FileType>& offered);

// Writes values into the file, leaving its other values as they are; false when the file
// cannot be written.
bool Write(const carpet::StoredValues& values);

}  // namespace stored_settings
