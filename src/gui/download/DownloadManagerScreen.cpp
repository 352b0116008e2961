/*
 * Shows the user's downloaded and downloading lessons in a list backed by DownloadListModel, with
 * a free-space bar and an empty-state label. The model's rowShown hook ties each row to this
 * screen as it is handed out, sending the row's changes to model_->rowChanged and its finished
 * file to play. Those ties are undone in stopShowingRows before every reset and on destruction. A
 * listener on the shared downloads reloads when rows come or go and regroups otherwise; deleting_
 * silences it while this screen removes a row itself. updateChrome keeps the edit button, space
 * bar and empty label in step with the row count and login state.
 */
#include "download/DownloadManagerScreen.h"

#include "download/DownloadListModel.h"
#include "download/DownloadRowDelegate.h"
#include "download/LessonDownloads.h"
#include "kit/ListView.h"
#include "kit/Navigator.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "kit/Style.h"
#include "platform/DiskSpace.h"
#include "platform/SandboxPaths.h"
#include "protocol/LoginState.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>

#include <algorithm>

namespace qlgui {

namespace {

// A 30-pixel strip at kSpaceBarTop spanning the screen width, with its background picture scaled
// to the bar's size.
QLabel* makeSpaceBar(QWidget* parent) {
    auto* bar = new QLabel(parent);
    bar->setGeometry(0, DownloadManagerScreen::kSpaceBarTop, Style::kScreenWidth, 30);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setBrush(QPalette::Window, Pictures::scaled("FreeSpace_bakround.png", bar->size()));
    palette.setColor(QPalette::WindowText, Style::darkGrey());
    bar->setPalette(palette);
    bar->setFont(Style::font(13));
    bar->setContentsMargins(10, 5, 0, 0);
    bar->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return bar;
}

// The label lets mouse events pass through to the list beneath it. A white shadow with zero blur
// and a 1-pixel downward offset gives the text a sharp light edge.
QLabel* makeEmptyLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(35, 30, 240, 20);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Style::font(15, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Style::emptyListText());
    label->setPalette(palette);
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(0);
    shadow->setOffset(0, 1);
    shadow->setColor(Qt::white);
    label->setGraphicsEffect(shadow);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Free space is measured on the user's download folder, or on the caches path when there is none,
// while total space comes from the documents path. A failed query is formatted as 0 bytes.
QString spaceText() {
    const auto folder = ql::LessonDownloads::userFolder();
    const auto free = ql::DiskSpace::of(folder.empty() ? ql::paths::caches() : folder);
    const auto total = ql::DiskSpace::of(ql::paths::documents());
    return QStringLiteral("剩余空间：%1   总空间：%2")
        .arg(QString::fromStdString(ql::freeSpaceText(free ? free->freeBytes : 0)),
             QString::fromStdString(ql::totalSpaceText(total ? total->totalBytes : 0)));
}

}  // namespace

DownloadManagerScreen::DownloadManagerScreen(QWidget* parent)
    : NavBarScreen(QStringLiteral("下载管理"), QString(), std::nullopt, parent),
      list_(new ListView(this)),
      model_(new DownloadListModel(this)),
      delegate_(new DownloadRowDelegate(list_)),
      edit_(new PictureButton(QStringLiteral("edit.png"), QStringLiteral("edit_highlit.png"))),
      spaceBar_(makeSpaceBar(this)),
      empty_(makeEmptyLabel(this)) {
    setObjectName("DownloadManagerScreen");
    setPageName(QStringLiteral("下载管理"));
    list_->setGeometry(0, 0, Style::kScreenWidth, kListHeight);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    // A course's first row carries its header, and is taller.
    list_->setUniformItemSizes(false);
    list_->setBackground(Pictures::scaled("main_00.png", {Style::kScreenWidth, kListHeight}));
    // Swiping a row offers this action, which deletes the lesson at that row index.
    list_->setRowAction(QStringLiteral("删除"), [this](int row) { deleteRow(row); });
    connect(delegate_, &DownloadRowDelegate::rowTapped, this, &DownloadManagerScreen::tapRow);
    connect(delegate_, &DownloadRowDelegate::stateButtonTapped, this, &DownloadManagerScreen::tapStateButton);

    edit_->setFixedSize(47, 31);
    // Toggles editing; setEditing also swaps the button's pictures to match.
    connect(edit_, &QAbstractButton::clicked, this, [this] { setEditing(!list_->isEditing()); });

    // Rows that come or go elsewhere (a lesson added, a logout) show at once; a row's own changes
    // reach its line through the row.
    downloadsListener_ = ql::LessonDownloads::shared().listen([this] {
        // During deleteRow the owner announces its own removal. Ignoring it here lets removeRow
        // take the single row out instead of a full reload that would re-tie every row.
        if (deleting_) return;
        // A changed row count means rows came or went elsewhere, so everything is reset and the
        // visible rows are tied again.
        if (model_->isStale()) return reload();
        // A row finished or came back: the courses' counts change.
        model_->regroup();
        list_->viewport()->update();
    });
    // Rows are followed as their lines come into view; one not running shows what is stored of it.
    model_->rowShown = [this](const std::shared_ptr<ql::DownloadRow>& row) {
        ql::DownloadRow* r = row.get();
        // The raw pointer r is captured; each row is untied through stopShowingIn before the model
        // lets it go, in reload, deleteRow and the destructor.
        row->showIn(
            this, [this, r] { model_->rowChanged(r); },
            [this, r](const std::filesystem::path& file) { play(file, QString::fromStdString(r->record().title)); });
        // A row that is not downloading has no progress coming, so its stored progress is shown
        // once here.
        if (!row->download().isRunning()) row->showStoredProgress();
    };
    // The rows on screen are tied before downloads resume, so the first progress they report
    // reaches their lines.
    reload();
    // Those waiting, and those that failed for the network or the server, go on now.
    ql::LessonDownloads::shared().resumeDownloading();
}

// Unties every handed-out row, whose callbacks capture this screen.
DownloadManagerScreen::~DownloadManagerScreen() { stopShowingRows(); }

void DownloadManagerScreen::stopShowingRows() {
    for (const auto& row : model_->shownRows()) row->stopShowingIn(this);
}

void DownloadManagerScreen::reload() {
    // Must come before reset, which clears the model's list of shown rows.
    stopShowingRows();
    model_->reset();
    // The lines the screen opens on are followed at once, before they are first drawn.
    for (int i = 0; i < std::min(model_->rowCount(), kListHeight / DownloadRowDelegate::kHeight + 1); ++i)
        model_->rowAt(i);
    updateChrome();
}

void DownloadManagerScreen::updateChrome() {
    const bool hasRows = model_->rowCount() > 0;
    // Editing mode is left when the last row goes, because the edit button is removed on the next
    // line.
    if (!hasRows && list_->isEditing()) setEditing(false);
    setRightItem(hasRows ? edit_ : nullptr);
    spaceBar_->setVisible(hasRows && ql::LoginState::isLoggedIn());
    // The disk is queried only when the bar is set to show. isVisibleTo(this) is used so the text
    // is refreshed even while the screen itself is hidden.
    if (spaceBar_->isVisibleTo(this)) spaceBar_->setText(spaceText());
    empty_->setVisible(!hasRows);
    empty_->setText(ql::LoginState::isLoggedIn() ? QStringLiteral("您当前的下载列表为空") : QStringLiteral("您尚未登录"));
}

// Matches updateChrome: the button is offered only while there are rows.
PictureButton* DownloadManagerScreen::editButton() const { return model_->rowCount() > 0 ? edit_ : nullptr; }

void DownloadManagerScreen::setEditing(bool editing) {
    list_->setEditing(editing);
    if (editing) edit_->setPictures(QStringLiteral("Done_nomal.png"), QStringLiteral("Done_highlit.png"));
    else edit_->setPictures(QStringLiteral("edit.png"), QStringLiteral("edit_highlit.png"));
}

void DownloadManagerScreen::tapStateButton(int index) {
    auto row = model_->rowAt(index);
    if (!row) return;
    const ql::DownloadRowLook& look = row->look();
    // The order of priority is pause, then start, then play; only the first button that is both
    // shown and enabled gets the press.
    if (look.pauseShown && look.pauseEnabled) row->pauseButtonPressed();
    else if (look.startShown && look.startEnabled) row->startButtonPressed();
    else if (look.playShown && look.playEnabled) row->playButtonPressed();
    // Redraws at once instead of waiting up to kRefreshMs for the timer.
    model_->refreshNow();
}

void DownloadManagerScreen::tapRow(int index) {
    auto row = model_->rowAt(index);
    // In editing mode a tap does not play anything.
    if (!row || list_->isEditing()) return;
    // Only this user's finished lesson plays, and only from a file that is there.
    const ql::DownloadRecord& record = row->record();
    if (auto file = ql::LessonDownloads::shared().fileOf({record.uid, record.vid}))
        play(*file, QString::fromStdString(record.title));
}

void DownloadManagerScreen::play(const std::filesystem::path& file, const QString& title) {
    // Nothing happens when the screen has no navigator.
    if (auto* to = navigator()) to->playLessonFile(this, file, title);
}

void DownloadManagerScreen::deleteRow(int index) {
    auto row = model_->rowAt(index);
    if (!row) return;
    // deleting_ is true only for the duration of the owner's remove call, which is when its
    // listener would fire.
    deleting_ = true;
    const auto outcome = ql::LessonDownloads::shared().remove(*row);
    deleting_ = false;
    // On failure the row stays listed and stays tied to this screen.
    if (outcome == ql::LessonDownloads::Deletion::Failed) {
        OverlayNotice::show(window(), QStringLiteral("删除失败，请稍后重试"), 1);
        return;
    }
    // The row is untied and its action hidden before removeRow, which prunes shown_ of rows the
    // owner no longer has.
    row->stopShowingIn(this);
    list_->revealRowAction(-1);
    model_->removeRow(index);
    updateChrome();
    // NothingOnDisk gets its own message, ending with "～", distinct from an ordinary deletion.
    OverlayNotice::show(window(),
                        outcome == ql::LessonDownloads::Deletion::NothingOnDisk ? QStringLiteral("已删除～")
                                                                                : QStringLiteral("已删除"),
                        0.5);
}

}  // namespace qlgui
