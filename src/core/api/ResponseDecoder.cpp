/*
 * Decodes one answer body. The envelope is opened, the text is parsed as a JSON object, and decode
 * then walks a fixed sequence of top-level keys, appending records built by the static builders to
 * one shared RecordList. Keys that end the walk hand that list, or a null list, to a key-specific
 * delegate callback. The other keys only add records, so a list can carry records of several
 * earlier keys. When no ending key matches, the delegate gets the whole answer through getJson and
 * then the list through getArray.
 */
#include "api/ResponseDecoder.h"

#include "platform/Preferences.h"
#include "protocol/Envelope.h"

namespace ql {

namespace {

using nlohmann::json;

// The value under `key` as the reader gave it; empty when the key is missing.
Text field(const json& entry, const char* key) {
    // The value is copied as it stands, so a JSON null gives a present field holding null, not an
    // empty one.
    auto it = entry.find(key);
    if (it == entry.end()) return std::nullopt;
    return *it;
}

// Account fields: a JSON null leaves the field empty.
Text fieldNoNull(const json& entry, const char* key) {
    auto it = entry.find(key);
    // Missing and null are treated alike here, so textOf and integerOf of such a field give "" and
    // 0.
    if (it == entry.end() || it->is_null()) return std::nullopt;
    return *it;
}

std::int32_t int32Field(const json& entry, const char* key) {
    auto it = entry.find(key);
    // A missing key reads as 0. A present value goes through integerOf and is then narrowed to 32
    // bits.
    return it == entry.end() ? 0 : static_cast<std::int32_t>(integerOf(*it));
}

// The array under `key`, or nullptr when the key is missing or holds anything else.
const json* arrayAt(const json& answer, const char* key) {
    auto it = answer.find(key);
    // The pointer points into `answer` and is only valid while that object lives.
    return it != answer.end() && it->is_array() ? &*it : nullptr;
}

// Appends one record per object entry of the array under `key`, up to `limit` entries.
template <typename Build>
void appendRecords(const json& answer, const char* key, RecordList& out, Build build,
                   size_t limit = static_cast<size_t>(-1)) {
    const json* list = arrayAt(answer, key);
    if (!list) return;
    size_t taken = 0;
    for (const auto& entry : *list) {
        // The counter counts every array entry, objects or not. With limit 2 and entries [object,
        // 5, object], the first object is built, 5 uses up the second slot, and the loop stops
        // with one record.
        if (taken++ == limit) break;
        if (entry.is_object()) out.emplace_back(build(entry));
    }
}

void appendRaw(const json& list, RecordList& out) {
    for (const auto& entry : list) {
        // Object entries are copied whole. Other entries are dropped without leaving a place in
        // the list.
        if (entry.is_object()) out.emplace_back(RawEntry(entry));
    }
}

}  // namespace

Lesson ResponseDecoder::openLesson(const json& e) {
    Lesson l;
    l.classId = field(e, "netopenclassid");
    // A missing key replaces the struct's "play.png" default with an empty field.
    l.classImg = field(e, "netopenclassimg");
    l.classTitle = field(e, "netopenclasstitle");
    l.classUrl = field(e, "netopenvideourl");
    l.classPingFen = field(e, "pingfen");
    l.classTeacherName = field(e, "teachername");
    l.classTimeLength = field(e, "timelength");
    return l;
}

CourseSummary ResponseDecoder::courseSummary(const json& e) {
    CourseSummary c;
    c.NetclassId = field(e, "NetclassId");
    c.Title = field(e, "Title");
    c.TypeName = field(e, "TypeName");
    c.TimeLength = field(e, "TimeLength");
    c.Price = field(e, "Price");
    c.ActualPrice = field(e, "ActualPrice");
    return c;
}

CourseDetails ResponseDecoder::classDetails(const json& e) {
    CourseDetails d;
    d.NetclassId = field(e, "NetclassId");
    d.Title = field(e, "Title");
    d.TypeName = field(e, "TypeName");
    d.SubjectName = field(e, "SubjectName");
    d.Price = field(e, "Price");
    d.ActualPrice = field(e, "ActualPrice");
    d.netclassext = field(e, "netclassext");
    d.netclassext_fw = field(e, "netclassext_fw");
    d.teacher = field(e, "teacher");
    d.TimeLength = field(e, "TimeLength");
    return d;
}

AccountRecord ResponseDecoder::account(const json& e) {
    AccountRecord a;
    a.UserName = fieldNoNull(e, "UserName");
    a.UserEmail = fieldNoNull(e, "UserEmail");
    a.UserAddRess = fieldNoNull(e, "UserAddRess");
    a.ZipCode = fieldNoNull(e, "ZipCode");
    a.UserMobile = fieldNoNull(e, "UserMobile");
    a.UserTelePhone = fieldNoNull(e, "UserTelePhone");
    a.Userpoint = fieldNoNull(e, "Userpoint");
    a.Userid = fieldNoNull(e, "Userid");
    a.UserFace = fieldNoNull(e, "UserFace");
    return a;
}

OrderSummary ResponseDecoder::orderSummary(const json& e) {
    OrderSummary o;
    o.OrderNum = field(e, "OrderNum");
    o.MoneySum = field(e, "MoneySum");
    o.TotalPoint = field(e, "TotalPoint");
    o.MoneyTotal = field(e, "MoneyTotal");
    return o;
}

NewsItem ResponseDecoder::newsItem(const json& e) {
    NewsItem f;
    // A list row keeps "typeid" in the image field and "title" in four fields.
    f.classId = field(e, "id");
    f.classImg = field(e, "typeid");
    f.classTitle = field(e, "title");
    f.classUrl = field(e, "title");
    f.classPingFen = field(e, "title");
    f.classTeacherName = field(e, "title");
    f.classTimeLength = field(e, "pubdate");
    return f;
}

NewsItem ResponseDecoder::headline(const json& e) {
    NewsItem f;
    f.classId = field(e, "id");
    f.classImg = field(e, "litpic");
    f.classTitle = field(e, "title");
    // A headline's URL field holds its "id", not a URL.
    f.classUrl = field(e, "id");
    f.classPingFen = field(e, "title");
    f.classTeacherName = field(e, "title");
    f.classTimeLength = field(e, "pubdate");
    return f;
}

NewsItem ResponseDecoder::article(const json& e) {
    NewsItem f;
    // An article keeps "pubdate" in both the id and the time field, "description" in the image
    // field and "body" in the URL field.
    f.classId = field(e, "pubdate");
    f.classImg = field(e, "description");
    f.classTitle = field(e, "title");
    f.classUrl = field(e, "body");
    f.classPingFen = field(e, "title");
    f.classTeacherName = field(e, "title");
    f.classTimeLength = field(e, "pubdate");
    return f;
}

MyCourse ResponseDecoder::myClass(const json& e) {
    MyCourse c;
    c.classId = field(e, "classid");
    c.classLearning = field(e, "learning");
    c.classTitle = field(e, "classtitle");
    c.classUserId = field(e, "userid");
    c.classUserName = field(e, "username");
    c.classTeacher = field(e, "teacher");
    c.classTimelength = field(e, "timelength");
    c.classImageUrl = field(e, "classimg");
    c.classPresent = field(e, "present");
    return c;
}

MyCourse ResponseDecoder::packageClass(const json& e) {
    MyCourse c;
    // Only five keys are read. Learning, user name, image and present stay empty.
    c.classId = field(e, "classid");
    c.classTitle = field(e, "classtitle");
    c.classUserId = field(e, "userid");
    c.classTeacher = field(e, "teacher");
    c.classTimelength = field(e, "timelength");
    return c;
}

CourseLesson ResponseDecoder::lesson(const json& e) {
    CourseLesson l;
    l.downLoadurl = field(e, "downLoadurl");
    l.fileurl = field(e, "fileurl");
    // These three keys become plain numbers, 0 when missing, unlike the Text fields of the same
    // record.
    l.lessionsid = int32Field(e, "lessionsid");
    l.lessionstitle = field(e, "lessionstitle");
    l.teacherid = int32Field(e, "teacherid");
    l.teachername = field(e, "teachername");
    l.timelength = int32Field(e, "timelength");
    return l;
}

void ResponseDecoder::decode(std::string_view body, const std::string& identify, const DelegateRef& delegate,
                             std::optional<RecordList>& classItems) {
    // Each call looks the delegate up again: a callback may make the screen go away.
    auto call = [&](auto&& fn) {
        // A null delegate skips the callback without error.
        if (AnswerReceiver* d = delegate.get()) fn(*d);
    };

    bool bodyWasUtf8 = false;
    std::optional<std::string> text;
    // An oversized body skips opening and takes the failure path below.
    if (body.size() <= kMaxAnswerBytes) text = Envelope::open(body, &bodyWasUtf8);
    if (!text) {
        // classItems is not assigned on this path, so it keeps whatever the caller passed in.
        call([](AnswerReceiver& d) { d.getDidFailWithError(std::nullopt); });
        return;
    }

    json answer = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!answer.is_object()) answer = json::object();

