/*
 * Builds a report-style list on QTreeWidget: rows are flat top-level items, the header item holds
 * each column's heading and alignment, and column 0 of each row holds its check box and a row data
 * value under kRowDataRole. Qt never toggles a check box here: items are not user-checkable and
 * the delegate refuses editor events. Instead the mouse handlers apply the check mode (none,
 * normal, single, disabled) through ClickCheckBox. Check changes made through SetChecked report to
 * the check callback via NotifyCheck, and a clicked box also selects its row and posts
 * kMsgReportRowClicked to the parent widget.
 */
#include "skin/report_ctrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "skin/window_message.h"

namespace skin {
namespace {

// Row data sits in column 0 under this role; InsertColumn does not shift it, because it is not
// among the cell roles.
constexpr int kRowDataRole = Qt::UserRole + 1;

// Draws the cells with their column's alignment, keeps the selection in
// column 0 unless full-row selection is on, and never toggles a check
// itself: the list applies the check rules on the mouse press.
class ReportDelegate : public QStyledItemDelegate {
 public:
  explicit ReportDelegate(CReportCtrl* list) : QStyledItemDelegate(list), list_(list) {}

  // The option is taken by value because initStyleOption fills it in. The rectangle is empty when
  // the cell has no check indicator, that is, when its row has no check state.
  QRect CheckRect(QStyleOptionViewItem option, const QModelIndex& index) const {
    initStyleOption(&option, index);
    if (!(option.features & QStyleOptionViewItem::HasCheckIndicator)) return {};
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, option.widget);
  }

  // Rows with some air: the text's height and four pixels above and below.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // For example, a font 15 pixels high gives rows at least 23 pixels high.
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 8));
    return size;
  }

  bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                   const QModelIndex&) override {
    // Refusing every event means neither mouse nor keyboard can change a check state through the
    // delegate; the list's mouse handlers decide instead.
    return false;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Every cell follows its column heading's alignment; only the horizontal bits are kept, and
    // the text is always centred vertically.
    const QVariant alignment = list_->headerItem()->data(index.column(), Qt::TextAlignmentRole);
    if (alignment.isValid()) {
      option->displayAlignment =
          (Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    }
    // Whole rows are selected in the model, but without full-row selection only column 0 is drawn
    // selected.
    if (!(list_->ExtendedStyle() & CReportCtrl::kStyleFullRowSelect) && index.column() > 0) {
      option->state &= ~QStyle::State_Selected;
    }
  }

 private:
  CReportCtrl* list_;
};

}  // namespace

CReportCtrl::CReportCtrl(QWidget* parent) : QTreeWidget(parent) {
  // The list starts with no columns; InsertColumn adds them.
  setColumnCount(0);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setSectionsMovable(false);
  // Columns keep exactly the widths they are given; the last column is not stretched to fill the
  // view.
  header()->setStretchLastSection(false);
  setItemDelegate(new ReportDelegate(this));
}

