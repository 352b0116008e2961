#pragma once
// The download manager: the queued lessons of the logged-in user with their progress and state
// buttons, the free and total space under them, playing a finished lesson from its file and
// deleting downloads (swipe, or the delete controls of edit mode). Opening it starts the rows
// that are waiting to download and shows the stored progress of the others.
//
// The rows belong to LessonDownloads and go on downloading while the screen is closed; the
// screen only shows them, and stops listening to them when it goes.

#include "kit/NavBarScreen.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

#include <filesystem>

class QLabel;

namespace qlgui {

class DownloadListModel;
class DownloadRowDelegate;
class ListView;
class PictureButton;

class DownloadManagerScreen : public NavBarScreen {
    Q_OBJECT
public:
    static constexpr int kListHeight = 568 - 97;
    static constexpr int kSpaceBarTop = 568 - 95;

    explicit DownloadManagerScreen(QWidget* parent = nullptr);
    ~DownloadManagerScreen() override;

    // Reads the rows of the downloads again.
    void reload();
    // A tap on a row: a finished lesson plays from its file.
    void tapRow(int row);
    // A tap on a row's state button: pause, start or play.
    void tapStateButton(int row);
    // Deletes the download of a row; the row leaves the list only once its files and its
    // stored row are gone.
    void deleteRow(int row);
    void setEditing(bool editing);

    ListView* listView() const { return list_; }
    DownloadListModel* model() const { return model_; }
    DownloadRowDelegate* delegate() const { return delegate_; }
    // Null while the list has no rows.
    PictureButton* editButton() const;
    QLabel* spaceBar() const { return spaceBar_; }
    QLabel* emptyLabel() const { return empty_; }

private:
    void startOrRefreshRows();
    void updateChrome();
    void play(const std::filesystem::path& file, const QString& title);
    void stopShowingRows();

    ListView* list_;
    DownloadListModel* model_;
    DownloadRowDelegate* delegate_;
    PictureButton* edit_;
    QLabel* spaceBar_;
    QLabel* empty_;
    ql::ObserverToken downloadsListener_;
    bool deleting_ = false;
};

}  // namespace qlgui
