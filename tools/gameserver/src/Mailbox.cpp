/*
 * Cuts the blanks off both ends of a typed address, and accepts an address only without blanks
 * anywhere, so trimming has to come before the check.
 */
#include "Mailbox.h"

namespace gameserver {

namespace {
const char kAddressBlanks[] = " \t\r\n\f\v";
}  // namespace

std::string TrimmedAddress(const std::string& typed) {
    const size_t first = typed.find_first_not_of(kAddressBlanks);
    if (first == std::string::npos) return "";
    return typed.substr(first, typed.find_last_not_of(kAddressBlanks) - first + 1);
}

bool IsAddress(const std::string& address) {
    return address.find('@') != std::string::npos &&
           address.find_first_of(kAddressBlanks) == std::string::npos;
}

}  // namespace gameserver
