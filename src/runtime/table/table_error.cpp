/*
 * Tells whether an engine failure came from lack of room by finding the system's message for a
 * full disk, quota or size limit in what().
 */
#include "runtime/table/table_error.hpp"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace qv::rt::table {

std::optional<std::string> file_without_room(const std::exception& e) {
    const std::string_view what = e.what();
    for (const int code : {ENOSPC, EDQUOT, EFBIG}) {
        if (what.find(std::strerror(code)) == std::string_view::npos) continue;
        // The file is the part before the first ": ", as fail() writes it; a message with no ": "
        // is returned whole.
        return std::string(what.substr(0, what.find(": ")));
    }
    return std::nullopt;
}

}  // namespace qv::rt::table
