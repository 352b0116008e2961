// Fuzz target: any bytes as a column file, and as a list of column names (one per line). Reading
// never crashes, whatever the file holds, and what is written reads back as it was.

#include "FuzzCheck.h"
#include "news/ColumnFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto columns = ql::ColumnFiles::parse(input))
        qlfuzz::require(ql::ColumnFiles::parse(ql::ColumnFiles::format(*columns)) == columns, "read columns write back");

    std::vector<std::string> names;
    for (size_t start = 0; start <= input.size();) {
        const size_t end = std::min(input.find('\n', start), input.size());
        names.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    qlfuzz::require(ql::ColumnFiles::parse(ql::ColumnFiles::format(names)) == names, "any names round-trip");
    return 0;
}
