#pragma once

#include <string>

namespace gameserver {

// Addresses as the accounts keep them. They are typed on phones, whose keyboards add blanks around a
// word; an account is kept under the address without them, and told apart without letter case.
std::string TrimmedAddress(const std::string& typed);
// An at sign and no white space: what an account may be made or changed with.
bool IsAddress(const std::string& address);

}  // namespace gameserver
