/*
 * Tests ResponseDecoder::decode on bodies built the way the service builds them: JSON text whose
 * non-ASCII characters become percent escapes of their GB18030 bytes, then encrypted with
 * Envelope::TripleDES. Each decode goes to a fresh Recorder, which logs every callback as one text
 * line and keeps the last JSON answer and record list, so a test compares the call log and then
 * inspects the typed records. Before each test the fixture clears the standard Preferences and
 * sets "returncode" to "1". Other tests cover how account values pass to
 * Account::keepAccountValues and how DelegateRef behaves when the receiver is destroyed
 * mid-decode.
 */
#include "account/Account.h"
#include "api/ResponseDecoder.h"
#include "platform/Preferences.h"
#include "protocol/Envelope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iconv.h>

using namespace ql;
using nlohmann::json;

namespace {

// The GB18030 escapes of one UTF-8 character, through iconv.
std::string testGB18030Escape(const std::string& utf8) {
    // GB18030 encodes one character in at most four bytes, so a 16-byte buffer holds any single
    // converted character.
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    char out[16];
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = sizeof out;
    char* o = out;
    // One iconv call converts the whole input and moves o one past the last byte written, so [out,
    // o) is the encoded character.
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    std::string escaped;
    char buf[4];
    // Each output byte becomes "%" plus two uppercase hex digits. buf's four bytes fit those three
    // characters and the terminator, so a two-byte result becomes six characters.
    for (char* p = out; p < o; ++p) {
        std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(*p));
        escaped += buf;
    }
    return escaped;
}

// Writes every callback as one line: name, then the record count or "nothing".
struct Recorder : AnswerReceiver {
    // Callback log in arrival order. Tests compare it whole, so an extra or missing callback fails
    // the test.
    std::vector<std::string> calls;
    // The argument of the last getJson call, which stays nullopt when getJson was never called.
    std::optional<json> answer;
    // Items of the last list-style callback. getArray without items leaves this as it was.
    RecordList records;

    // Shared by all list callbacks: the log line carries the item count, e.g. "getArrayClass 2".
    void list(const char* name, const RecordList& items) {
        calls.push_back(std::string(name) + " " + std::to_string(items.size()));
        records = items;
    }
    void getJson(const std::optional<json>& a) override {
        // A JSON object's size is its key count, so "getJson 2" means an answer with two top-level
        // keys.
        calls.push_back(a ? "getJson " + std::to_string(a->size()) : "getJson nothing");
        answer = a;
    }
    void getArray(const std::optional<RecordList>& items) override {
        if (items) list("getArray", *items); else calls.push_back("getArray nothing");
    }
    void getArrayClass(const RecordList& i) override { list("getArrayClass", i); }
    void getArrayHeadline(const RecordList& i) override { list("getArrayHeadline", i); }
    void getArrayGuokao(const RecordList& i) override { list("getArrayGuokao", i); }
    void getArrayXingce(const RecordList& i) override { list("getArrayXingce", i); }
    void getArrayShenglun(const RecordList& i) override { list("getArrayShenglun", i); }
    void getArrayMianshi(const RecordList& i) override { list("getArrayMianshi", i); }
    void getArrayOrdernum(const RecordList& i) override { list("getArrayOrdernum", i); }
    void getArrayUserInfo(const RecordList& i) override { list("getArrayUserInfo", i); }
    // Only records whether an error object came with the failure, not what it holds.
    void getDidFailWithError(const std::optional<HttpError>& e) override {
        calls.push_back(e ? "fail error" : "fail nothing");
    }
};

// Seals JSON text the way the service does: non-ASCII characters as GB18030 escapes.
std::string seal(const std::string& jsonText) {
    // ASCII bytes are copied as they are. Each multi-byte UTF-8 character is replaced by its
    // GB18030 escape.
    std::string escaped;
    for (size_t i = 0; i < jsonText.size();) {
        auto c = static_cast<unsigned char>(jsonText[i]);
        if (c < 0x80) {
            escaped.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // The lead byte gives the UTF-8 sequence length: 0xF0 and up means 4 bytes, 0xE0 and up
        // means 3, anything else 2. So a character led by 0xE8 sends three bytes to
        // testGB18030Escape.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        escaped += testGB18030Escape(jsonText.substr(i, len));
        i += len;
    }
    // The encryption result is dereferenced without a check, so every sealed body depends on
    // TripleDES succeeding here.
    return *Envelope::TripleDES(escaped, Envelope::kEncrypt);
}

// Builds an array of n copies of entry, so a test controls how many records the decoder sees.
json entries(int n, const json& entry) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(entry);
    return a;
}

class ResponseDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::standard().clear();
        // With the flag already "1", the play-mode hand-over leaves Preferences unchanged unless a
        // test sets it to "0" first.
        Preferences::standard().setObject("returncode", "1");  // no hand-over unless a test asks
    }
    // Serialises the answer with dump() and seals it, so the decoder gets the same bytes the
    // service would send.
    std::vector<std::string> decode(const json& answer, const std::string& identify = {}) {
        return decodeBody(seal(answer.dump()), identify);
    }
    std::vector<std::string> decodeBody(const std::string& body, const std::string& identify = {}) {
        // A fresh Recorder and an emptied items slot keep each call's log and records free of
        // earlier decodes.
        rec = Recorder{};
        items.reset();
        // DelegateRef wraps the raw pointer to rec. items is passed in and receives whatever the
        // decoder writes back.
        ResponseDecoder::decode(body, identify, DelegateRef(&rec), items);
        return rec.calls;
    }
    Recorder rec;
    std::optional<RecordList> items;
};

using Calls = std::vector<std::string>;

}  // namespace

// Each case sets a sealed answer and an identify value and expects the exact callback log.
// Identify only changes the outcome for consult_list_arr, where "xingce", "mianshi", "guokao" and
// "shenglun" choose their own callbacks and "" falls back to getJson plus getArray.
TEST_F(ResponseDecoderTest, KeysChooseTheCallbacks) {
    json lesson = {{"netopenclassid", "7"}, {"netopenclasstitle", "行测速算"}};
    json news = {{"id", "1"}, {"title", "公告"}, {"pubdate", "1700000000"}};
    struct Case { json answer; std::string identify; Calls expected; };
    // The expected counts need not equal the entry counts: five openclass_list_1 entries report 2
    // and five headline_arr entries report 3, while the text "null" under orderList reports no
    // array at all.
    std::vector<Case> cases = {
        {{{"openclass_list", entries(5, lesson)}}, "", {"getJson 1", "getArray 5"}},
        {{{"openclass_list_1", entries(5, lesson)}}, "", {"getArrayClass 2"}},
        {{{"headline_arr", entries(5, news)}}, "", {"getArrayHeadline 3"}},
        {{{"orderList", "null"}}, "", {"getJson 1", "getArray nothing"}},
        {{{"orderList", json::array()}}, "", {"getJson 1", "getArray 0"}},
        {{{"orderList", entries(2, {{"OrderNum", "A1"}})}}, "", {"getJson 1", "getArray 2"}},
        {{{"orderinfo", "-2"}}, "", {"getArray nothing"}},
        {{{"orderinfo", "null"}}, "", {"getArray nothing"}},
        {{{"orderinfo", "other"}}, "", {"getArray 0"}},
        {{{"orderinfo", nullptr}}, "", {"getArray 0"}},
        {{{"consult_list_arr", "null"}}, "xingce", {"getArrayXingce 0"}},
        {{{"consult_list_arr", "null"}}, "", {"getJson 1", "getArray 0"}},
        {{{"consult_list_arr", entries(4, news)}}, "mianshi", {"getArrayMianshi 4"}},
        {{{"consult_list_arr", entries(4, news)}}, "guokao", {"getArrayGuokao 4"}},
        {{{"consult_list_arr", entries(1, news)}}, "shenglun", {"getArrayShenglun 1"}},
        {{{"CreateOrderinfo", entries(1, {{"OrderNum", "Q1"}})}}, "", {"getArrayOrdernum 1"}},
        {{{"classlist", {{"classid", "1"}}}}, "", {"getJson 1", "getArray 0"}},
        {{{"classlist", entries(2, {{"classid", "1"}})}, {"pactclass", entries(1, {{"classid", "9"}})}},
         "", {"getJson 2", "getArray 3"}},
        // Steps run in order: open-class records are collected before a later key stops.
        {{{"openclass_list", entries(2, lesson)}, {"headline_arr", entries(1, news)}}, "",
         {"getArrayHeadline 3"}},
        // A stop in an earlier step skips the keys of later steps.
        {{{"orderList", json::array()}, {"headline_arr", entries(1, news)}}, "", {"getJson 2", "getArray 0"}},
        {{{"unknown", 1}}, "", {"getJson 1", "getArray 0"}},
        // Entries that are not objects are skipped.
        {{{"lessonlist", {1, "x", {{"lessionsid", "3"}}}}}, "", {"getJson 1", "getArray 1"}},
    };
    // The dumped answer and identify are streamed into the failure message so a failing row can be
    // identified.
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.answer, c.identify), c.expected) << c.answer.dump() << " / " << c.identify;
    }
}

