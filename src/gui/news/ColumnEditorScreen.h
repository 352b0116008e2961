#pragma once
// The column subscription editor: the subscribed and the other news columns as two sections of
// one list that is always reordering. A movable row is dragged by its handle; every move rewrites
// the column files at once and hands the new subscribed list to the delegate.

#include <QRect>
#include <QString>

#include <string>
#include <vector>

#include "kit/NavBarScreen.h"
#include "news/ColumnEditor.h"
#include "platform/WeakRef.h"

class QListView;

namespace qlgui {

class ColumnEditorScreen : public NavBarScreen {
    Q_OBJECT
public:
    // Told after every move. The editor only keeps a weak reference: a delegate that is gone is
    // simply not told.
    class Delegate : public ql::Trackable {
    public:
        virtual ~Delegate() = default;
        virtual void done(ColumnEditorScreen* editor, const std::vector<std::string>& transTitle) = 0;
    };

    static constexpr int kRowHeight = 44;
    static constexpr int kHeaderHeight = 22;

    explicit ColumnEditorScreen(QWidget* parent = nullptr);
    ~ColumnEditorScreen() override;

    void setDelegate(Delegate* delegate) { delegate_ = delegate; }
    const ql::ColumnEditor& editor() const { return editor_; }

    // A drop of the row at (fromSection, fromRow) at the proposed place, as a drag ends with it:
    // false when nothing changed.
    bool moveRow(int fromSection, int fromRow, int toSection, int toRow);

    static QString headerText(int section);
    QListView* listView() const;
    // In the list's viewport: the row, and its reorder handle (empty for a row that cannot move).
    QRect rowRect(int section, int row) const;
    QRect handleRect(int section, int row) const;

protected:
    void backTapped() override;
    void resizeEvent(QResizeEvent*) override;

private:
    class Model;
    class List;

    ql::ColumnEditor editor_;
    ql::WeakRef<Delegate> delegate_;
    Model* model_;
    List* list_;
};

}  // namespace qlgui