    // The list is created before any branch, so a callback receiving classItems sees an empty list
    // unless a branch resets it.
    classItems = RecordList{};
    RecordList& items = *classItems;

    if (!bodyWasUtf8) {
        // A body that was not UTF-8 ends here. The delegate gets a null array even though
        // classItems holds an empty list.
        call([&](AnswerReceiver& d) { d.getJson(answer); });
        call([](AnswerReceiver& d) { d.getArray(std::nullopt); });
        return;
    }

    // Play-mode flag hand-over: the flag a lesson player set says that the answer came.
    long long returncode = answer.contains("returncode") ? integerOf(answer["returncode"]) : 0;
    Preferences& prefs = Preferences::standard();
    // A missing returncode counts as 0, so any answer without one sets the preference while its
    // stored value reads as 0.
    if (returncode < 1 && prefs.integerForKey("returncode") == 0) prefs.setObject("returncode", "1");

    // Open lessons never end the walk, so they stay at the front of whatever list a later key
    // delivers.
    appendRecords(answer, "openclass_list", items, openLesson);

    if (auto it = answer.find("orderList"); it != answer.end()) {
        if (it->is_array()) {
            // Any open lessons from above come before these raw entries.
            appendRaw(*it, items);
        } else {
            // An orderList that is not an array hands getArray a null list.
            classItems.reset();
        }
        // The whole answer first: the order list pages by its "next".
        call([&](AnswerReceiver& d) { d.getJson(answer); });
        call([&](AnswerReceiver& d) { d.getArray(classItems); });
        return;
    }

