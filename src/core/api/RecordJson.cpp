/*
 * Turns each record alternative into a JSON object through the fields overload that std::visit
 * picks, then tags it under "class" with its alternative's name. Text fields become their string
 * or null; fields not passed through value() are written as they are. A RawEntry is returned as
 * its own JSON with no tag. The list form keeps the list's order and gives an empty array for an
 * empty list.
 */
#include "api/RecordJson.h"

namespace ql {

namespace {
using nlohmann::json;

// An empty Text becomes JSON null rather than an empty string, so a reader can tell an absent
// field from a blank one.
json value(const Text& t) { return t ? *t : json(); }

json fields(const Lesson& r) {
    return {{"classId", value(r.classId)}, {"classImg", value(r.classImg)}, {"classUrl", value(r.classUrl)},
            {"classTitle", value(r.classTitle)}, {"classPingFen", value(r.classPingFen)},
            {"classTimeLength", value(r.classTimeLength)}, {"classTeacherName", value(r.classTeacherName)},
            {"currentTime", r.currentTime}};
}

json fields(const NewsItem& r) {
    return {{"classId", value(r.classId)}, {"classImg", value(r.classImg)}, {"classTitle", value(r.classTitle)},
            {"classUrl", value(r.classUrl)}, {"classPingFen", value(r.classPingFen)},
            {"classTeacherName", value(r.classTeacherName)}, {"classTimeLength", value(r.classTimeLength)}};
}

json fields(const MyCourse& r) {
    return {{"classId", value(r.classId)}, {"classTitle", value(r.classTitle)},
            {"classLearning", value(r.classLearning)}, {"classUserId", value(r.classUserId)},
            {"classUserName", value(r.classUserName)}, {"classTeacher", value(r.classTeacher)},
            {"classTimelength", value(r.classTimelength)}, {"classImageUrl", value(r.classImageUrl)},
            {"classPresent", value(r.classPresent)}};
}

json fields(const CourseLesson& r) {
    return {{"downLoadurl", value(r.downLoadurl)}, {"fileurl", value(r.fileurl)}, {"lessionsid", r.lessionsid},
            {"lessionstitle", value(r.lessionstitle)}, {"teacherid", r.teacherid},
            {"teachername", value(r.teachername)}, {"timelength", r.timelength}};
}

json fields(const CourseDetails& r) {
    return {{"NetclassId", value(r.NetclassId)}, {"Title", value(r.Title)}, {"TypeName", value(r.TypeName)},
            {"SubjectName", value(r.SubjectName)}, {"TimeLength", value(r.TimeLength)}, {"Price", value(r.Price)},
            {"ActualPrice", value(r.ActualPrice)}, {"netclassext", value(r.netclassext)},
            {"netclassext_fw", value(r.netclassext_fw)}, {"teacher", value(r.teacher)}};
}

json fields(const CourseSummary& r) {
    return {{"NetclassId", value(r.NetclassId)}, {"Title", value(r.Title)}, {"TypeName", value(r.TypeName)},
            {"TimeLength", value(r.TimeLength)}, {"Price", value(r.Price)}, {"ActualPrice", value(r.ActualPrice)}};
}

json fields(const AccountRecord& r) {
    return {{"UserName", value(r.UserName)},     {"UserEmail", value(r.UserEmail)},
            {"UserAddRess", value(r.UserAddRess)}, {"ZipCode", value(r.ZipCode)},
            {"UserMobile", value(r.UserMobile)}, {"UserTelePhone", value(r.UserTelePhone)},
            {"Userpoint", value(r.Userpoint)},   {"Userid", value(r.Userid)},
            {"UserFace", value(r.UserFace)}};
}

json fields(const OrderSummary& r) {
    return {{"OrderNum", value(r.OrderNum)}, {"MoneySum", value(r.MoneySum)}, {"TotalPoint", value(r.TotalPoint)},
            {"MoneyTotal", value(r.MoneyTotal)}};
}

// The entry is written as it stands, so its keys are whatever it holds and no fixed field set
// applies.
json fields(const RawEntry& r) { return r; }

// The names are looked up by the alternative's position in Record: a record at index 3 gets
// "CourseLesson".
const char* className(const Record& r) {
    static constexpr const char* names[] = {"Lesson",        "NewsItem",      "MyCourse",     "CourseLesson",
                                            "CourseDetails", "CourseSummary", "AccountRecord", "OrderSummary",
                                            "entry"};
    // The check compares counts only; an alternative added to or moved within Record must be
    // matched here at the same position.
    static_assert(std::size(names) == std::variant_size_v<Record>);
    return names[r.index()];
}
}  // namespace

json toJson(const Record& record) {
    json j = std::visit([](const auto& r) { return fields(r); }, record);
    // The tag is written after the fields, so it would replace a field called "class"; a RawEntry
    // is left untagged, and any "class" key of its own stays.
    if (!std::holds_alternative<RawEntry>(record)) j["class"] = className(record);
    return j;
}

// Each record is converted on its own, so a list may mix tagged objects and untagged raw entries.
json toJson(const RecordList& records) {
    json out = json::array();
    for (const auto& r : records) out.push_back(toJson(r));
    return out;
}

}  // namespace ql
