// The news home built over a response cache that holds 100 recommended news and the headlines:
// the time from the screen's creation to its list's first painted frame, which must not wait for
// the network. Prints the milliseconds and the rows shown.
//
//   qinglan_news_home_frame --config CLIENT.json

#include "BenchClient.h"
#include "api/Endpoints.h"
#include "api/ResponseCache.h"
#include "kit/ListView.h"
#include "news/ColumnFiles.h"
#include "news/NewsColumns.h"
#include "news/NewsHomeList.h"
#include "news/NewsHomeScreen.h"
#include "protocol/Envelope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace ql;

namespace {

void store(const std::string& url, const nlohmann::json& answer) {
    CacheEntry entry;
    entry.url = url;
    entry.response = {200, "text/html", {}, Envelope::TripleDES(answer.dump(), Envelope::kEncrypt).value_or(""), url};
    ResponseCache::storeEntry(entry);
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && ms < 0) {
            ms = clock.nsecsElapsed() / 1e6;
            rows = home->model()->rowCount() - 1;
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
    }
    QElapsedTimer clock;
    qlgui::NewsHomeScreen* home = nullptr;
    double ms = -1;
    int rows = 0;  // news and lesson rows in the first frame
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BenchClient client(argc, argv, "qinglan_news_home_frame");
    if (!client.ok()) return 2;

    ColumnFiles::ensure();
    const auto params = NewsColumns::recommendParams(ColumnFiles::read(ColumnFiles::kSubscribed));
    nlohmann::json rows = nlohmann::json::array();
    const long long now = std::time(nullptr);
    for (int i = 0; i < 100; ++i)
        rows.push_back({{"id", std::to_string(40000 + i)}, {"typeid", "189"},
                        {"title", "公务员考试备考指导第" + std::to_string(i + 1) + "讲：行测与申论的复习安排"},
                        {"pubdate", std::to_string(now - 600L * i)}});
    store(Endpoints::apiUrl(Host::Main, "consult_recommend.php", params), {{"returncode", 1}, {"consult_list_arr", rows}});

    FirstPaint paint;
    QWidget frame;
    frame.resize(320, 455);
    frame.show();
    paint.clock.start();
    auto* home = new qlgui::NewsHomeScreen(&frame);
    home->resize(frame.size());
    home->show();
    paint.home = home;
    home->listView()->viewport()->installEventFilter(&paint);
    app.exec();
    std::printf("%.1f %d\n", paint.ms, paint.rows);
    return 0;
}
