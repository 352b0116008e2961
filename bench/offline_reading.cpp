// Reading what an offline run fetched ahead: 20 articles of the four category columns (five of
// each, as the run stored them) and the four columns themselves, each opened as the app opens it,
// timed from its opening to its content being there. Prints one line per screen on stderr and, on
// stdout, "ARTICLES_SHOWN ARTICLES_MEDIAN_MS COLUMNS_SHOWN COLUMNS_MEDIAN_MS" (a median of -1
// when nothing showed). A screen not showed within 15 s counts as not shown.
//
//   qinglan_offline_reading --config CLIENT.json

#include "BenchClient.h"
#include "api/Endpoints.h"
#include "api/StoredAnswer.h"
#include "news/ArticleScreen.h"
#include "news/ColumnNewsScreen.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace ql;

namespace {

constexpr const char* kColumns[] = {"189", "1826", "1827", "1828"};
constexpr int kArticlesPerColumn = 5;
constexpr qint64 kGiveUpMs = 15000;

// Milliseconds from `open` until `shown`, or -1 after kGiveUpMs.
double timeUntil(const std::function<void()>& open, const std::function<bool()>& shown) {
    QElapsedTimer clock;
    clock.start();
    open();
    while (!shown()) {
        if (clock.elapsed() > kGiveUpMs) return -1;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v) {
    v.erase(std::remove(v.begin(), v.end(), -1.0), v.end());
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BenchClient client(argc, argv, "qinglan_offline_reading");
    if (!client.ok()) return 2;

    QWidget frame;
    frame.resize(320, 548);
    frame.show();

    std::vector<double> articles, columns;
    for (const char* typeId : kColumns) {
        // The articles the offline run walked for this column, from the list it stored.
        auto list = StoredAnswer::open(Endpoints::apiUrl(Host::Content, "consult.php", Endpoints::consultParams(typeId)));
        const auto items = list ? recordsOf<NewsItem>(StoredAnswer::newsRecords(*list, "consult_list_arr", kArticlesPerColumn))
                                : std::vector<NewsItem>{};
        if (items.empty()) std::fprintf(stderr, "column %s: no stored list\n", typeId);
        for (const auto& item : items) {
            auto screen = std::make_unique<qlgui::ArticleScreen>(&frame);
            screen->setConsultid(QString::fromStdString(textOf(item.classId)));
            screen->setConsulttypeid(typeId);
            const double ms = timeUntil(
                [&] {
                    screen->show();
                    screen->viewWillAppear();
                },
                [&] { return !screen->records().empty(); });
            std::fprintf(stderr, "article %s/%s: %.1f ms\n", typeId, textOf(item.classId).c_str(), ms);
            articles.push_back(ms);
        }
        std::unique_ptr<qlgui::ColumnNewsScreen> column;
        const double ms = timeUntil(
            [&] {
                column = std::make_unique<qlgui::ColumnNewsScreen>(&frame);
                column->setConsulttypeid(typeId);
                column->show();
            },
            [&] { return !column->records().empty(); });
        std::fprintf(stderr, "column %s: %.1f ms\n", typeId, ms);
        columns.push_back(ms);
    }
    auto shown = [](const std::vector<double>& v) { return std::count_if(v.begin(), v.end(), [](double ms) { return ms >= 0; }); };
    std::printf("%ld %.1f %ld %.1f\n", shown(articles), median(articles), shown(columns), median(columns));
    return 0;
}
