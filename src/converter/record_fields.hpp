#pragma once
// The numbers and dates of a declaration file's records, checked before
// anything of the file is written: a field that cannot be read as its type
// (letters in an amount, a date that is no date) would be taken as 0 or as
// no date, and the declaration would be wrong without a word.
#include <string>
#include <string_view>
#include <vector>

namespace qv::converter {

// The first field of the lines (the header first, then the records) that
// cannot be read as its type, as the report names it: record, line and
// columns; empty when every field reads. Only the fields taken from a file
// of `year` are looked at.
std::string unreadable_field(const std::vector<std::string>& lines, int year);

// Control characters (below a blank, and DEL) become blanks: a name or a
// description is not stored with them.
void blank_control_bytes(std::string& text);

}  // namespace qv::converter
