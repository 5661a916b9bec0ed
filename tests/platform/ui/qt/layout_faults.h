#pragma once
// What a person would see wrong in a window as the Qt rendering shows it
// now: a button with a line of text wider than the room its frame and icon
// leave, two buttons over each other, a group caption whose lettering
// another control covers, and what list_faults finds in its lists. A
// lettering is found by drawing its widget alone and comparing its dark
// pixels with the same pixels in the picture of the whole window.

#include <QtGui/QImage>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/list_format.h"
#include "platform/ui/qt/list_control.h"
#include "platform/ui/qt/push_button.h"
#include "platform/ui/qt/window_widget.h"
#include "platform/ui/window_def.h"

namespace qvn::ui::qt::test {

// The dark pixels of `part` drawn alone that the window's picture `whole`
// does not show the same.
inline int covered_pixels(WindowWidget* window, const QImage& whole, QWidget* part) {
  const QImage alone = part->grab().toImage();
  const QPoint at = part->mapTo(window, QPoint(0, 0));
  int covered = 0;
  for (int y = 0; y < alone.height(); ++y) {
    for (int x = 0; x < alone.width(); ++x) {
      const QRgb p = alone.pixel(x, y);
      if (qGray(p) >= 96) continue;
      const QPoint there(at.x() + x, at.y() + y);
      if (!whole.rect().contains(there) || whole.pixel(there) != p) ++covered;
    }
  }
  return covered;
}

// The side of its column a heading's lettering keeps to, by where its dark
// pixels lie in the heading drawn alone; Decimal when the lettering does not
// show whole in its column (nothing is said of it then).
inline Align heading_side(const QImage& heading, int left, int width) {
  int first = -1;
  int last = -1;
  for (int x = std::max(left, 0); x < left + width - 1 && x < heading.width(); ++x) {
    for (int y = 0; y < heading.height(); ++y) {
      if (qGray(heading.pixel(x, y)) < 96) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  if (first < 0 || left < 0 || left + width > heading.width()) return Align::Decimal;
  const int before = first - left;
  const int after = left + width - 1 - last;
  if (std::abs(before - after) <= 3) return Align::Center;
  return before < after ? Align::Left : Align::Right;
}

// What a person would see wrong in one list of the window (`whole` the
// window's picture): a heading its format names that does not stand whole
// above the rows or is covered, a heading's lettering not on the side its
// format says, a row of a paged list outside the rows' area, a paged
// list's scroll bar not beside the rows below the heading, and the
// highlighted row out of sight.
inline std::vector<std::string> list_faults(WindowWidget* window, const QImage& whole, ListControl* list) {
  std::vector<std::string> faults;
  const int field = list->property(kFieldProperty).toInt();
  const std::string name = "list " + std::to_string(field);
  const values::Parsed<ListFormat> format = ListFormat::parse(window->window()->control(field).format);
  if (!format) return {name + ": no format"};
  QHeaderView* heading = list->header();
  const QRect rows(list->viewport()->mapTo(list, QPoint(0, 0)), list->viewport()->size());
  const bool headed = std::any_of(format->columns.begin(), format->columns.end(),
                                  [](const Column& c) { return c.has_header && !c.header.empty(); });
  if (headed) {
    const QRect at = heading->geometry();
    if (!heading->isVisibleTo(window) || at.height() <= 0 || !list->rect().contains(at) || at.bottom() >= rows.top()) {
      faults.push_back(name + ": the heading does not stand above the rows");
    } else if (const int covered = covered_pixels(window, whole, heading); covered > 0) {
      faults.push_back(name + ": " + std::to_string(covered) + " pixels of the heading covered");
    } else {
      const QImage alone = heading->grab().toImage();
      for (int c = 0; c < static_cast<int>(format->columns.size()); ++c) {
        const Column& column = format->columns[static_cast<size_t>(c)];
        if (!column.has_header || column.header.empty()) continue;
        const Align side = heading_side(alone, heading->sectionViewportPosition(c), heading->sectionSize(c));
        const Align wanted = column.header_align == Align::Decimal ? Align::Right : column.header_align;
        if (side != Align::Decimal && side != wanted) {
          faults.push_back(name + ": heading \"" + column.header + "\" not on the side its format says");
        }
      }
    }
  }
  if (QScrollBar* pager = list->pager(); pager != nullptr && list->isVisibleTo(window)) {
    const QRect bar = pager->geometry();
    if (!pager->isVisibleTo(window) || bar.left() != rows.right() + 1 || bar.top() != rows.top() ||
        bar.bottom() != rows.bottom()) {
      faults.push_back(name + ": the scroll bar does not stand beside the rows");
    }
    for (int row = 1; row <= list->rows_shown(); ++row) {
      const QRect r = list->visualItemRect(list->item_of(row));
      if (r.height() <= 0 || r.top() < 0 || r.bottom() >= rows.height()) {
        faults.push_back(name + ": row " + std::to_string(row) + " outside the rows' area");
      }
    }
  }
  if (QTreeWidgetItem* highlighted = list->currentItem(); highlighted != nullptr && list->isVisibleTo(window)) {
    const QRect r = list->visualItemRect(highlighted);
    if (r.height() <= 0 || r.top() < 0 || r.bottom() >= rows.height()) {
      faults.push_back(name + ": the highlighted row " + std::to_string(list->row_of(highlighted)) + " out of sight");
    }
  }
  return faults;
}

inline std::vector<std::string> layout_faults(WindowWidget* window) {
  std::vector<std::string> faults;
  const QImage whole = window->grab().toImage();
  std::vector<PushButton*> buttons;
  for (auto* b : window->findChildren<PushButton*>()) {
    if (b->isVisibleTo(window)) buttons.push_back(b);
  }
  for (PushButton* b : buttons) {
    const std::string name = b->objectName().toStdString();
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = b->rect();
    int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
    for (const QString& line : b->lines()) {
      const int needed = b->fontMetrics().horizontalAdvance(QString::fromStdString(visible_text(line.toStdString())));
      if (needed > room) {
        faults.push_back(name + ": \"" + line.toStdString() + "\" takes " + std::to_string(needed) + " px of " +
                         std::to_string(room) + " px");
      }
    }
    for (PushButton* other : buttons) {
      if (other != b && other->geometry().intersects(b->geometry()) && name < other->objectName().toStdString()) {
        faults.push_back(name + " overlaps " + other->objectName().toStdString());
      }
    }
  }
  for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
    if (!g->isVisibleTo(window) || g->title().isEmpty()) continue;
    if (const int covered = covered_pixels(window, whole, g); covered > 0) {
      faults.push_back(g->objectName().toStdString() + ": " + std::to_string(covered) +
                       " pixels of the caption covered");
    }
  }
  for (ListControl* list : window->findChildren<ListControl*>()) {
    if (!list->isVisibleTo(window)) continue;
    for (std::string& fault : list_faults(window, whole, list)) faults.push_back(std::move(fault));
  }
  return faults;
}

}  // namespace qvn::ui::qt::test