// Bodies that cannot be read as answers fall into three outcomes: an empty object with no list, an
// empty object with an empty list, or a failure with no error object.
TEST_F(ResponseDecoderTest, BodiesThatAreNotAnswers) {
    // Not UTF-8: an empty answer object and nothing.
    EXPECT_EQ(decodeBody(std::string("\xff\xfe\xfd", 3)), (Calls{"getJson 0", "getArray nothing"}));
    // Not an envelope (an HTML error page) or not JSON: an empty object and an empty list.
    EXPECT_EQ(decodeBody("<html><body>500 Internal Server Error</body></html>"), (Calls{"getJson 0", "getArray 0"}));
    // A sealed JSON array is valid JSON but not an object, and it is handled like text that is not
    // JSON.
    EXPECT_EQ(decodeBody(seal("[1,2,3]")), (Calls{"getJson 0", "getArray 0"}));
    // Truncated JSON that would open with a known key still gives an empty object and an empty
    // list, not a partial answer.
    EXPECT_EQ(decodeBody(seal("{\"openclass_list\":")), (Calls{"getJson 0", "getArray 0"}));
    // Deciphers to bytes that are not UTF-8, or escapes that are not GB18030: cannot be opened.
    EXPECT_EQ(decodeBody(*Envelope::TripleDES(std::string("{\"a\":\"\xff\"}"), Envelope::kEncrypt)),
              (Calls{"fail nothing"}));
    // The escapes decipher correctly but are not valid GB18030, so the text cannot be converted
    // and decode reports a failure.
    EXPECT_EQ(decodeBody(seal("{\"a\":\"%FF%FF\"}")), (Calls{"fail nothing"}));
    // A body two bytes over kMaxAnswerBytes is reported as a failure with no error object.
    EXPECT_EQ(decodeBody(std::string(kMaxAnswerBytes + 2, 'A')), (Calls{"fail nothing"}));
}

// Checks how answer fields land in the typed record structs: numbers against strings, null against
// absent, and renamed fields.
TEST_F(ResponseDecoderTest, FieldMappings) {
    decode({{"Market_classlist", {{{"NetclassId", 12}, {"TypeName", "国考"}, {"Title", "申论精讲"},
                                   {"TimeLength", "40"}, {"Price", "980"}, {"ActualPrice", "680"}}}}});
    ASSERT_EQ(rec.records.size(), 1u);
    const auto& course = std::get<CourseSummary>(rec.records[0]);
    // NetclassId was sent as the number 12, and textOf still renders it as "12".
    EXPECT_EQ(*course.NetclassId, 12);  // a number stays a number
    EXPECT_EQ(textOf(course.NetclassId), "12");
    EXPECT_EQ(textOf(course.TypeName), "国考");
    EXPECT_EQ(textOf(course.TimeLength), "40");
    EXPECT_EQ(textOf(course.Price), "980");
    EXPECT_EQ(textOf(course.ActualPrice), "680");

    decode({{"CreateOrderinfo", {{{"OrderNum", "Q20261213"}, {"MoneySum", "680"}, {"TotalPoint", 0}}}}});
    const auto& order = std::get<OrderSummary>(rec.records.at(0));
    EXPECT_EQ(textOf(order.OrderNum), "Q20261213");
    EXPECT_EQ(textOf(order.MoneySum), "680");
    // MoneyTotal was not in the answer, so it stays absent rather than defaulting.
    EXPECT_FALSE(order.MoneyTotal.has_value());

    decode({{"lessonlist", {{{"lessionsid", "0042"}, {"teacherid", 7}, {"timelength", "abc"}, {"fileurl", nullptr}}}}});
    const auto& l = std::get<CourseLesson>(rec.records.at(0));
    // "0042" becomes 42 and the non-numeric "abc" under timelength becomes 0, so integer fields
    // tolerate strings and bad text.
    EXPECT_EQ(l.lessionsid, 42);
    EXPECT_EQ(l.teacherid, 7);
    EXPECT_EQ(l.timelength, 0);
    // Outside account answers a JSON null is kept as a present value holding null. A key that is
    // missing, like downLoadurl, stays absent.
    ASSERT_TRUE(l.fileurl.has_value());  // a null stays null outside account answers
    EXPECT_TRUE(l.fileurl->is_null());
    EXPECT_FALSE(l.downLoadurl.has_value());

    // consult_article stores pubdate in classId, body in classUrl and description in classImg. The
    // title has no checked field here.
    decode({{"consult_article", {{{"pubdate", "1700000000"}, {"description", "摘要"}, {"title", "标题"}, {"body", "<p>正文</p>"}}}}});
    const auto& a = std::get<NewsItem>(rec.records.at(0));
    EXPECT_EQ(textOf(a.classId), "1700000000");
    EXPECT_EQ(textOf(a.classUrl), "<p>正文</p>");
    EXPECT_EQ(textOf(a.classImg), "摘要");

    decode({{"openclass_list", {{{"netopenclassid", "1"}}}}});
    // classImg ends up absent even though the decoder first sets "play.png", because a later
    // assignment overwrites it.
    EXPECT_FALSE(std::get<Lesson>(rec.records.at(0)).classImg.has_value());  // "play.png" overwritten
}

