// Payment in the client core: the order string and its signature, the result URL and its check
// for the order being paid, and the hand-off to the payment client of a running qinglan-service.

#include "api/Endpoints.h"
#include "ServiceControl.h"
#include "ClientTest.h"
#include "database/LocalDatabase.h"
#include "database/PaymentsInProgress.h"
#include "orders/Checkout.h"
#include "payment/PaymentClient.h"
#include "payment/PaymentOrder.h"
#include "payment/PaymentResult.h"
#include "platform/FileUtil.h"
#include "platform/Preferences.h"
#include "platform/RunLoop.h"
#include "protocol/Envelope.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

using namespace ql;
using namespace std::chrono_literals;

namespace {

// The demo keys of the service's seed data.
nlohmann::json demoKeys() {
    static const nlohmann::json keys =
        nlohmann::json::parse(*readWholeFile(std::string(QINGLAN_SOURCE_DIR) + "/resources/service/payment-keys.json"));
    return keys;
}

PaymentSettings demoSettings() {
    nlohmann::json extra = {{"payment",
                             {{"partner", demoKeys()["partner"]},
                              {"merchantKey", demoKeys()["merchant"]["privateKey"]},
                              {"serviceKey", demoKeys()["paymentService"]["publicKey"]}}}};
    return PaymentSettings::fromConfig(extra, "127.0.0.1:8701");
}

// A 9000 result for `text`, signed with `key` (the payment service's unless stated).
PaymentResult signedResult(const std::string& text, const char* pair = "paymentService") {
    PaymentResult r;
    r.status = kStatusPaid;
    r.memo = kPaidMessage;
    r.resultText = text;
    r.signature = *RsaSigningKey::fromPkcs8Base64(demoKeys()[pair]["privateKey"].get<std::string>())->sign(text);
    return r;
}

}  // namespace

TEST(PaymentOrder, OrderStringAndSignedString) {
    auto settings = demoSettings();
    PaymentOrder order{"20260101000042", "299"};
    const std::string expected =
        "partner=\"5326017400001024\"&seller=\"5326017400001024\"&out_trade_no=\"20260101000042\""
        "&subject=\"20260101000042\"&body=\"青岚网校，乐享学习\"&total_fee=\"299\""
        "&notify_url=\"http://127.0.0.1:8701/API/qlmobile/AliSecurity/notify_url.php\"";
    EXPECT_EQ(order.orderString(settings), expected);

    // The signature is the one OpenSSL's command line makes with the same key, percent-encoded.
    qltest::TempDir dir;
    std::string body = demoKeys()["merchant"]["privateKey"];
    std::string pem = "-----BEGIN PRIVATE KEY-----\n";
    for (size_t i = 0; i < body.size(); i += 64) pem += body.substr(i, 64) + "\n";
    pem += "-----END PRIVATE KEY-----\n";
    std::ofstream(dir.path() / "key.pem") << pem;
    std::ofstream(dir.path() / "text", std::ios::binary) << expected;
    auto made = qltest::runProgram({"/bin/sh", "-c", "openssl dgst -sha1 -sign '" + (dir.path() / "key.pem").string() + "' '" +
                                                    (dir.path() / "text").string() + "' | openssl base64 -A"});
    ASSERT_EQ(made.status, 0) << made.err;
    std::string signature = made.out.substr(0, made.out.find('\n'));
    EXPECT_EQ(order.signedString(settings), expected + "&sign=\"" + percentEncodeAll(signature) + "\"&sign_type=\"RSA\"");
    EXPECT_EQ(signature.back(), '=');  // a 1024-bit signature always ends in one '='

    // Every character but letters and digits goes as %XX.
    EXPECT_EQ(percentEncodeAll("aZ09+/="), "aZ09%2B%2F%3D");
    EXPECT_EQ(percentEncodeAll("，"), "%EF%BC%8C");
    EXPECT_EQ(percentDecodeStrict("%2B%2f+"), "+/+");
    EXPECT_FALSE(percentDecodeStrict("%2"));
    EXPECT_FALSE(percentDecodeStrict("%zz"));

    // Without a partner id or a usable merchant key there is nothing to sign with.
    auto noPartner = settings;
    noPartner.partner.clear();
    EXPECT_FALSE(noPartner.hasPartner());
    EXPECT_FALSE(order.signedString(noPartner));
    EXPECT_FALSE(PaymentSettings::fromConfig({{"payment", {{"partner", "1"}, {"merchantKey", "bm90IGEga2V5"}}}}, "h:1").merchantKey);
    EXPECT_FALSE(PaymentSettings::fromConfig(nlohmann::json::object(), "h:1").hasPartner());

    // The WAP page's query carries each value percent-encoded.
    EXPECT_EQ(PaymentOrder({"2026&1", "12.5"}).wapPaymentAddress(settings, "20261"),
              "http://127.0.0.1:8701/api/qlmobile/wappay2/alipayto.php?out_user=20261&total_fee=12%2E5"
              "&out_trade_no=2026%261&subject=2026%261");
}

