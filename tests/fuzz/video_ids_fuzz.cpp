// Fuzz target: any bytes as a lesson address, read by both address rules. Whatever ids come out
// are plain (letters and digits, which become file names) and stand in the address as they are:
// an id the address does not hold names another lesson.

#include "FuzzCheck.h"
#include "courses/PlainId.h"
#include "courses/VideoIds.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    for (auto rule : {ql::AddressRule::MyCourse, ql::AddressRule::OpenCourse}) {
        const auto ids = ql::videoIdsOf(address, rule);
        if (!ids) continue;
        qlfuzz::require(ql::isPlainId(ids->uid) && ql::isPlainId(ids->vid), "ids are letters and digits");
        qlfuzz::require(address.find(ids->uid) != std::string_view::npos, "the user id is in the address");
        qlfuzz::require(address.find(ids->vid) != std::string_view::npos, "the video id is in the address");
    }
    return 0;
}
