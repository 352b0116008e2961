#include "diagnostics/Tour.h"

#include "account/AboutScreen.h"
#include "account/Account.h"
#include "account/FeedbackScreen.h"
#include "account/LoginScreen.h"
#include "api/Endpoints.h"
#include "app/App.h"
#include "app/MainFrame.h"
#include "app/VersionCheck.h"
#include "courses/LessonListScreen.h"
#include "courses/LessonPlayer.h"
#include "courses/LessonPlayerScreen.h"
#include "courses/MyCoursesScreen.h"
#include "courses/StudyPlanScreen.h"
#include "study/StudyPlan.h"
#include "courses/OpenCoursesScreen.h"
#include "courses/PackageScreen.h"
#include "courses/VideoIds.h"
#include "database/LessonStore.h"
#include "diagnostics/ScratchHome.h"
#include "diagnostics/UnnamedControls.h"
#include "download/DownloadManagerScreen.h"
#include "download/LessonDownloads.h"
#include "kit/Alert.h"
#include "kit/Animations.h"
#include "kit/AuthorisationScreen.h"
#include "kit/ColumnTabStrip.h"
#include "kit/ImageLoader.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PhoneWindow.h"
#include "kit/PullToRefresh.h"
#include "kit/SearchBar.h"
#include "kit/StackedPanels.h"
#include "kit/TextArea.h"
#include "kit/UrlOpener.h"
#include "kit/WebPageView.h"
#include "kit/WebView.h"
#include "mall/CartScreen.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/CourseListScreen.h"
#include "mall/CourseSearchScreen.h"
#include "mall/FavouritesScreen.h"
#include "mall/MallPanels.h"
#include "mall/MallScreen.h"
#include "mall/RegionPanel.h"
#include "mall/StoredCourses.h"
#include "mall/SubjectPanel.h"
#include "news/ArticleScreen.h"
#include "news/ColumnEditorScreen.h"
#include "news/NewsHomeScreen.h"
#include "news/NewsListScreen.h"
#include "orders/OrderDetailsScreen.h"
#include "orders/OrderDraft.h"
#include "orders/OrderFormScreen.h"
#include "orders/OrderListScreen.h"
#include "orders/OrderSubmitScreen.h"
#include "orders/PaymentDoneScreen.h"
#include "orders/WebPageScreen.h"
#include "platform/AppConfig.h"
#include "platform/Preferences.h"
#include "protocol/Envelope.h"
#include "protocol/LoginState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace qlgui::Tour {

