// The image loader against the pictures of qinglan-service's site host: placeholders, pictures
// kept in memory, failed addresses, and labels that go away before their picture arrives.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include <memory>

#include "GuiWait.h"
#include "ServiceControl.h"
#include "ClientTest.h"
#include "api/ResponseCache.h"
#include "kit/ImageLoader.h"
#include "kit/Pictures.h"
#include "kit/QtMainQueue.h"
#include "platform/AppConfig.h"
#include "platform/SandboxPaths.h"

using namespace qlgui;

namespace {

// Labels are compared against this placeholder's cacheKey, which is how a test tells "still
// showing the placeholder" from "showing a fetched picture".
const QString kPlaceholder = QStringLiteral("pic_hold.png");

// Each test starts with nothing held in the loader's memory and ends only once its loads have
// settled.
class ImageLoaderTest : public qltest::SharedServiceTest<QtMainQueue> {
protected:
    void SetUp() override {
        SharedServiceTest::SetUp();
        // Without this, a picture fetched by an earlier test could answer a load from memory and
        // throw off the networkLoads counts.
        ImageLoader::clearMemory();
    }
    void TearDown() override {
        // Lets requests this test started run out, up to five seconds, so their answers don't land
        // during the next test.
        qltest::runUntil([] { return ImageLoader::pendingCount() == 0; }, 5000);
        SharedServiceTest::TearDown();
    }
    static QString site(const QString& path) {
        return QStringLiteral("http://%1%2").arg(QString::fromStdString(service->config().hosts.site), path);
    }
    // An ASSERT inside a void helper returns only from the helper, so a failed post records a
    // failure but the calling test carries on.
    static void addFault(const nlohmann::json& fault) {
        auto result = qltest::controlPost(mainHost(), "/control/faults", fault);
        ASSERT_EQ(result.response.status, 200) << result.response.body;
    }
    // Equal cache keys mean the label holds that very pixmap, placeholder or cached picture, not
    // just one that looks alike.
    static qint64 keyOf(const QLabel& label) { return label.pixmap().cacheKey(); }
    // True once no load is pending, false if some are still pending after five seconds.
    static bool idle() { return qltest::runUntil([] { return ImageLoader::pendingCount() == 0; }, 5000); }

};


TEST_F(ImageLoaderTest, PictureReplacesThePlaceholderAndIsThenServedFromMemory) {
    const QString url = site(QStringLiteral("/uploads/allimg/kit/cover.png"));
    const qint64 placeholder = Pictures::pixmap(kPlaceholder).cacheKey();
    ASSERT_FALSE(Pictures::pixmap(kPlaceholder).isNull());
    // networkLoads is a running total over the whole run, so every check here counts from this
    // reading.
    const int before = ImageLoader::networkLoads();

    QLabel first, second;
    first.resize(120, 90);
    ImageLoader::load(&first, url, kPlaceholder);
    // Both loads start before the event loop runs, so the second can only join the first's
    // request; the count then rises by one, not two.
    ImageLoader::load(&second, url, kPlaceholder);
    EXPECT_EQ(keyOf(first), placeholder) << "the placeholder shows at once";
    EXPECT_EQ(ImageLoader::networkLoads(), before + 1) << "loads of one address share a request";
    EXPECT_EQ(ImageLoader::pendingCount(), 1);

    // The answer reaches both labels; the pixmap held in memory is the one both now show.
    ASSERT_TRUE(idle());
    const QPixmap held = ImageLoader::cached(url);
    ASSERT_FALSE(held.isNull());
    EXPECT_EQ(keyOf(first), held.cacheKey());
    EXPECT_EQ(keyOf(second), held.cacheKey());
    EXPECT_TRUE(first.hasScaledContents()) << "scaled to the label";

    // Again: from memory, at once, without a request.
    QLabel third;
    // Answered from memory without the event loop running, so the key is right on the next line.
    ImageLoader::load(&third, url, kPlaceholder);
    EXPECT_EQ(keyOf(third), held.cacheKey());
    QPixmap answered;
    // The callback form is also answered synchronously from memory; `answered` is already set when
    // it is checked.
    ImageLoader::load(&third, url, [&](const QPixmap& p) { answered = p; });
    EXPECT_EQ(answered.cacheKey(), held.cacheKey());
    EXPECT_EQ(ImageLoader::networkLoads(), before + 1);

    // A memory bound smaller than the picture keeps nothing; the picture is still delivered.
    ImageLoader::clearMemory();
    // The bound is set through a static call, so it holds for every later load until it is reset
    // below.
    ImageLoader::setMemoryLimit(16);
    QLabel fourth;
    ImageLoader::load(&fourth, url, kPlaceholder);
    ASSERT_TRUE(idle());
    // The label still gets the picture even though the cache kept nothing.
    EXPECT_NE(keyOf(fourth), placeholder);
    EXPECT_TRUE(ImageLoader::cached(url).isNull());
    ImageLoader::setMemoryLimit(ImageLoader::kDefaultMemoryBytes);
}

TEST_F(ImageLoaderTest, FailedAddressesAreAskedAgainOnlyWhenRetrying) {
    addFault({{"host", "site"}, {"path", "/uploads/garbage/"}, {"garbage", true}});
    struct Case { const char* what; QString url; };
    // One case for each way of failing: a missing file, a body that doesn't decode, a 500 status,
    // and port 1 on the local machine, where the connection is refused.
    const std::vector<Case> cases = {
        {"404", site(QStringLiteral("/uploads/kit/missing.txt"))},
        {"not a picture", site(QStringLiteral("/uploads/garbage/a.png"))},
        {"server error", site(QStringLiteral("/uploads/broken/a.png"))},
        {"refused", QStringLiteral("http://127.0.0.1:1/uploads/a.png")},
    };
    addFault({{"host", "site"}, {"path", "/uploads/broken/"}, {"status500", true}});
    const qint64 placeholder = Pictures::pixmap(kPlaceholder).cacheKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLabel label;
        // `loads` is bumped inside each expectation: one for the first load, none for the repeats,
        // one more for the retry.
        int loads = ImageLoader::networkLoads();
        ImageLoader::load(&label, c.url, kPlaceholder);
        EXPECT_EQ(ImageLoader::networkLoads(), ++loads);
        ASSERT_TRUE(idle());
        EXPECT_EQ(keyOf(label), placeholder) << "the placeholder stays";
        EXPECT_TRUE(ImageLoader::hasFailed(c.url));

        // Not asked again in this run: the callback hears of the failure at once.
        ImageLoader::load(&label, c.url, kPlaceholder);
        bool answered = false;
        // `answered` ends up true only if the callback runs with a null pixmap before the next
        // line, so a failure reported later would fail the check.
        ImageLoader::load(&label, c.url, [&](const QPixmap& p) { answered = p.isNull(); });
        EXPECT_TRUE(answered);
        EXPECT_EQ(ImageLoader::networkLoads(), loads);
        EXPECT_EQ(ImageLoader::pendingCount(), 0);

        // The faults are still in place, so the retry is expected to fail again and leave the
        // placeholder.
        ImageLoader::load(&label, c.url, kPlaceholder, {.retryFailed = true});
        EXPECT_EQ(ImageLoader::networkLoads(), ++loads);
        ASSERT_TRUE(idle());
        EXPECT_EQ(keyOf(label), placeholder);
    }