int CReportCtrl::InsertColumn(int index, const QString& heading, Qt::Alignment alignment,
                              int width) {
  const int count = columnCount();
  // An index below 0 inserts at the front; one past the end appends the column.
  index = std::clamp(index, 0, count);
  // Qt's tree model only appends columns: shift the cells right of `index`
  // ourselves. The check box and the row data stay in column 0.
  setColumnCount(count + 1);
  if (index < count) {
    static constexpr int kCellRoles[] = {Qt::DisplayRole,    Qt::TextAlignmentRole, Qt::ToolTipRole,
                                         Qt::ForegroundRole, Qt::BackgroundRole,    Qt::FontRole,
                                         Qt::DecorationRole};
    const auto shift = [&](QTreeWidgetItem* item) {
      for (int role : kCellRoles) {
        // Copies run from right to left, so no cell is overwritten before it has been moved. With
        // 3 columns and an index of 1, column 3 takes column 2, column 2 takes column 1, and then
        // column 1 is emptied.
        for (int column = count; column > index; --column) {
          item->setData(column, role, item->data(column - 1, role));
        }
        item->setData(index, role, QVariant());
      }
    };
    // The header item is shifted first, then every row, so headings and cells stay in line.
    shift(headerItem());
    for (int row = 0; row < RowCount(); ++row) shift(topLevelItem(row));
    // Existing columns keep their widths at their new positions.
    for (int column = count; column > index; --column) {
      setColumnWidth(column, columnWidth(column - 1));
    }
  }
  QTreeWidgetItem* head = headerItem();
  head->setText(index, heading);
  head->setData(index, Qt::TextAlignmentRole,
                static_cast<int>((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter));
  // A negative width gives a zero-width column.
  setColumnWidth(index, std::max(width, 0));
  return index;
}

void CReportCtrl::SetExtendedStyle(int styles) {
  gridLines_ = (styles & kStyleGridLines) != 0;
  fullRowSelect_ = (styles & kStyleFullRowSelect) != 0;
  const bool checkBoxes = (styles & kStyleCheckBoxes) != 0;
  // Turning check boxes on changes only the none mode, to normal; a single or disabled mode that
  // is already set is kept.
  if (checkBoxes && checkMode_ == kCheckNone) SetCheckMode(kCheckNormal);
  if (!checkBoxes && checkMode_ != kCheckNone) SetCheckMode(kCheckNone);
  viewport()->update();
}

// The check-box bit is derived from the check mode, so it matches what SetExtendedStyle made of
// it.
int CReportCtrl::ExtendedStyle() const {
  return (gridLines_ ? kStyleGridLines : 0) | (fullRowSelect_ ? kStyleFullRowSelect : 0) |
         (checkMode_ != kCheckNone ? kStyleCheckBoxes : 0);
}

void CReportCtrl::SetCheckMode(int mode) {
  // Values outside the known modes are ignored.
  if (mode < kCheckNone || mode > kCheckDisabled) return;
  const bool wasShown = checkMode_ != kCheckNone;
  checkMode_ = mode;
  const bool shown = checkMode_ != kCheckNone;
  if (shown && wasShown) {
    // Entering single mode keeps the first checked row only.
    if (checkMode_ == kCheckSingle) {
      // For example, with rows 2 and 5 checked, row 5 is unchecked. The callback is not called for
      // these rows.
      const int first = FindNextRow(-1, kStateChecked);
      for (int row = first + 1; first >= 0 && row < RowCount(); ++row) {
        SetChecked(topLevelItem(row), false);
      }
    }
    return;
  }
  // Here the box was hidden and stays hidden, so there is nothing to change.
  if (shown == wasShown) return;
  for (int row = 0; row < RowCount(); ++row) {
    // An invalid value removes the box. Showing boxes always starts every row unchecked, because
    // hiding them discards the old states.
    topLevelItem(row)->setData(0, Qt::CheckStateRole,
                               shown ? QVariant(static_cast<int>(Qt::Unchecked)) : QVariant());
  }
}

int CReportCtrl::InsertRow(int index, const QString& text) {
  index = std::clamp(index, 0, RowCount());
  auto* item = new QTreeWidgetItem;
  // Not user-checkable: Qt must not toggle the box on its own.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setText(0, text);
  // Every new row starts with row data 0.
  item->setData(0, kRowDataRole, QVariant::fromValue<qulonglong>(0));
  // A new row gets a box only when check boxes are shown.
  if (checkMode_ != kCheckNone) item->setCheckState(0, Qt::Unchecked);
  insertTopLevelItem(index, item);
  return index;
}

bool CReportCtrl::SetItemText(int row, int column, const QString& text) {
  QTreeWidgetItem* item = topLevelItem(row);
  // Returns false for a missing row or a column outside the current columns, and leaves the list
  // unchanged.
  if (item == nullptr || column < 0 || column >= columnCount()) return false;
  item->setText(column, text);
  return true;
}

QString CReportCtrl::ItemText(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr || column < 0 || column >= columnCount()) return {};
  return item->text(column);
}

bool CReportCtrl::SetRowData(int row, quintptr data) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr) return false;
  item->setData(0, kRowDataRole, QVariant::fromValue<qulonglong>(data));
  return true;
}

quintptr CReportCtrl::RowData(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr) return 0;
  // A missing row reads as 0, which cannot be told apart from stored data of 0.
  return static_cast<quintptr>(item->data(0, kRowDataRole).toULongLong());
}

bool CReportCtrl::IsChecked(const QTreeWidgetItem* item) const {
  // With check boxes hidden no row counts as checked.
  return checkMode_ != kCheckNone && item->checkState(0) == Qt::Checked;
}

void CReportCtrl::SetChecked(QTreeWidgetItem* item, bool checked) {
  if (checkMode_ == kCheckNone) return;
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CReportCtrl::NotifyCheck(QTreeWidgetItem* item) {
  if (!checkCallback_) return;
  const int row = indexOfTopLevelItem(item);
  // An item that is no longer in the list (row -1) does not reach the callback.
  if (row >= 0) checkCallback_(row, this);
}

// The flags are combined with AND: every flag given must hold. States of 0 match any existing row;
// contradictory flags, such as selected together with unselected, match none.
bool CReportCtrl::RowHasStates(int row, int states) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr) return false;
  const bool selected = item->isSelected();
  const bool checked = IsChecked(item);
  if ((states & kStateSelected) && !selected) return false;
  if ((states & kStateUnselected) && selected) return false;
  if ((states & kStateChecked) && !checked) return false;
  if ((states & kStateUnchecked) && checked) return false;
  if ((states & kStateFocused) && currentItem() != item) return false;
  return true;
}