TEST(PaymentOrder, KeysAndAmounts) {
    // The public key is read with or without spaces and line breaks, and with PEM armour lines.
    std::string key = demoKeys()["paymentService"]["publicKey"];
    std::string spaced;
    for (size_t i = 0; i < key.size(); i += 40) spaced += key.substr(i, 40) + (i % 80 ? " \n" : "\r\n ");
    auto text = "支付结果";
    auto signature = *RsaSigningKey::fromPkcs8Base64(demoKeys()["paymentService"]["privateKey"].get<std::string>())->sign(text);
    for (const std::string& form : {key, spaced, "-----BEGIN PUBLIC KEY-----\n" + spaced + "\n-----END PUBLIC KEY-----\n"}) {
        auto verifying = RsaVerifyingKey::fromSpkiBase64(form);
        ASSERT_TRUE(verifying) << form;
        EXPECT_TRUE(verifying->verify(text, signature));
    }
    EXPECT_FALSE(RsaVerifyingKey::fromSpkiBase64(key.substr(0, key.size() - 8)));
    EXPECT_FALSE(RsaVerifyingKey::fromSpkiBase64(demoKeys()["merchant"]["privateKey"].get<std::string>()));
    EXPECT_FALSE(RsaSigningKey::fromPkcs8Base64(key));

    struct Case { const char* a; const char* b; bool same; };
    for (const auto& c : {Case{"299", "299.00", true}, Case{"0299.50", "299.5", true}, Case{"299", "299.5", false},
                          Case{"1", "299", false}, Case{"299", "", false}, Case{"2 99", "299", false}, Case{"299.", "299", false}})
        EXPECT_EQ(PaymentOrder::sameAmount(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(PaymentResult, VerificationTable) {
    auto settings = demoSettings();
    PaymentOrder order{"20260101000042", "299"};
    std::string text = order.orderString(settings) + "&success=\"true\"";
    auto valid = signedResult(text);

    auto alteredText = valid;
    alteredText.resultText.replace(alteredText.resultText.find("success=\"true\""), 14, "success=\"TRUE\"");
    auto alteredSignature = valid;
    alteredSignature.signature[10] = alteredSignature.signature[10] == 'A' ? 'B' : 'A';
    auto notBase64 = valid;
    notBase64.signature = "%%%";
    auto unsignedResult = valid;
    unsignedResult.signature.clear();
    std::string otherPartner = text;
    for (size_t at = otherPartner.find(settings.partner); at != std::string::npos; at = otherPartner.find(settings.partner))
        otherPartner.replace(at, settings.partner.size(), "2088000000000000");

    struct Case { const char* name; PaymentResult result; PaymentOrder beingPaid; PaymentVerdict::Outcome outcome; };
    using O = PaymentVerdict::Outcome;
    const Case cases[] = {
        {"valid", valid, order, O::Paid},
        {"same amount written otherwise", valid, {"20260101000042", "299.00"}, O::Paid},
        {"altered text", alteredText, order, O::BadSignature},
        {"altered signature", alteredSignature, order, O::BadSignature},
        {"not Base64", notBase64, order, O::BadSignature},
        {"no signature", unsignedResult, order, O::BadSignature},
        {"other key", signedResult(text, "merchant"), order, O::BadSignature},
        // A signed success replayed for another order, or paid with a smaller amount.
        {"other order", valid, {"20260101000043", "299"}, O::BadSignature},
        {"other amount", signedResult(PaymentOrder{"20260101000042", "1"}.orderString(settings) + "&success=\"true\""), order,
         O::BadSignature},
        // Signed by the payment service, but not a success of ours: it says nothing of success, or
        // says otherwise, or is another merchant's, or gives a field twice.
        {"no success field", signedResult(order.orderString(settings)), order, O::BadSignature},
        {"success false", signedResult(order.orderString(settings) + "&success=\"false\""), order, O::BadSignature},
        {"other partner", signedResult(otherPartner), order, O::BadSignature},
        {"order given twice", signedResult(text + "&out_trade_no=\"20260101000042\""), order, O::BadSignature},
        {"amount given twice", signedResult(text + "&total_fee=\"299\""), order, O::BadSignature},
        {"success given twice", signedResult(order.orderString(settings) + "&success=\"false\"&success=\"true\""), order,
         O::BadSignature},
    };
    for (const auto& c : cases) {
        auto verdict = c.result.check(c.beingPaid, settings);
        EXPECT_EQ(verdict.outcome, c.outcome) << c.name;
        EXPECT_EQ(verdict.message, c.outcome == O::Paid ? "支付成功" : "签名错误") << c.name;
        // Each survives the trip through its URL unchanged.
        auto back = PaymentResult::fromUrl(c.result.toUrl(kAppUrlScheme));
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->check(c.beingPaid, settings).outcome, c.outcome) << c.name;
    }
    auto noServiceKey = settings;
    noServiceKey.serviceKey.reset();
    EXPECT_EQ(valid.check(order, noServiceKey).outcome, O::BadSignature);
}

TEST(PaymentResult, StatusPaths) {
    auto settings = demoSettings();
    PaymentOrder order{"20260101000042", "299"};
    auto paid = signedResult(order.orderString(settings) + "&success=\"true\"");
    EXPECT_TRUE(PaymentResult::fromUrl(paid.toUrl("QLWXSchemes"))->check(order, settings).paid());

    auto cancelled = PaymentResult::fromUrl("QLWXSchemes://safepay/?resultStatus=6001&memo=" + percentEncodeAll("用户中途取消"));
    ASSERT_TRUE(cancelled);
    auto verdict = cancelled->check(order, settings);
    EXPECT_EQ(verdict.outcome, PaymentVerdict::Outcome::NotPaid);
    EXPECT_EQ(verdict.status, 6001);
    EXPECT_EQ(verdict.message, "用户中途取消");
    EXPECT_TRUE(PaymentResult::fromUrl("qlwxschemes://SafePay?resultStatus=6001&extra=1#x"));  // host in any case; unknown keys ignored

    for (const char* url : {"QLWXSchemes://safepay/", "QLWXSchemes://safepay/?memo=x", "QLWXSchemes://safepay/?resultStatus=90x0",
                            "QLWXSchemes://safepay/?resultStatus=9000&resultStatus=6001", "QLWXSchemes://safepay/?resultStatus=%G0",
                            "QLWXSchemes://safepay/?resultStatus=9000&memo=%FF", "QLWXSchemes://safepay/?resultStatus",
                            "QLWXSchemes://safepay/?resultStatus=9000&result=a&sign=b&sign_type=DSA"}) {
        auto r = PaymentResult::fromUrl(url);
        ASSERT_TRUE(r) << url;
        auto v = r->check(order, settings);
        EXPECT_EQ(v.status, 4006) << url;
        EXPECT_EQ(v.message, "订单支付失败") << url;
        EXPECT_FALSE(v.paid());
    }
    for (const char* url : {"QLWXSchemes://notsafepay/?resultStatus=9000", "QLWXSchemes://other/?resultStatus=9000",
                            "safepay/?resultStatus=9000", "", "QLWXSchemes://"})
        EXPECT_FALSE(PaymentResult::fromUrl(url)) << url;
}

namespace {

// The payment client of a running service, and orders made at its order service.
class PaymentHandoffTest : public qltest::ClientTest<RunLoop> {
protected:
    PaymentOrder createOrder(const std::string& courses = "10002") {
        std::string params = "currentusername=kaoshi2026&currentuserid=20261&strClassId=" + courses +
                             "&ConSignee=张三&Province=beijing&City=1&Address=北京&tel=&Phone=13811112026&ZipCode=100083"
                             "&Email=&InvoiceHead=&Discount=0&IFDiscount=0&Total=0";
        HttpRequestOptions request;
        request.url = Endpoints::apiUrl(Host::Main, "order_buy3.php", params);
        request.useResponseCache = false;
        auto answer = nlohmann::json::parse(Envelope::open(httpLoadSync(request).response.body).value_or(""), nullptr, false);
        if (!answer.is_object() || !answer["CreateOrderinfo"].is_array()) return {};
        const auto& first = answer["CreateOrderinfo"][0];
        return {first["OrderNum"], first["MoneySum"]};
    }
    bool orderPaid(const PaymentOrder& order) {
        const auto records = qltest::controlGet(mainHost(), "/control/records?kind=notify");
        for (const auto& r : records["records"])
            if (r["data"]["orderNum"] == order.orderNumber && r["data"]["accepted"] == true) return true;
        return false;
    }
    // Presses a button of the confirmation page and returns the result URL it sends the browser to.
    std::string press(const std::string& pageUrl, const char* action) {
        httplib::Client web("http://" + mainHost());
        std::string ticket = pageUrl.substr(pageUrl.find("ticket=") + 7);
        auto res = web.Post(std::string("/payclient/") + action, "ticket=" + ticket, "application/x-www-form-urlencoded");
        if (!res) return {};
        std::smatch m;
        if (!std::regex_search(res->body, m, std::regex("id=\"back\" href=\"([^\"]*)\""))) return {};
        return std::regex_replace(m[1].str(), std::regex("&amp;"), "&");
    }
};

}  // namespace

TEST_F(PaymentHandoffTest, ConfirmedPaymentIsPaid) {
    auto settings = PaymentSettings::current();
    ASSERT_TRUE(settings.hasPartner());
    auto order = createOrder();
    ASSERT_FALSE(order.orderNumber.empty());
    auto signedText = order.signedString(settings);
    ASSERT_TRUE(signedText);

    // The hand-off answers on the main queue, without blocking the caller.
    std::optional<PaymentHandoff> handoff;
    auto call = PaymentClient(settings).pay(*signedText, kAppUrlScheme, [&](PaymentHandoff h) { handoff = h; });
    ASSERT_TRUE(queue.runUntil([&] { return handoff.has_value(); }, 10s));
    ASSERT_EQ(handoff->kind, PaymentHandoff::Kind::ShowPage);
    EXPECT_EQ(handoff->code(), 0);

    HttpRequestOptions pageRequest;
    pageRequest.url = handoff->pageUrl;
    pageRequest.useResponseCache = false;
    auto page = httpLoadSync(pageRequest).response.body;
    for (const std::string& shown : {order.orderNumber, "￥" + order.amount, std::string("确认付款"), std::string("取消")})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;

    auto url = press(handoff->pageUrl, "confirm");
    ASSERT_TRUE(url.starts_with("QLWXSchemes://safepay/?")) << url;
    auto verdict = PaymentResult::fromUrl(url)->check(order, settings);
    EXPECT_TRUE(verdict.paid());
    EXPECT_EQ(verdict.message, "支付成功");
    EXPECT_TRUE(orderPaid(order));
    // A second press finds the payment finished: the same result, no second payment.
    EXPECT_EQ(press(handoff->pageUrl, "confirm"), url);
    EXPECT_EQ(press(handoff->pageUrl, "cancel"), url);
    // The result does not pay another order.
    EXPECT_EQ(PaymentResult::fromUrl(url)->check(createOrder(), settings).outcome, PaymentVerdict::Outcome::BadSignature);
}

TEST_F(PaymentHandoffTest, CancelledRefusedAndNotInstalled) {
    auto settings = PaymentSettings::current();
    auto order = createOrder();
    PaymentClient client(settings);

    auto cancelled = client.paySync(*order.signedString(settings), kAppUrlScheme);
    ASSERT_EQ(cancelled.kind, PaymentHandoff::Kind::ShowPage);
    auto verdict = PaymentResult::fromUrl(press(cancelled.pageUrl, "cancel"))->check(order, settings);
    EXPECT_EQ(verdict.status, 6001);
    EXPECT_EQ(verdict.message, "用户中途取消");
    EXPECT_FALSE(orderPaid(order));

    // A payment string whose signature does not match its text comes straight back refused.
    std::string tampered = *order.signedString(settings);
    tampered.replace(tampered.find("total_fee=\"" + order.amount), 11 + order.amount.size(), "total_fee=\"1");
    auto refused = client.paySync(tampered, kAppUrlScheme);
    ASSERT_EQ(refused.kind, PaymentHandoff::Kind::Returned);
    auto r = PaymentResult::fromUrl(refused.resultUrl);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, kStatusRefused);
    EXPECT_FALSE(r->check(order, settings).paid());

    // Nobody listening at the address: not installed, result 1.
    auto gone = settings;
    gone.clientAddress = "http://127.0.0.1:1/payclient";
    EXPECT_EQ(PaymentClient(gone).paySync(*order.signedString(settings), kAppUrlScheme).code(), 1);
    gone.clientAddress = "http://" + mainHost() + "/no-payment-client-here";
    EXPECT_EQ(PaymentClient(gone).paySync(*order.signedString(settings), kAppUrlScheme).code(), 1);
    EXPECT_FALSE(settings.installAddress.empty());
}

TEST_F(PaymentHandoffTest, ToolSignsAndVerifies) {
    const std::string config = service.configFile().string();
    auto order = createOrder();
    auto sign = qltest::runProgram({QINGLAN_TOOL_BIN, "payment", "sign", "--config", config, "--order", order.orderNumber,
                                    "--amount", order.amount});
    ASSERT_EQ(sign.status, 0) << sign.err;
    EXPECT_EQ(sign.out, *order.signedString(PaymentSettings::current()) + "\n");

    auto handoff = PaymentClient(PaymentSettings::current()).paySync(sign.out.substr(0, sign.out.size() - 1), kAppUrlScheme);
    ASSERT_EQ(handoff.kind, PaymentHandoff::Kind::ShowPage);
    auto url = press(handoff.pageUrl, "confirm");
    auto verify = [&](std::vector<std::string> extra, const std::string& u) {
        std::vector<std::string> argv = {QINGLAN_TOOL_BIN, "payment", "verify", "--config", config};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(u);
        return qltest::runProgram(argv);
    };
    auto good = verify({}, url);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "9000 valid\n");
    EXPECT_EQ(verify({"--order", order.orderNumber, "--amount", order.amount}, url).status, 0);
    auto otherAmount = verify({"--order", order.orderNumber, "--amount", "1"}, url);
    EXPECT_EQ(otherAmount.status, 1);
    EXPECT_EQ(otherAmount.out, "9000 invalid\n");
    auto altered = url;
    altered[altered.find("&sign=") + 10] ^= 1;
    EXPECT_EQ(verify({}, altered).out, "9000 invalid\n");
    auto unreadable = verify({}, "QLWXSchemes://safepay/?resultStatus=x");
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.out, "4006 invalid\n");
    EXPECT_EQ(verify({}, "QLWXSchemes://elsewhere/?resultStatus=9000").status, 1);

    // No partner id in the configuration: the pay button's message.
    qltest::TempDir dir;
    auto bare = dir.path() / "bare.json";
    std::ofstream(bare) << "{}";
    auto missing = qltest::runProgram({QINGLAN_TOOL_BIN, "payment", "sign", "--config", bare.string(), "--order", "1", "--amount", "1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("缺少partner或者seller。"), std::string::npos);
    EXPECT_EQ(qltest::runProgram({QINGLAN_TOOL_BIN, "payment", "sign", "--order", "1"}).status, 2);
}

TEST_F(PaymentHandoffTest, CheckoutPaysAnOrderOnceAndKnowsItAfterARestart) {
    Preferences::standard().setObject("True_userid", "20261");
    Checkout& checkout = Checkout::shared();
    checkout.reset();
    const auto settings = PaymentSettings::current();
    const auto order = createOrder();
    std::vector<std::string> pages;
    auto handed = [&](const PaymentHandoff& h) {
        if (h.kind == PaymentHandoff::Kind::ShowPage) pages.push_back(h.pageUrl);
    };

    // A second tap while the first hand-off is under way asks nothing.
    auto first = checkout.pay(order, settings, handed);
    ASSERT_TRUE(first);
    EXPECT_EQ(checkout.state(order.orderNumber), Checkout::PaymentState::HandingOff);
    EXPECT_FALSE(checkout.pay(order, settings, handed));
    ASSERT_TRUE(queue.runUntil([&] { return pages.size() == 1; }, 10s));

    // The screen that started it goes away with its page open: the page is given up at the payment
    // client, so the order can be paid again at once.
    first.reset();
    EXPECT_EQ(checkout.state(order.orderNumber), Checkout::PaymentState::Unpaid);
    HttpRequestOptions page;
    page.url = pages.front();
    page.useResponseCache = false;
    ASSERT_TRUE(queue.runUntil([&] { return httpLoadSync(page).response.body.find("已取消付款") != std::string::npos; }, 10s));
    auto second = checkout.pay(order, settings, handed);
    ASSERT_TRUE(queue.runUntil([&] { return pages.size() == 2; }, 10s));
    const std::string url = press(pages.back(), "confirm");

    // The app is closed during the payment: a fresh client only has the database.
    checkout.reset();
    LocalDatabase::closeSharedDatabase();
    auto outcome = checkout.takeResult(url, settings);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->orderNumber, order.orderNumber);
    EXPECT_TRUE(outcome->verdict.paid());
    EXPECT_EQ(checkout.state(order.orderNumber), Checkout::PaymentState::Paid);
    EXPECT_FALSE(checkout.pay(order, settings, handed));
    // The same result again pays nothing more, and says so.
    outcome = checkout.takeResult(url, settings);
    EXPECT_FALSE(outcome->verdict.paid());
    EXPECT_EQ(outcome->verdict.message, "订单已支付");
    EXPECT_FALSE(PaymentsInProgress::find(order.orderNumber));

    // A result for an order this user never handed to the payment client is no payment of it.
    const auto other = createOrder();
    auto forged = signedResult(other.orderString(settings) + "&success=\"true\"");
    EXPECT_EQ(checkout.takeResult(forged.toUrl(kAppUrlScheme), settings)->verdict.message, "签名错误");
    EXPECT_EQ(checkout.state(other.orderNumber), Checkout::PaymentState::Unpaid);
    checkout.reset();
    LocalDatabase::closeSharedDatabase();
}
