#pragma once
// The rules of the column subscription editor, without any view: the subscribed columns (m1,
// section 0) and the others (m2, section 1), which rows may move, where a dropped row lands, what
// a move does to the lists and which column files it rewrites.

#include <string>
#include <vector>

namespace ql {

class ColumnEditor {
public:
    struct Place {
        int section = 0;
        int row = 0;
        friend bool operator==(const Place&, const Place&) = default;
    };

    // 头条, 国考, 行测, 申论 and 面试 keep their places while subscribed.
    static bool isFixed(const std::string& name);

    ColumnEditor(std::vector<std::string> subscribed, std::vector<std::string> others);
    // From the column files, restoring the shipped pair first when either is missing.
    static ColumnEditor load();

    const std::vector<std::string>& m1() const { return m1_; }
    const std::vector<std::string>& m2() const { return m2_; }
    const std::vector<std::string>& section(int section) const { return section == 0 ? m1_ : m2_; }

    bool canMove(Place from) const;
    // Where a row taken from `from` and dropped at `proposed` ends up: inside the target section,
    // and never above 头条 (row 0 of section 0 becomes row 1).
    Place landing(Place from, Place proposed) const;

    // Moves the row to where it lands. Within a section the two entries trade places; between
    // sections the entry is removed and inserted. Returns the column files to write, in order:
    // none when nothing changed (a fixed row, a place outside the lists, or a drop on itself).
    std::vector<const char*> move(Place from, Place proposed);

    // Writes the files whole, in the order given; false when any could not be written.
    bool save(const std::vector<const char*>& files) const;

private:
    std::vector<std::string>& list(int section) { return section == 0 ? m1_ : m2_; }

    std::vector<std::string> m1_, m2_;
};

}  // namespace ql