int CReportCtrl::FindNextRow(int start, int states) const {
  // The search starts after `start`; a start of -1 searches from row 0.
  for (int row = std::max(start + 1, 0); row < RowCount(); ++row) {
    if (RowHasStates(row, states)) return row;
  }
  return -1;
}

bool CReportCtrl::SetRowStates(int row, int states) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr) return false;
  if (states & kStateSelected) item->setSelected(true);
  if (states & kStateFocused) {
    // The current row moves without changing the selection.
    selectionModel()->setCurrentIndex(indexFromItem(item), QItemSelectionModel::NoUpdate);
  }
  // The callback is called even when the row was already checked.
  if ((states & kStateChecked) && checkMode_ != kCheckNone) {
    SetChecked(item, true);
    NotifyCheck(item);
    // The callback may have changed the list; the rule applies to what is left.
    if (checkMode_ == kCheckSingle && indexOfTopLevelItem(item) >= 0 && IsChecked(item)) {
      // In single mode every other row is unchecked without its own callback.
      for (int other = 0; other < RowCount(); ++other) {
        if (topLevelItem(other) != item) SetChecked(topLevelItem(other), false);
      }
    }
  }
  return true;
}

bool CReportCtrl::ClearRowStates(int row, int states) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr) return false;
  if (states & kStateSelected) item->setSelected(false);
  // Focus is cleared only when this row is the current one.
  if ((states & kStateFocused) && currentItem() == item) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  if ((states & kStateChecked) && checkMode_ != kCheckNone) {
    SetChecked(item, false);
    NotifyCheck(item);
  }
  return true;
}

bool CReportCtrl::DeleteRow(int row, bool selectNext) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr) return false;
  // Qt may move the selection to a neighbour on its own; keep what we decide.
  QList<QTreeWidgetItem*> selected = selectedItems();
  selected.removeAll(item);
  delete item;
  // The selection is first cleared, and then either the next row is selected or the old selection
  // is restored.
  clearSelection();
  if (selectNext && RowCount() > 0) {
    // The row that took the deleted one's place is selected, or the new last row when the last one
    // was deleted. For example, deleting row 4 of 5 selects row 3.
    QTreeWidgetItem* next = topLevelItem(std::min(row, RowCount() - 1));
    selectionModel()->setCurrentIndex(
        indexFromItem(next), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    for (QTreeWidgetItem* s : selected) s->setSelected(true);
  }
  return true;
}

void CReportCtrl::DeleteAllRows() {
  clear();
}

int CReportCtrl::MoveRow(int from, int to) {
  if (from < 0 || from >= RowCount()) return -1;
  // For example, with 3 rows a target of 10 becomes 2.
  to = std::clamp(to, 0, RowCount() - 1);
  if (to == from) return from;

  QList<QTreeWidgetItem*> selected = selectedItems();
  QTreeWidgetItem* current = currentItem();
  const bool updates = updatesEnabled();
  // Painting is off while the row is taken out and put back, so no half-moved state is drawn.
  setUpdatesEnabled(false);
  QTreeWidgetItem* item = takeTopLevelItem(from);
  insertTopLevelItem(to, item);
  clearSelection();
  // Taking the item out drops its selection; items are re-selected by pointer, so the moved row
  // keeps its selection too.
  for (QTreeWidgetItem* s : selected) s->setSelected(true);
  selectionModel()->setCurrentIndex(current != nullptr ? indexFromItem(current) : QModelIndex(),
                                    QItemSelectionModel::NoUpdate);
  // The previous setting is restored, so a caller that had already turned updates off keeps them
  // off.
  setUpdatesEnabled(updates);
  return to;
}

int CReportCtrl::FindRowByText(const QString& text, int start) const {
  for (int row = std::max(start + 1, 0); row < RowCount(); ++row) {
    // Matches the whole text of column 0, ignoring case.
    if (topLevelItem(row)->text(0).compare(text, Qt::CaseInsensitive) == 0) return row;
  }
  return -1;
}

