#pragma once
// A grouped list: sections of rows on white cards with rounded corners over the screen's
// background, scrolled by dragging as on a phone. A row shows its title (and a line under it) at
// the left and, as the
// screen wants, a detail text at the right, a picture (a check mark), a widget (a switch) or the
// disclosure chevron; a header row carries its section's bold caption. Titles wrap onto as many
// lines as the row's height holds. A tapped row calls its action.
//
// The screen describes every row and hands the whole list over again whenever anything changes;
// the list is small, so it is simply rebuilt. A list that comes page by page is told when its
// last row comes into view, and shows the loading footer under it while the next page loads.

#include "kit/ListFooter.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace qlgui {

class GroupedList : public QScrollArea {
    Q_OBJECT
public:
    struct Row {
        QString title;
        QString subtitle;           // a line under the title, dark grey
        QString detail;             // at the right end
        QColor detailColour{Qt::black};
        int height = 40;
        bool header = false;        // the section's caption: bold, no action
        bool chevron = false;
        QString picture;            // a picture of the set at the right end, such as "CheckMark.png"
        QString icon;               // a picture of the set at the left, in a slot of kIconSlot points
        QWidget* accessory = nullptr;  // a widget at the right end, taken over by the list
        QFont titleFont;            // default: the system font 15 (bold 15 for a header)
        std::function<void()> tapped;

        // A section's caption row.
        static Row headerRow(const QString& caption, int height) {
            Row row;
            row.title = caption;
            row.header = true;
            row.height = height;
            return row;
        }
    };
    using Section = std::vector<Row>;

    static constexpr int kMargin = 10;  // around the cards, and between them
    static constexpr int kIconSlot = 50;  // the left part of a row with an icon, from the card's edge

    explicit GroupedList(QWidget* parent = nullptr);

    void setSections(std::vector<Section> sections);
    // A widget above the first section, as wide as the list and scrolled with it (a profile's
    // picture header); taken over by the list. Null removes it.
    void setHeader(QWidget* header);
    QWidget* header() const { return header_; }
    const std::vector<Section>& sections() const { return sections_; }
    // The widget that shows a row (to find it on screen or in a test), or null.
    QWidget* rowWidget(int section, int row) const;
    // What a tap on the row does.
    void tapRow(int section, int row);

    // The height a row needs for `text` in `font`, wrapped to the width a title has.
    int heightFor(const QString& text, const QFont& font, int extra) const;

    // Called whenever the last row is in view (after a scroll, and after new sections).
    void setLastRowHandler(std::function<void()> reached);
    // The loading footer under the last row.
    void setFooterLoading(bool loading);
    ListFooter* footer() const { return footer_; }

private:
    void lastRowCheck();

    std::vector<Section> sections_;
    QPointer<QWidget> content_;
    QPointer<QWidget> header_;
    std::vector<std::vector<QWidget*>> rowWidgets_;
    std::function<void()> lastRowReached_;
    QPointer<ListFooter> footer_;
};

}  // namespace qlgui
