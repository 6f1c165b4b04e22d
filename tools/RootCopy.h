// Copying a root folder, for the sessions that work on a temporary copy of one.
#pragma once

#include <string>

namespace hsim {

// Copies the root folder `from` into the empty folder `to`: folders and files as they are, and
// symbolic links as links, so that the copy holds the same links as the original. A link to an
// absolute place inside `from` leads to the same place inside `to`; any other link is copied as
// it reads, so a link out of the root folder leads out of the copy too (and is refused there
// as it is in the original), and a link to nothing stays a link to nothing. Entries that are
// neither (a named pipe, a device) are left out. False, with the reason in why, when something
// could not be copied. Where links cannot be made (Windows without the right), a link is
// copied as what it leads to, and left out when it leads to nothing.
bool CopyRootFolder(const std::string& from, const std::string& to, std::string& why);

}  // namespace hsim