QRect CReportCtrl::CheckBoxRect(int row) const {
  QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr || checkMode_ == kCheckNone || columnCount() == 0) return {};
  const QModelIndex index = indexFromItem(item, 0);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // The option takes the view's settings and the cell's rectangle, as the delegate gets them when
  // it paints.
  option.rect = visualRect(index);
  // The cast relies on the delegate installed by the constructor still being the item delegate.
  return static_cast<const ReportDelegate*>(itemDelegate())->CheckRect(option, index);
}

bool CReportCtrl::HitsCheckBox(const QPoint& pos, QTreeWidgetItem** item) const {
  if (checkMode_ == kCheckNone) return false;
  QTreeWidgetItem* hit = itemAt(pos);
  if (hit == nullptr) return false;
  // Only a press inside the box counts; a press elsewhere on the row is handled as a normal click.
  if (!CheckBoxRect(indexOfTopLevelItem(hit)).contains(pos)) return false;
  *item = hit;
  return true;
}

void CReportCtrl::ClickCheckBox(QTreeWidgetItem* item) {
  if (checkMode_ == kCheckDisabled) return;
  // Normal mode toggles the box without calling the callback.
  if (checkMode_ == kCheckNormal) {
    SetChecked(item, !IsChecked(item));
  } else if (IsChecked(item)) {
    SetChecked(item, false);
    NotifyCheck(item);
  } else {
    // Checked rows are collected before any is unchecked, because the callbacks may change the
    // list during the loop.
    QList<QTreeWidgetItem*> checked;
    for (int row = 0; row < RowCount(); ++row) {
      if (IsChecked(topLevelItem(row))) checked.append(topLevelItem(row));
    }
    for (QTreeWidgetItem* other : checked) {
      // A callback may have deleted rows.
      if (indexOfTopLevelItem(other) < 0) continue;
      SetChecked(other, false);
      NotifyCheck(other);
    }
    // When a callback has deleted the clicked row, nothing is selected and no message is posted.
    if (indexOfTopLevelItem(item) < 0) return;
    SetChecked(item, true);
    NotifyCheck(item);
  }
  const int row = indexOfTopLevelItem(item);
  if (row < 0) return;
  selectionModel()->setCurrentIndex(
      indexFromItem(item), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // The parent gets the row and kMouseLeftDown, whether or not the check state changed.
  PostWindowMessage(parentWidget(), kMsgReportRowClicked, static_cast<uint32_t>(row),
                    kMouseLeftDown);
}

void CReportCtrl::mousePressEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = nullptr;
  if (event->button() == Qt::LeftButton && HitsCheckBox(event->position().toPoint(), &item)) {
    // The matching release is swallowed, so the base class does not treat it as the end of a click
    // it never saw start.
    swallowRelease_ = true;
    event->accept();
    ClickCheckBox(item);
    return;
  }
  // Cleared on every other press, so a leftover flag cannot swallow a later, unrelated release.
  swallowRelease_ = false;
  QTreeWidget::mousePressEvent(event);
}

// The second press of a double click arrives as a double-click event; on a
// check box it counts as one more click.
void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = nullptr;
  if (event->button() == Qt::LeftButton && HitsCheckBox(event->position().toPoint(), &item)) {
    swallowRelease_ = true;
    event->accept();
    ClickCheckBox(item);
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(event);
  // Looking up the item at x = 1 finds the row even past the last column; there logicalIndexAt
  // gives -1 as the column.
  const QPoint pos = event->position().toPoint();
  // The row at any x, also beyond the last column.
  if (event->button() == Qt::LeftButton && (item = itemAt(QPoint(1, pos.y()))) != nullptr)
    emit CellDoubleClicked(indexOfTopLevelItem(item), header()->logicalIndexAt(pos.x()));
}

void CReportCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (swallowRelease_ && event->button() == Qt::LeftButton) {
    swallowRelease_ = false;
    event->accept();
    return;
  }
  QTreeWidget::mouseReleaseEvent(event);
}

void CReportCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  // The row is drawn first, so the grid lines lie on top of it.
  QTreeWidget::drawRow(painter, option, index);
  if (!gridLines_) return;
  painter->save();
  painter->setPen(palette().color(QPalette::Mid));
  const QRect row = option.rect;
  // A line along each row's bottom edge, plus one on the last pixel of every column.
  // columnViewportPosition already allows for horizontal scrolling.
  painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
  for (int column = 0; column < columnCount(); ++column) {
    const int x = columnViewportPosition(column) + columnWidth(column) - 1;
    painter->drawLine(x, row.top(), x, row.bottom());
  }
  painter->restore();
}

}  // namespace skin
