#pragma once

#include <string>
#include <vector>

// Presses the keys (X key names such as "Control_L", "e") in order on the display, then releases
// them in reverse, as a user's keyboard would. False when the display cannot be opened.
bool press_keys(const std::vector<std::string>& keys);