// The decoder only reads the account answer; the account code keeps its values.
TEST_F(ResponseDecoderTest, AccountAnswerIsKeptByTheAccountCode) {
    auto& prefs = Preferences::standard();
    prefs.setObject("UserFace", "old.png");
    json entry = {{"UserName", nullptr}, {"UserMobile", nullptr}, {"UserTelePhone", "010-6688"},
                  {"Userpoint", 120}, {"Userid", 5301}, {"UserFace", nullptr}};
    // account_list goes only to getArrayUserInfo, with no getJson call before it.
    EXPECT_EQ(decode({{"account_list", {entry}}}), (Calls{"getArrayUserInfo 1"}));
    const auto& acc = std::get<AccountRecord>(rec.records.at(0));
    EXPECT_FALSE(acc.UserName.has_value());  // null reads as absent
    EXPECT_FALSE(acc.UserMobile.has_value());
    EXPECT_EQ(textOf(acc.UserTelePhone), "010-6688");
    EXPECT_EQ(*acc.Userpoint, 120);
    // Decoding writes nothing to Preferences: Userpoint is not yet stored and the old UserFace
    // survives.
    EXPECT_FALSE(prefs.contains("Userpoint"));
    EXPECT_EQ(prefs.stringForKey("UserFace"), "old.png");

    // keepAccountValues stores the records: Userpoint keeps its number 120, Userid 5301 is stored
    // as the text "5301" under True_userid, and the null UserFace removes the stored "old.png".
    Account::keepAccountValues(rec.records);
    EXPECT_EQ(*prefs.objectForKey("Userpoint"), 120);
    EXPECT_EQ(prefs.stringForKey("True_userid"), "5301");
    EXPECT_FALSE(prefs.contains("UserFace"));
}

TEST_F(ResponseDecoderTest, PlayModeFlagHandOver) {
    auto& prefs = Preferences::standard();
    // With the flag at "0", an answer whose openclass_list is the text "null" sets it back to "1".
    prefs.setObject("returncode", "0");
    decode({{"openclass_list", "null"}});
    EXPECT_EQ(prefs.stringForKey("returncode"), "1");

    prefs.setObject("returncode", "0");
    // The flag stays at "0" when the answer's own returncode is "1".
    decode({{"returncode", "1"}});  // a successful answer keeps the flag
    EXPECT_EQ(prefs.stringForKey("returncode"), "0");
}

// The receiver destroys itself inside getJson through the owning unique_ptr. DelegateRef must
// notice this and skip the getArray call that would otherwise follow.
TEST_F(ResponseDecoderTest, DelegateGoneMidwayIsNotCalledAgain) {
    struct SelfDestructing : AnswerReceiver {
        std::unique_ptr<SelfDestructing>* owner;
        int* arrays;
        void getJson(const std::optional<json>&) override { owner->reset(); }
        void getArray(const std::optional<RecordList>&) override { ++*arrays; }
    };
    int arrays = 0;
    auto d = std::make_unique<SelfDestructing>();
    d->owner = &d;
    d->arrays = &arrays;
    DelegateRef ref(d.get());
    // The sealed "{}" would normally produce getJson followed by getArray, as the unknown-key row
    // of the table shows.
    ResponseDecoder::decode(seal("{}"), "", ref, items);
    // d was reset from inside the callback, and arrays staying 0 proves getArray never reached the
    // destroyed object.
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(arrays, 0);
}
