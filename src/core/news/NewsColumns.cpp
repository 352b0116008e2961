/*
 * Maps column names to their list screen and type id through one fixed table, and builds the
 * recommended-news parameters from a second, smaller one. Both look names up by exact comparison,
 * in table order.
 */
#include "news/NewsColumns.h"

#include <string_view>
#include <utility>

namespace ql::NewsColumns {

namespace {

struct Entry {
    std::string_view name;
    Screen screen;
    std::string_view typeId;
};

// Each name appears once, so columnFor's first match is the only one. The province columns all
// share Screen::Province and differ only in name and type id.
constexpr Entry kColumns[] = {
    {"头条", Screen::Headlines, ""},   {"国考", Screen::National, "189"},     {"行测", Screen::WrittenTest, "1826"},
    {"申论", Screen::Essay, "1827"}, {"面试", Screen::Interview, "1828"},   {"时政", Screen::CurrentAffairs, "2001"},
    {"北京", Screen::Province, "1831"}, {"天津", Screen::Province, "1839"},  {"上海", Screen::Province, "1883"},
    {"重庆", Screen::Province, "1899"}, {"河北", Screen::Province, "1858"},  {"辽宁", Screen::Province, "1845"},
    {"吉林", Screen::Province, "1857"}, {"黑龙江", Screen::Province, "1864"}, {"江苏", Screen::Province, "1855"},
    {"浙江", Screen::Province, "1851"}, {"安徽", Screen::Province, "1854"},  {"福建", Screen::Province, "1877"},
    {"江西", Screen::Province, "1893"}, {"山东", Screen::Province, "1840"},  {"山西", Screen::Province, "1842"},
    {"河南", Screen::Province, "1852"}, {"湖北", Screen::Province, "1890"},  {"湖南", Screen::Province, "1867"},
    {"西藏", Screen::Province, "1884"}, {"宁夏", Screen::Province, "1897"},  {"新疆", Screen::Province, "1868"},
    {"内蒙古", Screen::Province, "1892"}, {"广西", Screen::Province, "1843"}, {"青海", Screen::Province, "1873"},
    {"甘肃", Screen::Province, "1882"}, {"陕西", Screen::Province, "1874"},  {"云南", Screen::Province, "1865"},
    {"贵州", Screen::Province, "1870"}, {"四川", Screen::Province, "1887"},  {"海南", Screen::Province, "1879"},
};

// Only these columns feed the recommended news.
constexpr std::pair<std::string_view, std::string_view> kRecommended[] = {
    {"国考", "189"},  {"时政", "2001"}, {"行测", "1826"}, {"申论", "1827"}, {"面试", "1828"},
    {"北京", "1831"}, {"天津", "1839"}, {"上海", "1883"}, {"重庆", "1899"},
};

}  // namespace

std::optional<Column> columnFor(const std::string& name) {
    for (const auto& c : kColumns) {
        // The type id is copied out of the table, so 头条 yields an empty one.
        if (c.name == name) return Column{c.screen, std::string(c.typeId)};
    }
    return std::nullopt;
}

std::string recommendParams(const std::vector<std::string>& names) {
    std::string params;
    for (const auto& name : names) {
        for (const auto& [column, typeId] : kRecommended) {
            // A name given twice adds its fragment twice, and a name outside kRecommended, such as
            // 头条, adds nothing.
            if (column == name) params += "typeid[]=" + std::string(typeId) + "&";
        }
    }
    // Example: {"头条", "国考", "北京"} gives "typeid[]=189&typeid[]=1831&typeid[]=2044&", and an empty
    // list gives only "typeid[]=2044&".
    return params + "typeid[]=2044&";
}

}  // namespace ql::NewsColumns
