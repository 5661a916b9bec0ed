#pragma once
// Typing as a keyboard does: one key click a character. QTest's own
// keyClicks knows only the keys of ASCII; a character beyond them comes from
// a key that types it, as a keyboard laid out for that language sends it.

#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

namespace qvn::ui::qt::test {

inline void type_keys(QWidget* to, const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    if (c < 0x80) {
      QTest::keyClick(to, static_cast<char>(c));
    } else {
      QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
    }
  }
}

}  // namespace qvn::ui::qt::test