namespace {

// Lets pending work (layout, pictures, answers that are already in) settle before a picture.
void settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The controls without a name on each picture, as "picture: control" lines.
QStringList& unnamedControls() {
    static QStringList lines;
    return lines;
}

bool save(QWidget& window, const QDir& dir, const QString& name, bool settleFirst = true) {
    if (settleFirst) settle();
    const QString file = dir.filePath(name + ".png");
    const bool ok = window.grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    for (const QString& control : UnnamedControls::of(&window)) unnamedControls() << name + ": " + control;
    return ok;
}

// A press, moves or a release on a widget, as a finger gives them.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
    const bool held = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Lets events run until `ready` holds (or the time is up), then settles as before a picture.
void settleUntil(const std::function<bool()>& ready, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The news screens: the home, a category and a province list, an article, the column editor
// and an offline run under way.
bool newsTour(QWidget& window, MainFrame& main, NavigationStack& stack, const QDir& dir) {
    bool ok = true;
    main.showNews();
    NewsHomeScreen* home = main.newsHome();
    settleUntil([&] { return !home->recommendedNews().empty() && !home->headlineNews().empty(); });
    ok &= save(window, dir, "NewsHomeScreen");

    auto showColumn = [&](const QString& name, const char* file) {
        home->chooseColumn(home->names().indexOf(name));
        auto column = ql::NewsColumns::columnFor(name.toStdString());
        NewsListScreen* list = column ? home->columnScreen(column->screen) : nullptr;
        settleUntil([&] { return list && !list->records().empty(); });
        ok &= save(window, dir, file);
    };
    showColumn("国考", "ColumnNewsScreen");
    // The column's refresh header and loading footer, over the home's own list.
    if (NewsListScreen* national = home->columnScreen(ql::NewsColumns::Screen::National)) {
        national->pullToRefresh()->simulatePull(60);
        ok &= save(window, dir, "ColumnNewsScreen-pulled");
        national->pullToRefresh()->simulatePull(0);
        national->listView()->setFooterLoading(true);
        ok &= save(window, dir, "ColumnNewsScreen-loadingMore");
        national->listView()->setFooterLoading(false);
    }
    showColumn("北京", "ProvinceNewsScreen");
    home->chooseColumn(0);

    // The article as a tap on its headline opens it: its title and date over the body.
    auto* article = new ArticleScreen();
    article->setConsultid("30001");
    article->setConsulttypeid("2000");
    for (const auto& headline : home->headlineNews())
        if (ql::textOf(headline.classId) == "30001") {
            article->setConsulttitle(QString::fromStdString(ql::textOf(headline.classTitle)));
            article->setConsulttime(QString::fromStdString(headline.absoluteTime()));
        }
    stack.push(article, false);
    settleUntil([&] { return article->webView() && article->webView()->pendingPictures() == 0; });
    ok &= save(window, dir, "ArticleScreen");
    stack.pop(false);

    emit home->strip()->editRequested();
    ok &= save(window, dir, "ColumnEditorScreen");
    // A row picked up by its handle and dragged two rows up, still held.
    if (auto* editor = qobject_cast<ColumnEditorScreen*>(stack.topScreen())) {
        QWidget* rows = editor->listView()->viewport();
        QRect handle;
        for (int row = 1; row < 10 && handle.isEmpty(); ++row) handle = editor->handleRect(1, row);
        const QPoint from = handle.center();
        sendMouse(rows, QEvent::MouseButtonPress, from);
        for (int dy = 10; dy <= 70; dy += 10) sendMouse(rows, QEvent::MouseMove, from - QPoint(0, dy));
        ok &= save(window, dir, "ColumnEditorScreen-dragging");
        sendMouse(rows, QEvent::MouseMove, from);
        sendMouse(rows, QEvent::MouseButtonRelease, from);  // put back where it was
    }
    stack.pop(false);

    // The run moves fast: the picture is taken as it starts, dimmed and with its overlay.
    home->startOfflineDownload();
    QApplication::processEvents();
    ok &= save(window, dir, "NewsHomeScreen-offline", false);
    settleUntil([&] { return !main.isDimmed(); }, 30000);
    return ok;
}

// The open courses with 讲座 chosen, and one of its lessons playing: the window on its side, a
// decoded frame of the lesson the video host serves, and the controls.
bool coursesTour(QWidget& window, MainFrame& main, NavigationStack& stack, const QDir& dir) {
    bool ok = true;
    main.showOpenCourses();
    OpenCoursesScreen* list = main.openCourses();
    settleUntil([&] { return !list->lessons().empty(); });
    ok &= save(window, dir, "OpenCoursesScreen");

    const auto& lessons = list->lessons();
    auto withVideo = std::find_if(lessons.begin(), lessons.end(), [](const ql::Lesson& l) { return !ql::textOf(l.classUrl).empty(); });
    if (withVideo == lessons.end()) return false;
    list->openLessonAt(static_cast<int>(withVideo - lessons.begin()));
    auto* screen = qobject_cast<LessonPlayerScreen*>(stack.topScreen());
    settleUntil([&] { return screen && screen->player() && !screen->player()->isLoading(); }, 20000);
    if (!screen || !screen->player() || screen->player()->isLoading()) {
        std::fprintf(stderr, "qinglan: the lesson player showed no frame\n");
        return false;
    }
    settle(1200);  // a second of the lesson, the controls still up
    ok &= save(window, dir, "LessonPlayer", false);
    screen->player()->done();
    settleUntil([&] { return stack.topScreen() != screen; });
    main.showNews();
    return ok;
}

// The study plan of the demo account: the plan's screen with two courses chosen and its preview,
// then the countdown and today's lessons at the top of the tab.
bool studyPlanTour(QWidget& window, MyCoursesScreen& tab, NavigationStack& stack, const QDir& dir) {
    bool ok = true;
    tab.openStudyPlan();
    auto* plan = qobject_cast<StudyPlanScreen*>(stack.topScreen());
    if (!plan) return false;
    settleUntil([&] { return plan->hasCourseList() && !ql::StudyPlan::shared().isFetching(); }, 15000);
    for (const auto& course : plan->boughtCourses())
        if (plan->draft().courses.size() < 2) plan->toggleCourse(course.classId);
    plan->setMinutesPerDay(120);
    plan->setExamDate(QDate::fromString(QString::fromStdString(ql::PlanDays::text(ql::PlanDays::today())), Qt::ISODate).addDays(60));
    settleUntil([&] { return !ql::StudyPlan::shared().isFetching(); }, 15000);
    ok &= save(window, dir, "StudyPlanScreen");
    if (!plan->save()) return false;
    QPointer<StudyPlanScreen> saved(plan);
    settleUntil([&] { return (!saved || stack.topScreen() != saved.data()) && !ql::StudyPlan::shared().isFetching(); }, 15000);
    settleUntil([&] { return !OverlayNotice::visible(&window); }, 5000);
    ok &= save(window, dir, "MyCoursesScreen-plan");
    return ok;
}

// The bought courses of the demo account: the tab, the package's courses, and a course's
// lessons with one of them downloaded and another studied last, in both modes.
bool myCoursesTour(QWidget& window, MainFrame& main, NavigationStack& stack, const QDir& dir) {
    auto& prefs = ql::Preferences::standard();
    prefs.setObject("userid", "kaoshi2026");
    prefs.setObject("True_userid", "20261");
    ql::LoginState::setStoredPassword("qinglan123");
    bool ok = true;
    main.showMyCourses();
    MyCoursesScreen* tab = main.myCourses();
    settleUntil([&] { return tab->courses().size() >= 3; });
    ok &= save(window, dir, "MyCoursesScreen");
    ok &= studyPlanTour(window, *tab, stack, dir);

    const auto& courses = tab->courses();
    auto package = std::find_if(courses.begin(), courses.end(), [](const ql::MyCourse& c) { return ql::integerOf(c.classPresent) != 0; });
    if (package == courses.end()) return false;
    tab->openCourseAt(static_cast<int>(package - courses.begin()));
    auto* packageScreen = qobject_cast<PackageScreen*>(stack.topScreen());
    settleUntil([&] { return packageScreen && !packageScreen->courses().empty(); });
    ok &= save(window, dir, "PackageScreen");
    stack.pop(false);

    tab->openCourseAt(0);
    auto* lessons = qobject_cast<LessonListScreen*>(stack.topScreen());
    settleUntil([&] { return lessons && lessons->lessons().size() >= 2; });
    if (!lessons || lessons->lessons().size() < 2) return false;
    lessons->addToDownloads(0);
    settleUntil([&] { return lessons->lessons()[0].download == ql::LessonDownloads::State::Finished; }, 20000);
    lessons->openLessonAt(1);
    auto* player = qobject_cast<LessonPlayerScreen*>(stack.topScreen());
    settleUntil([&] { return player && player->player() && !player->player()->isLoading(); }, 20000);
    // A note being written over the paused lesson, then kept.
    if (player && player->player() && player->player()->writeNote()) {
        player->player()->noteEditor()->edit()->setText(QStringLiteral("转折词之后才是作者真正的观点"));
        ok &= save(window, dir, "LessonPlayer-note");
        player->player()->noteEditor()->saveNote();
    }
    if (player && player->player()) player->player()->done();
    settleUntil([&] { return stack.topScreen() == lessons && !OverlayNotice::visible(&window); });
    ok &= save(window, dir, "LessonListScreen");
    lessons->listView()->revealRowAction(1);
    ok &= save(window, dir, "LessonListScreen-swiped");
    lessons->listView()->revealRowAction(-1);
    lessons->setDownloadMode(true);
    ok &= save(window, dir, "LessonListScreen-edit");
    lessons->setDownloadMode(false);
    lessons->showNotes(true);
    ok &= save(window, dir, "LessonListScreen-notes");
    lessons->showNotes(false);
    stack.pop(false);
    ql::Account::logout();
    main.showNews();
    return ok;
}

// The mall: the three catalogue panels open, the course list of a choice, and the search box
// with a keyword typed.
bool mallTour(QWidget& window, MainFrame& main, NavigationStack& stack, const QDir& dir) {
    bool ok = true;
    main.showMall();
    auto* categories = main.mallPanels()->categories();
    if (!categories || categories->rows().size() < 2) return false;
    categories->chooseRow(1);  // 省考 · 北京
    main.mallPanels()->regionPanel()->chooseRow(0);
    ok &= save(window, dir, "MallScreen");

    categories->chooseRow(0);  // 国考 · 全国 · 全部
    main.mallPanels()->regionPanel()->chooseRow(0);
    main.mallPanels()->subjectPanel()->chooseRow(0);
    auto* list = qobject_cast<CourseListScreen*>(stack.topScreen());
    settleUntil([&] { return list && !list->courses().empty() && ImageLoader::pendingCount() == 0; });
    ok &= save(window, dir, "CourseListScreen");
    stack.popToRoot(false);

    main.openSearch();
    if (auto* search = qobject_cast<CourseSearchScreen*>(stack.topScreen())) search->searchBar()->setText("申论");
    ok &= save(window, dir, "CourseSearchScreen");
    stack.popToRoot(false);
    main.showNews();
    return ok;
}

// Waits for a screen of class T, which shows a page in the browser view, to come to the front and
// for its page to draw; saves it under the class's name. Null when none came.
template <typename T>
T* savePageScreen(QWidget& window, NavigationStack& stack, const QDir& dir, bool& ok) {
    settleUntil([&] { return qobject_cast<T*>(stack.frontScreen()); }, 10000);
    auto* page = qobject_cast<T*>(stack.frontScreen());
    if (!page) return nullptr;
    settleUntil([&] { return !page->page()->isLoading(); }, 15000);
    settle(800);  // the page draws
    ok &= save(window, dir, QString(T::staticMetaObject.className()).section("::", -1));
    return page;
}

// An order of the demo account made and paid through the payment client: the submission screen
// with the order, the payment client's page as the app shows it, and the payment-done screen.
bool paymentTour(QWidget& window, NavigationStack& stack, const QDir& dir) {
    auto& prefs = ql::Preferences::standard();
    prefs.setObject("userid", "kaoshi2026");
    prefs.setObject("True_userid", "20261");
    ql::OrderDraft draft;
    ql::CourseDetails course;
    course.NetclassId = "10013";
    draft.courses = {course};
    draft.account = ql::AccountInfo{"林同学", "北京市海淀区学院路1号", "100083", "13800000000", "", ""};
    auto* submit = new OrderSubmitScreen(ql::PaymentMethod::Client, std::get<std::string>(draft.orderParams("kaoshi2026", "20261")), {"10013"});
    stack.present(submit, false);
    settleUntil([&] { return submit->hasOrder(); });
    bool ok = save(window, dir, "OrderSubmitScreen");
    submit->pay();
    auto* page = savePageScreen<WebPageScreen>(window, stack, dir, ok);
    if (!page) return false;
    page->page()->runScript("document.querySelector('button.ok').click()");
    settleUntil([&] { return Alert::visible(&window) != nullptr; }, 15000);
    if (auto* alert = Alert::visible(&window)) alert->press(0);
    settleUntil([&] { return qobject_cast<PaymentDoneScreen*>(stack.frontScreen()); });
    ok &= save(window, dir, "PaymentDoneScreen");
    while (stack.presented()) stack.dismiss(false);
    ql::Account::logout();
    return ok;
}

// Sharing an article: the share sheet over it, and QQ's sign-in page as the app shows it (the
// tour's home has never signed in to QQ, so sharing starts there). Going back leaves it.
bool sharingTour(QWidget& window, NavigationStack& stack, const QDir& dir) {
    auto* article = new ArticleScreen();
    article->setConsultid("30001");
    article->setConsulttypeid("2000");
    stack.push(article, false);
    settleUntil([&] { return article->shareButton() && article->webView()->pendingPictures() == 0; });
    if (!article->shareButton()) return false;
    article->share();
    bool ok = save(window, dir, "ShareSheet");
    ActionSheet* sheet = ActionSheet::visible(&window);
    if (!sheet) return false;
    sheet->press(0);  // QQ分享给好友
    if (!savePageScreen<AuthorisationScreen>(window, stack, dir, ok)) return false;
    stack.popToRoot(false);
    return ok;
}

// Sets a fault switch of the local service: lesson files under `path` come slowly, so that the
// tour finds their downloads under way.
void slowDownloads(const std::string& path, int bytesPerSec) {
    ql::HttpRequestOptions request;
    request.url = "http://" + ql::AppConfig::current().hosts.main + "/control/faults";
    request.method = "POST";
    request.body = nlohmann::json{{"host", "video"}, {"path", path}, {"slowBytesPerSec", bytesPerSec}}.dump();
    request.headers = {{"Content-Type", "application/json"}};
    request.useResponseCache = false;
    ql::httpLoadSync(request);
}

void resetService() {
    ql::HttpRequestOptions request;
    request.url = "http://" + ql::AppConfig::current().hosts.main + "/control/reset";
    request.method = "POST";
    request.useResponseCache = false;
    ql::httpLoadSync(request);
}

// The download manager of the demo account: three lessons of course 10001 queued, one finished,

// The answer of lessonlist.php for a course of `user`, as JSON.
nlohmann::json lessonListAnswer(const std::string& user, int classId) {
    ql::HttpRequestOptions request;
    request.url = ql::Endpoints::apiUrl(ql::Host::Main, "lessonlist.php",
                                        ql::Endpoints::lessonListParams(std::atoi(user.c_str()), classId, ""));
    auto answer = ql::httpLoadSync(request);
    auto text = answer.error ? std::nullopt : ql::Envelope::open(answer.response.body);
    return nlohmann::json::parse(text.value_or("{}"), nullptr, false);
}

// The manager grouped by course: the lessons queued so far (of one course), one more of it that
// the app queued by itself, and lessons of a course inside the package.
bool groupedDownloadsTour(QWidget& window, NavigationStack& stack, const QDir& dir, const std::string& user,
                          const nlohmann::json& lessons) {
    auto& downloads = ql::LessonDownloads::shared();
    const auto package = lessonListAnswer(user, 10015).value("pactclass", nlohmann::json::array());
    downloads.nameCourse("10001", "2026国考笔试全程班（行测+申论）");
    int added = 0;
    for (const auto& lesson : lessons) {
        auto ids = ql::videoIdsOf(lesson.value("fileurl", ""), ql::AddressRule::MyCourse);
        if (!ids || downloads.state(*ids) != ql::LessonDownloads::State::None) continue;
        slowDownloads("/file/" + ids->uid + "/" + ids->vid + ".mp4", 1024);
        const auto& id = lesson.value("lessionsid", nlohmann::json("0"));
        const int lessonId = id.is_string() ? std::atoi(id.get<std::string>().c_str()) : id.is_number() ? id.get<int>() : 0;
        if (downloads.addAutomatic(*ids, lesson.value("lessionstitle", ""), "10001", lessonId, 0) ==
            ql::LessonDownloads::AddResult::Added)
            ++added;
        break;
    }
    for (const auto& course : package) {
        const auto& number = course.value("classid", nlohmann::json("0"));
        const int classId = number.is_string() ? std::atoi(number.get<std::string>().c_str()) : number.is_number() ? number.get<int>() : 0;
        const auto more = lessonListAnswer(user, classId).value("lessonlist", nlohmann::json::array());
        if (more.empty()) continue;
        downloads.nameCourse(std::to_string(classId), course.value("classtitle", ""));
        for (size_t i = 0; i < 2 && i < more.size(); ++i) {
            auto ids = ql::videoIdsOf(more[i].value("fileurl", ""), ql::AddressRule::MyCourse);
            if (!ids) continue;
            slowDownloads("/file/" + ids->uid + "/" + ids->vid + ".mp4", 1024);
            if (downloads.add(*ids, more[i].value("lessionstitle", ""), std::to_string(classId)) ==
                ql::LessonDownloads::AddResult::Added)
                ++added;
        }
        break;
    }
    if (added < 2) {
        std::fprintf(stderr, "qinglan: the tour found no lessons of a second course to download\n");
        return false;
    }
    settle(300);
    stack.push(new DownloadManagerScreen(), false);
    const bool ok = save(window, dir, "DownloadManagerScreen-courses");
    stack.pop(false);
    return ok;
}

// one paused part of the way and one downloading, over the space bar.
bool downloadsTour(QWidget& window, NavigationStack& stack, const QDir& dir) {
    const std::string account = "kaoshi2026", password = "qinglan123";
    auto answer = ql::httpLoadSync(ql::Account::requestFor(ql::Account::prepareLogin(account, password)));
    if (answer.error || ql::Account::applyLoginAnswer(answer.response.body, account, password).result !=
                            ql::Account::LoginResult::LoggedIn) {
        std::fprintf(stderr, "qinglan: the tour could not log in as %s\n", account.c_str());
        return false;
    }
    const std::string user = ql::Preferences::standard().stringForKey("True_userid");
    ql::HttpRequestOptions listRequest;
    listRequest.url = ql::Endpoints::apiUrl(ql::Host::Main, "lessonlist.php",
                                            ql::Endpoints::lessonListParams(std::atoi(user.c_str()), 10001, ""));
    auto list = ql::httpLoadSync(listRequest);
    auto text = list.error ? std::nullopt : ql::Envelope::open(list.response.body);
    auto lessons = nlohmann::json::parse(text.value_or("{}"), nullptr, false).value("lessonlist", nlohmann::json::array());
    // The login brought back what the account downloaded before: a finished lesson there serves.
    auto& downloads = ql::LessonDownloads::shared();
    std::shared_ptr<ql::DownloadRow> finished;
    for (const auto& row : downloads.rows())
        if (row->state() == ql::DownloadStatus::Finished) finished = row;
    const size_t wanted = finished ? 2 : 3;
    std::vector<std::shared_ptr<ql::DownloadRow>> fresh;
    for (const auto& lesson : lessons) {
        if (fresh.size() == wanted) break;
        auto ids = ql::videoIdsOf(lesson.value("fileurl", ""), ql::AddressRule::MyCourse);
        if (!ids) continue;
        const std::string title = lesson.value("lessionstitle", "");
        const ql::DownloadRecord record{user, ids->vid, ids->uid, title, ql::DownloadStatus::Queued, "0", "0", "10001"};
        if (!ql::LessonStore().addDownload(record.uid, record.vid, user, record.status, title, record.classid)) continue;
        auto row = downloads.adopt(record);
        if (!row) continue;
        fresh.push_back(row);
        // The last two come slowly: one is paused part of the way, the other still downloading.
        if (fresh.size() + 2 > wanted) slowDownloads("/file/" + ids->uid + "/" + ids->vid + ".mp4", 384 * 1024);
    }
    if (fresh.size() < wanted) {
        std::fprintf(stderr, "qinglan: the tour found no lessons to download\n");
        return false;
    }
    if (!finished) finished = fresh.front();
    auto& paused = fresh[wanted - 2];
    downloads.resumeDownloading();
    settleUntil([&] { return finished->state() == ql::DownloadStatus::Finished && paused->currentSize() >= 0.3f; }, 20000);
    paused->pauseButtonPressed();
    stack.push(new DownloadManagerScreen(), false);
    bool ok = save(window, dir, "DownloadManagerScreen");
    stack.pop(false);
    ok &= groupedDownloadsTour(window, stack, dir, user, lessons);
    downloads.dropAll();
    resetService();
    ql::LoginState::reset();
    return ok;
}

// The mall's course details (a discounted course with its picture and first page), and the
// cart and the favourites holding courses the tour looked at.
bool detailsCartTour(QWidget& window, NavigationStack& stack, const QDir& dir) {
    ql::Preferences::standard().setObject("userid", "kaoshi2026");
    bool ok = true;
    auto open = [&](const char* number) {
        auto* screen = new CourseDetailsScreen(number);
        stack.push(screen, false);
        bool drawn = false;
        QObject::connect(screen, &CourseDetailsScreen::firstPageShown, [&drawn] { drawn = true; });
        settleUntil([&] { return (drawn && ImageLoader::pendingCount() == 0) || screen->reloadButton(); }, 10000);
        return screen;
    };
    std::vector<ql::CourseDetails> seen;
    for (const char* number : {"10001", "10014", "10004"}) {
        CourseDetailsScreen* screen = open(number);
        if (!screen->course()) {
            std::fprintf(stderr, "qinglan: the tour found no details of course %s\n", number);
            return false;
        }
        if (seen.empty()) ok &= save(window, dir, "CourseDetailsScreen");
        seen.push_back(*screen->course());
        stack.pop(false);
    }
    for (const auto& course : seen) ql::StoredCourses::cart().add(course);
    stack.push(new CartScreen(), false);
    ok &= save(window, dir, "CartScreen");
    stack.pop(false);
    ql::StoredCourses::favourites().add(seen[2]);
    ql::StoredCourses::favourites().add(seen[0]);
    stack.push(new FavouritesScreen(), false);
    ok &= save(window, dir, "FavouritesScreen");
    stack.pop(false);
    ql::LoginState::reset();
    return ok;
}

// The orders of the demo account: the form for two courses bought at once with the account's
// person data and the campaign, its person-info screen, the unpaid orders and one's details.
bool ordersTour(QWidget& window, MainFrame& main, NavigationStack& stack, const QDir& dir) {
    auto& prefs = ql::Preferences::standard();
    prefs.setObject("userid", "kaoshi2026");
    prefs.setObject("True_userid", "20261");
    std::vector<ql::CourseDetails> courses;
    for (const char* number : {"10001", "10004"}) {
        auto* details = new CourseDetailsScreen(number);
        stack.push(details, false);
        settleUntil([&] { return details->course() || details->reloadButton(); }, 10000);
        if (details->course()) courses.push_back(*details->course());
        stack.pop(false);
    }
    if (courses.size() < 2) {
        std::fprintf(stderr, "qinglan: the tour found no courses to order\n");
        return false;
    }
    bool ok = true;
    stack.navigator()->orderCourses(&main, courses);
    auto* form = qobject_cast<OrderFormScreen*>(stack.topScreen());
    settleUntil([&] { return form && form->submitBar() && form->draft().account; }, 10000);
    if (!form || !form->submitBar()) return false;
    ok &= save(window, dir, "OrderFormScreen");
    form->openPersonInfo();
    ok &= save(window, dir, "PersonInfoScreen");
    stack.popToRoot(false);

    auto* list = new OrderListScreen();
    stack.push(list, false);
    settleUntil([&] { return !list->isLoading(); }, 10000);
    ok &= save(window, dir, "OrderListScreen");
    list->openOrderAt(0);
    auto* details = qobject_cast<OrderDetailsScreen*>(stack.topScreen());
    settleUntil([&] { return details && details->order(); }, 10000);
    ok &= save(window, dir, "OrderDetailsScreen");
    stack.popToRoot(false);
    ql::LoginState::reset();
    return ok;
}

void closeAlerts(QWidget& window) {
    while (auto* alert = Alert::visible(&window)) alert->press(0);
    settle(50);
}

// The personal centre of the demo account as its account answer fills it, the settings, about and
// feedback screens. Builds a fresh main frame, as logging in does.
bool accountTour(QWidget& window, App& app, const QDir& dir) {
    auto& prefs = ql::Preferences::standard();
    prefs.setObject("userid", "kaoshi2026");
    prefs.setObject("True_userid", "20261");
    app.registerSuccessful();
    settleUntil([&] { return prefs.contains("UserFace"); }, 10000);
    closeAlerts(window);
    MainFrame* main = app.mainFrame();
    NavigationStack& stack = *app.navigationStack();
    main->showPersonalCentre();
    settle(800);  // the avatar comes in
    bool ok = save(window, dir, "ProfileScreen");
    main->openSettings();
    ok &= save(window, dir, "SettingsScreen");
    stack.push(new AboutScreen(), false);
    ok &= save(window, dir, "AboutScreen");
    stack.pop(false);
    auto* feedback = new FeedbackScreen();
    stack.push(feedback, false);
    feedback->input()->setPlainText(QStringLiteral("希望增加申论批改的视频讲解，离线下载的课程能按科目分组。"));
    ok &= save(window, dir, "FeedbackScreen");
    stack.popToRoot(false);
    ql::LoginState::reset();
    return ok;
}

}  // namespace

int run(const QString& path) {
    QDir dir(path);
    if (!dir.mkpath(".")) {
        std::fprintf(stderr, "qinglan: cannot create %s\n", qPrintable(path));
        return 1;
    }
    // The tour logs in and out as it goes: it runs in a scratch home of its own so that the
    // user's login, downloads and settings stay as they were.
    ScratchHome home;
    if (!home.isValid()) {
        std::fprintf(stderr, "qinglan: cannot make a scratch data folder for the tour\n");
        return 1;
    }
    Animations::setEnabled(false);
    UrlOpener::setHandler([](const QString&) {});  // nothing leaves the tour
    PhoneWindow window;
    // Shown, so that screens built on first show are built, but never put on a display.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    App app(&window);
    app.launch();
    settle(600);     // the version check and the account answer come in
    closeAlerts(window);
    bool ok = true;

    MainFrame* main = app.mainFrame();
    ok &= save(window, dir, "MainFrame-tab0");
    main->showOpenCourses();
    ok &= save(window, dir, "MainFrame-tab1");
    main->showMall();
    ok &= save(window, dir, "MainFrame-tab2");
    main->showPersonalCentre();
    ok &= save(window, dir, "MainFrame-tab4");

    // Section 3 needs a login: with one it shows, without one it brings up the login screen.
    ql::Preferences::standard().setObject("userid", "kaoshi2026");
    main->showMyCourses();
    ok &= save(window, dir, "MainFrame-tab3");
    ql::LoginState::reset();
    main->showMyCourses();
    ok &= save(window, dir, "LoginScreen");
    if (auto* login = qobject_cast<LoginScreen*>(app.navigationStack()->presented()->topScreen())) {
        login->loginAction();  // empty fields: the alert
        ok &= save(window, dir, "LoginScreen-emptyFieldsAlert");
        closeAlerts(window);
        login->openRegistration();
        ok &= save(window, dir, "RegistrationScreen");
    }
    app.navigationStack()->dismiss(false);
    app.navigationStack()->dismiss(false);
    ok &= newsTour(window, *main, *app.navigationStack(), dir);
    ok &= coursesTour(window, *main, *app.navigationStack(), dir);
    ok &= myCoursesTour(window, *main, *app.navigationStack(), dir);
    ok &= downloadsTour(window, *app.navigationStack(), dir);
    ok &= mallTour(window, *main, *app.navigationStack(), dir);
    ok &= detailsCartTour(window, *app.navigationStack(), dir);
    ok &= ordersTour(window, *main, *app.navigationStack(), dir);
    ok &= paymentTour(window, *app.navigationStack(), dir);
    ok &= sharingTour(window, *app.navigationStack(), dir);
    ok &= accountTour(window, app, dir);

    Alert::show(&window, "警告", "没有可用的WiFi网络，现在离线可能会消耗较多的流量，是否继续?", {"算了", "好的，继续"}, 0, 0, {});
    ok &= save(window, dir, "Alert-offlineWarning");
    closeAlerts(window);

    Alert::show(&window, "有新版本了～", "新增课程离线下载与断点续传，修复已知问题。", {"下次再说", "现在更新"}, 0, 10000, {});
    ok &= save(window, dir, "Alert-version");
    closeAlerts(window);
    Alert::show(&window, "有新版本了～", "本次为重要更新，请升级后继续使用。", {"现在更新"}, -1, 20000, {});
    ok &= save(window, dir, "Alert-versionForced");
    closeAlerts(window);

    // What a screen reader would find without a name, screen by screen (empty when all is named).
    QFile unnamed(dir.filePath("unnamed-controls.txt"));
    if (unnamed.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        for (const QString& line : unnamedControls()) unnamed.write((line + '\n').toUtf8());
    }
    if (!unnamedControls().isEmpty())
        std::fprintf(stderr, "tour: %lld controls without a name (unnamed-controls.txt)\n",
                     static_cast<long long>(unnamedControls().size()));
    std::printf("tour: %s\n", qPrintable(dir.absolutePath()));
    return ok ? 0 : 1;
}

}  // namespace qlgui::Tour