    // These three keys never end the walk, so their records can reach the account, order or final
    // callbacks.
    appendRecords(answer, "Market_classlist", items, courseSummary);
    appendRecords(answer, "keyword_classlist", items, courseSummary);
    appendRecords(answer, "classdel", items, classDetails);

    if (answer.contains("account_list")) {
        // The key alone ends the walk. If it holds no array, the callback still fires with
        // whatever records came before.
        appendRecords(answer, "account_list", items, account);
        call([&](AnswerReceiver& d) { d.getArrayUserInfo(items); });
        return;
    }

    if (auto it = answer.find("orderinfo"); it != answer.end()) {
        if (it->is_array()) {
            appendRaw(*it, items);
        } else if (it->is_string() && (*it == "null" || *it == "-2")) {
            classItems.reset();
        }
        call([&](AnswerReceiver& d) { d.getArray(classItems); });
        return;
    }

    if (answer.contains("CreateOrderinfo")) {
        appendRecords(answer, "CreateOrderinfo", items, orderSummary);
        call([&](AnswerReceiver& d) { d.getArrayOrdernum(items); });
        return;
    }

    if (answer.contains("openclass_list_1")) {
        // At most the first two array entries are looked at (see appendRecords).
        appendRecords(answer, "openclass_list_1", items, openLesson, 2);
        call([&](AnswerReceiver& d) { d.getArrayClass(items); });
        return;
    }

    if (answer.contains("consult_list_arr")) {
        appendRecords(answer, "consult_list_arr", items, newsItem);
        using Tagged = void (AnswerReceiver::*)(const RecordList&);
        // Only these four identify values end the walk here. Any other value falls through with
        // the news items left in the list for the final getArray.
        Tagged tagged = identify == "guokao"     ? &AnswerReceiver::getArrayGuokao
                        : identify == "xingce"   ? &AnswerReceiver::getArrayXingce
                        : identify == "shenglun" ? &AnswerReceiver::getArrayShenglun
                        : identify == "mianshi"  ? &AnswerReceiver::getArrayMianshi
                                                 : nullptr;
        if (tagged) {
            call([&](AnswerReceiver& d) { (d.*tagged)(items); });
            return;
        }
    }

    // Articles do not end the walk. They reach either the headline callback or the final one.
    appendRecords(answer, "consult_article", items, article);

    if (answer.contains("headline_arr")) {
        // At most the first three array entries are looked at, so non-objects among them reduce
        // the count.
        appendRecords(answer, "headline_arr", items, headline, 3);
        call([&](AnswerReceiver& d) { d.getArrayHeadline(items); });
        return;
    }

    appendRecords(answer, "classlist", items, myClass);
    appendRecords(answer, "lessonlist", items, lesson);
    appendRecords(answer, "pactclass", items, packageClass);

    // The fallback for answers that match no ending key: the whole object first, then the list.
    call([&](AnswerReceiver& d) { d.getJson(answer); });
    call([&](AnswerReceiver& d) { d.getArray(classItems); });
}

}  // namespace ql