    // A retry that succeeds clears the failure.
    qltest::controlPost(mainHost(), "/control/reset", nlohmann::json::object());
    const QString url = site(QStringLiteral("/uploads/broken/a.png"));
    QLabel label;
    // Without retryFailed the recorded failure would answer this load, as the loop showed.
    ImageLoader::load(&label, url, kPlaceholder, {.retryFailed = true});
    ASSERT_TRUE(idle());
    EXPECT_FALSE(ImageLoader::hasFailed(url));
    EXPECT_EQ(keyOf(label), ImageLoader::cached(url).cacheKey());
}

TEST_F(ImageLoaderTest, FailedAnswersLeaveTheStoredPictureWhichThenShowsOffline) {
    // A service of its own, to be stopped: its stored pictures are what shows once it is gone.
    qltest::ServiceProcess own;
    ASSERT_TRUE(own.ok());
    const QString url = QStringLiteral("http://%1/uploads/kit/stored.png").arg(QString::fromStdString(own.config().hosts.site));
    // The body ResponseCache holds for the address, or an empty string when there is no entry.
    const auto stored = [&] {
        auto entry = ql::ResponseCache::entryForRequest(url.toStdString());
        return entry ? entry->response.body : std::string();
    };
    QLabel first;
    ImageLoader::load(&first, url, kPlaceholder);
    ASSERT_TRUE(idle());
    // Kept as a QImage so the offline load can be compared pixel for pixel, since a new pixmap
    // would have a new cache key.
    const QImage picture = ImageLoader::cached(url).toImage();
    ASSERT_FALSE(picture.isNull());
    const std::string good = stored();
    ASSERT_FALSE(good.empty());

    auto cases = qltest::failedAnswers();
    // Garbage labelled image/png checks that the declared type alone does not make a body count as
    // a picture.
    cases.push_back({"a warning served as a picture", {{"garbage", true}, {"garbageType", "image/png"}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json fault = c.fault;
        fault["host"] = "site";
        fault["once"] = true;
        ASSERT_EQ(qltest::controlPost(own.config().hosts.main, "/control/faults", fault).response.status, 200);
        // Otherwise the picture held since the first load would answer, and no failed answer would
        // be fetched.
        ImageLoader::clearMemory();
        QLabel label;
        ImageLoader::load(&label, url, kPlaceholder);
        ASSERT_TRUE(idle());
        EXPECT_TRUE(ImageLoader::hasFailed(url)) << "the failed answer came";
        // Compared with == so that a failure prints only the first 100 bytes of what was stored.
        EXPECT_TRUE(stored() == good) << "now stored: " << stored().substr(0, 100);
    }

    own.stop();
    ImageLoader::clearMemory();
    QLabel offline;
    // With the service stopped, the only source left is the ResponseCache entry that the failed
    // answers left untouched.
    ImageLoader::load(&offline, url, kPlaceholder);
    ASSERT_TRUE(idle());
    EXPECT_EQ(offline.pixmap().toImage(), picture);
}

TEST_F(ImageLoaderTest, ObjectsGoneBeforeTheAnswerAreNeverTouched) {
    // Answers under the slow path are held back 400 ms, long enough to delete waiters while the
    // request is in flight.
    addFault({{"host", "site"}, {"path", "/uploads/slow/"}, {"delayMs", 400}});
    const QString slow = site(QStringLiteral("/uploads/slow/a.png"));

    // Everybody waiting goes away: the request is cancelled.
    auto* label = new QLabel;
    // A bare QObject serves as the context of the callback form; deleting it withdraws that
    // waiter.
    auto* context = new QObject;
    int calls = 0;
    ImageLoader::load(label, slow, kPlaceholder);
    ImageLoader::load(context, slow, [&](const QPixmap&) { ++calls; });
    delete label;
    // pendingCount counts requests, not waiters, so the one shared request stays while any waiter
    // is left.
    EXPECT_EQ(ImageLoader::pendingCount(), 1) << "the other waiter still wants it";
    delete context;
    EXPECT_EQ(ImageLoader::pendingCount(), 0);
    // The condition never holds, so this runs the loop for the full 700 ms, past the 400 ms delay,
    // giving a late callback every chance to run.
    qltest::runUntil([] { return false; }, 700);
    EXPECT_EQ(calls, 0);

    // One of two waiters goes away while the answer is on its way; the other gets the picture.
    const QString slow2 = site(QStringLiteral("/uploads/slow/b.png"));
    auto* gone = new QLabel;
    QLabel kept;
    ImageLoader::load(gone, slow2, kPlaceholder);
    ImageLoader::load(&kept, slow2, kPlaceholder);
    QPointer<QLabel> watch(gone);
    // 100 ms is well under the delay, so `gone` is deleted with the answer still on its way.
    qltest::runUntil([] { return false; }, 100);
    delete gone;
    ASSERT_TRUE(idle());
    EXPECT_FALSE(watch);
    EXPECT_EQ(keyOf(kept), ImageLoader::cached(slow2).cacheKey());

    // A label reused for another address shows the later one, whatever arrives last.
    const QString slow3 = site(QStringLiteral("/uploads/slow/c.png"));
    const QString fast = site(QStringLiteral("/uploads/kit/fast.png"));
    QLabel reused;
    // The slow load is made first, so the fast answer arrives before the slow one.
    ImageLoader::load(&reused, slow3, kPlaceholder);
    ImageLoader::load(&reused, fast, kPlaceholder);
    ASSERT_TRUE(idle());
    // The slow picture is still fetched and kept; only its delivery to the reused label is
    // dropped.
    ASSERT_FALSE(ImageLoader::cached(slow3).isNull());
    EXPECT_EQ(keyOf(reused), ImageLoader::cached(fast).cacheKey());
}

}  // namespace
