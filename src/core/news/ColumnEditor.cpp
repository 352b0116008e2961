/*
 * Keeps the editor's two column lists in memory and applies drag moves to them. canMove decides
 * which rows may be picked up, landing turns a drop place into a valid one, and move changes the
 * lists and names the files it touched. save then writes those files. load builds the editor from
 * the files after ColumnFiles::ensure has restored them where needed.
 */
#include "news/ColumnEditor.h"

#include "news/ColumnFiles.h"

#include <algorithm>

namespace ql {

bool ColumnEditor::isFixed(const std::string& name) {
    for (const char* fixed : {"头条", "国考", "行测", "申论", "面试"})
        if (name == fixed) return true;
    return false;
}

ColumnEditor::ColumnEditor(std::vector<std::string> subscribed, std::vector<std::string> others)
        : m1_(std::move(subscribed)), m2_(std::move(others)) {}

ColumnEditor ColumnEditor::load() {
    ColumnFiles::ensure();
    return ColumnEditor(ColumnFiles::read(ColumnFiles::kSubscribed), ColumnFiles::read(ColumnFiles::kOthers));
}

bool ColumnEditor::canMove(Place from) const {
    if (from.section != 0 && from.section != 1) return false;
    const auto& rows = section(from.section);
    if (from.row < 0 || from.row >= static_cast<int>(rows.size())) return false;
    // Any row of section 1 may move; in section 0, only names that are not fixed may move.
    return from.section == 1 || !isFixed(rows[static_cast<size_t>(from.row)]);
}

ColumnEditor::Place ColumnEditor::landing(Place from, Place proposed) const {
    Place to{proposed.section == 0 ? 0 : 1, proposed.row};
    const int size = static_cast<int>(section(to.section).size());
    // Within its section a row can take the place of any row; another section grows by one.
    const int last = to.section == from.section ? size - 1 : size;
    // The clamp comes after this floor, so an empty section 0 still takes the row at 0, because
    // last is 0 and the range is [0, 0].
    if (to.section == 0) to.row = std::max(to.row, 1);
    // Example: dropping a section 1 row at row 0 of a 3-entry section 0 gives max(0, 1) = 1, and
    // the clamp to [0, 3] keeps 1.
    to.row = std::clamp(to.row, 0, std::max(last, 0));
    return to;
}

std::vector<const char*> ColumnEditor::move(Place from, Place proposed) {
    if (!canMove(from)) return {};
    const Place to = landing(from, proposed);
    if (to == from) return {};
    auto& source = list(from.section);
    if (to.section == from.section) {
        std::swap(source[static_cast<size_t>(from.row)], source[static_cast<size_t>(to.row)]);
        return {from.section == 0 ? ColumnFiles::kSubscribed : ColumnFiles::kOthers};
    }
    std::string name = std::move(source[static_cast<size_t>(from.row)]);
    // The erase is from the other section, so the landing row computed before it still indexes the
    // target.
    source.erase(source.begin() + from.row);
    auto& target = list(to.section);
    target.insert(target.begin() + to.row, std::move(name));
    return {ColumnFiles::kSubscribed, ColumnFiles::kOthers};
}

bool ColumnEditor::save(const std::vector<const char*>& files) const {
    bool ok = true;
    for (const char* file : files) {
        const bool subscribed = std::string_view(file) == ColumnFiles::kSubscribed;
        // write is called before ok is tested, so every file is still tried after one fails.
        ok = ColumnFiles::write(file, subscribed ? m1_ : m2_) && ok;
    }
    return ok;
}

}  // namespace ql
