#pragma once
// The plain records that answers are decoded into. One record class serves several answer kinds;
// the decoder's table says which answer key lands in which field.
//
// A text field holds the value exactly as the JSON reader gave it (usually a string, but a number
// stays a number and a null stays null); an empty optional means the answer entry lacked the key.

#include "platform/JsonInteger.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ql {

using Text = std::optional<nlohmann::json>;

// The text to show for a field: a string as it is, a number in decimal, anything else "".
std::string textOf(const Text& field);
std::string textOf(const nlohmann::json& value);
// Integer value of a field (integerOf of platform/JsonInteger.h); an absent field is 0.
long long integerOf(const Text& field);

// A free open lesson.
struct Lesson {
    Text classId;
    Text classImg = nlohmann::json("play.png");
    Text classUrl;
    Text classTitle;
    Text classPingFen;
    Text classTimeLength;
    Text classTeacherName;
    double currentTime = 0;
};

// A news item: a column row, a headline or an article.
struct NewsItem {
    Text classId;
    Text classImg;
    Text classTitle;
    Text classUrl;
    Text classPingFen;
    Text classTeacherName;
    Text classTimeLength;  // publication time, seconds since 1970

    // "刚刚", "N分钟前", … for list rows; the absolute date after four weeks.
    std::string timestamp() const;
    std::string timestampAt(long long nowSeconds) const;
    // The publication time as a local medium date and short time.
    std::string absoluteTime() const;
};

struct MyCourse {
    Text classId;
    Text classTitle;
    Text classLearning;
    Text classUserId;
    Text classUserName;
    Text classTeacher;
    Text classTimelength;
    Text classImageUrl;
    Text classPresent;
};

struct CourseLesson {
    Text downLoadurl;
    Text fileurl;
    std::int32_t lessionsid = 0;
    Text lessionstitle;
    std::int32_t teacherid = 0;
    Text teachername;
    std::int32_t timelength = 0;
};

struct CourseDetails {
    Text NetclassId;
    Text Title;
    Text TypeName;
    Text SubjectName;
    Text TimeLength;
    Text Price;
    Text ActualPrice;
    Text netclassext;
    Text netclassext_fw;
    Text teacher;
};

// A course of the mall's lists and search results.
struct CourseSummary {
    Text NetclassId;
    Text Title;
    Text TypeName;    // the course type, which also names its picture
    Text TimeLength;  // the number of lessons
    Text Price;
    Text ActualPrice;
};

// An "account_list" entry: the buyer's data, the points, and the values the account code keeps.
// A null in the answer leaves the field empty.
struct AccountRecord {
    Text UserName;
    Text UserEmail;
    Text UserAddRess;
    Text ZipCode;
    Text UserMobile;
    Text UserTelePhone;
    Text Userpoint;
    Text Userid;
    Text UserFace;
};

// The order the service made of a submission.
struct OrderSummary {
    Text OrderNum;
    Text MoneySum;
    Text TotalPoint;
    Text MoneyTotal;
};

// An order list entry passed on unchanged.
using RawEntry = nlohmann::json;

using Record = std::variant<Lesson, NewsItem, MyCourse, CourseLesson, CourseDetails, CourseSummary, AccountRecord,
                            OrderSummary, RawEntry>;
using RecordList = std::vector<Record>;

// The records of one kind in a list, in order (a screen's list holds one kind).
template <typename T>
std::vector<T> recordsOf(const RecordList& items) {
    std::vector<T> out;
    out.reserve(items.size());
    for (const auto& item : items)
        if (const auto* r = std::get_if<T>(&item)) out.push_back(*r);
    return out;
}

}  // namespace ql
