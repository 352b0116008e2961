#pragma once
// The main frame: the root screen of the navigation stack. It holds the five sections in a tab
// frame with its own row of five tab buttons, keeps the navigation bar's title and right-hand
// button in step with the section shown, and receives the app-wide notifications that change
// what is on screen. On load it restores the downloads, checks the version and refreshes the
// account of a logged-in user.

#include "api/AnswerReceiver.h"
#include "api/ApiRequest.h"
#include "api/Records.h"
#include "kit/NavBarScreen.h"
#include "kit/Navigator.h"
#include "platform/HttpTransport.h"
#include "platform/NotificationCenter.h"


#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;

namespace qlgui {

class CourseKindBar;
class MyCoursesScreen;
class OpenCoursesScreen;
class PictureButton;
class ProfileScreen;
class RegionPanel;
class SubjectPanel;
class StackedPanels;
class TabFrame;
class NewsHomeScreen;

class MainFrame : public NavBarScreen, public ql::AnswerReceiver, public Navigator {
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    // Tab button actions.
    void showNews();
    void showOpenCourses();  // the "public:" action
    void showMall();
    void showMyCourses();
    void showPersonalCentre();
    // A touch on the tab bar between the buttons.
    void tabBarSelected(int index);

    // Right-hand buttons.
    void downloadForOffline();
    void openSearch();
    void openSettings();

    // Darkening while the offline news download runs.
    void dim();
    void undim();

    // The automatic version check, and whether its answer is still to come.
    void checkVersion();
    bool versionChecking() const { return versionCall_ != nullptr; }

    int selectedSection() const;
    int selectedButton() const;
    const std::vector<std::string>& subscribedColumns() const { return columns_; }
    const std::vector<std::string>& otherColumns() const { return otherColumns_; }

    // The news home, the first section, and the open courses with their kind bar (made when the
    // tab is first shown).
    NewsHomeScreen* newsHome() const { return news_; }
    OpenCoursesScreen* openCourses() const { return openCourses_; }
    CourseKindBar* kindBar() const { return kindBar_; }
    // The bought courses, the fourth section.
    MyCoursesScreen* myCourses() const { return myCourses_; }
    // The personal centre, the last section.
    ProfileScreen* profile() const { return profile_; }
    bool isDimmed() const;

    // The mall: the stacked panels, and the region and subject panels once a choice made them.
    StackedPanels* mallPanels() const { return panels_; }

    // Buy now and checkout: the order form for `courses`, the first one leading, pushed by
    // `openOrderForm` (which tests may replace); without it the user is told orders are not open.
    std::function<void(const std::vector<ql::CourseDetails>& courses)> openOrderForm;
    void orderCourses(const std::vector<ql::CourseDetails>& courses) override;
    RegionPanel* regionPanel() const { return regionPanel_; }
    SubjectPanel* subjectPanel() const { return subjectPanel_; }

    // The mall's level-1 tag "2_nd_<15-character table>_<category id>": table and category id,
    // or nothing when the tag is too short or not a level-2 tag.
    struct PanelTag {
        std::string prefix, table, categoryId;
    };
    static std::optional<PanelTag> splitPanelTag(const std::string& tag);

    void viewWillAppear() override;

    // ql::AnswerReceiver: only the account answer matters here.
    void getArrayUserInfo(const ql::RecordList& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

private:
    void select(int section, const QString& title, QWidget* rightItem);
    void markButton(int index);
    void presentLogin();
    void payDone();
    void playDone(const ql::Notification& n);
    void showSecondPanel(const ql::Notification& n);
    void showThirdPanel(const ql::Notification& n);
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    TabFrame* tabs_ = nullptr;
    NewsHomeScreen* news_ = nullptr;
    OpenCoursesScreen* openCourses_ = nullptr;
    MyCoursesScreen* myCourses_ = nullptr;
    ProfileScreen* profile_ = nullptr;
    CourseKindBar* kindBar_ = nullptr;
    std::array<PictureButton*, 5> buttons_{};
    PictureButton* downloadButton_ = nullptr;
    PictureButton* searchButton_ = nullptr;
    PictureButton* settingsButton_ = nullptr;
    QWidget* mask_ = nullptr;
    StackedPanels* panels_ = nullptr;
    RegionPanel* regionPanel_ = nullptr;
    SubjectPanel* subjectPanel_ = nullptr;
    std::vector<std::string> columns_, otherColumns_;
    std::shared_ptr<ql::ApiRequest> accountRequest_;
    ql::HttpCallPtr versionCall_;
    std::vector<ql::ObserverToken> observers_;
};

}  // namespace qlgui
