#pragma once
// The files a writer makes beside a table while it rewrites it, and which a
// writer killed half way leaves behind: the table and its index written
// aside ("<stem>_<pid>.rw~" with "<stem>_<pid>.cdx"), the files of a PACK
// and of an index built aside ("<stem>.<pid>.pk~", ".pm~", ".cx~",
// ".c<n>~"), a new table written aside before it takes its name
// ("<stem>.<pid>.cr~") and a list of renames cut short before it was
// complete ("<stem>.rp~~"). Each of these writers holds the table exclusively while
// it works, so whoever holds the table exclusively knows that every such
// file there is left over, whichever machine made it.
#include <cstdint>
#include <string>

#include "runtime/table/file_lock.hpp"

namespace qv::rt::table {

// A file written aside for a table that does not exist yet carries this
// lock of its writer until it takes the table's name: a byte no other lock
// touches, so that the new table is not found in use once it has its name.
inline constexpr std::int64_t kAsideHeldByte = 0x80000000;
// Makes `temp` anew and holds it. A program starting may find the file
// between its making and its hold, take it for a dead writer's and remove
// it: then it is made again, so that the file returned still has its name.
// An invalid handle when the file cannot be made (errno says why).
FileHandle open_held_aside(const std::string& temp);

// Removes the leftovers of the table at `table_path` (the file system's
// name). Only for a table held exclusively, after any list of renames left
// by a writer has been finished. Looks at the folder again only when it
// has changed since the last look; returns how many files went.
int remove_dead_scratch(const std::string& table_path);

// What writers that are gone left in `folder` (the file system's name),
// for a program starting: each table with leftovers that nobody holds at
// this moment has a list of renames left half done finished and its
// leftovers removed; a table in use keeps them (its writer may be at work,
// on this machine or another). Files written aside for a table not made
// yet go when their writer no longer holds them. Returns how many went.
int remove_dead_leftovers(const std::string& folder);

}  // namespace qv::rt::table
