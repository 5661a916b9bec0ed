// The real main window on the Qt rendering (Qt's offscreen platform) at
// the keyboard and the desktop: a stray Escape leaves it open, and brought
// back from another program it rebuilds its project tree from the files.

#ifdef QVN_TEST_WITH_QT

#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "keyboard_person.h"
#include "main_window_fixture.h"
#include "other_program.h"
#include "platform/ui/qt/spin_box.h"

namespace qvn::automation::testing {

namespace {

using ui::qt::test::KeyboardPerson;

// The texts of the tree's lines.
std::vector<std::string> tree_lines(ui::Window& w) {
  std::vector<std::string> out;
  const int tree = RELTREE;
  const ui::ListModel* rows = w.state(tree).list;
  for (size_t r = 0; rows != nullptr && r < rows->rows(); ++r) {
    out.push_back(std::string(clip(w.cells(tree, r)[0].text)));
  }
  return out;
}

bool shows(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST_F(MainWindowTest, EscapeLeavesTheWindowOpenAndAnActivationRebuildsTheTree) {
  seed({{.application = "LEDGER.APP", .priority = 1, .project = 1}}, {{1, "Accounting"}, {2, "Warehouse"}});
  std::unique_ptr<ui::qt::QtBackend> qt = ui::qt::test::offscreen_backend();
  ASSERT_NE(qt, nullptr);
  OtherProgram other;
  std::vector<std::string> before;
  std::vector<std::string> after;
  KeyboardPerson person(*qt);
  person.on_window(kCaption, [&](ui::Window& w) {
    before = tree_lines(w);
    KeyboardPerson::key(Qt::Key_Escape);
  });
  // Another program renames a project while the person works in another
  // window; back in the main window, the tree is built again.
  person.on_window(kCaption, [&](ui::Window& w) {
    other.rename_project(1, "Sales");
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, 5000));
    KeyboardPerson::view(w)->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.has_queued(ui::Event::GainFocus); }, 10000));
  });
  person.on_window(kCaption, [&](ui::Window& w) {
    after = tree_lines(w);
    KeyboardPerson::view(w)->close();
  });
  Main();

  EXPECT_TRUE(person.all_done()) << "Escape closed the main window";
  EXPECT_TRUE(shows(before, "Accounting")) << ::testing::PrintToString(before);
  EXPECT_TRUE(shows(after, "Sales")) << ::testing::PrintToString(after);
  EXPECT_FALSE(shows(after, "Accounting")) << ::testing::PrintToString(after);
  EXPECT_TRUE(person.messages.empty());
  EXPECT_TRUE(halts.empty());
}

// The DDE time-out typed outside 1 to 99 is brought within that range as
// the person leaves the box, by Tab or by Return: the box shows the value
// the runs then use.
TEST_F(MainWindowTest, ATimeOutTypedOutsideItsRangeIsTakenWithinIt) {
  struct Case {
    const char* typed;
    Qt::Key leave;
    int taken;
  };
  const std::vector<Case> cases = {
      {"500", Qt::Key_Tab, 99}, {"0", Qt::Key_Return, 1}, {"100", Qt::Key_Return, 99}, {"37", Qt::Key_Tab, 37}};
  seed({{.application = "LEDGER.APP", .priority = 1}});
  std::unique_ptr<ui::qt::QtBackend> qt = ui::qt::test::offscreen_backend();
  ASSERT_NE(qt, nullptr);
  std::vector<std::string> shown;
  std::vector<long long> held;
  KeyboardPerson person(*qt);
  for (size_t i = 0; i <= cases.size(); ++i) {
    person.on_window(kCaption, [&, i](ui::Window& w) {
      if (i > 0) {
        auto* spin = dynamic_cast<ui::qt::SpinBox*>(KeyboardPerson::widget(w, TIMEOUT));
        shown.push_back(spin != nullptr ? spin->text_shown().toStdString() : std::string());
        held.push_back(w.control(TIMEOUT).use.get_number());
      }
      if (i == cases.size()) {
        KeyboardPerson::view(w)->close();
        return;
      }
      KeyboardPerson::retype(w, TIMEOUT, cases[i].typed);
      KeyboardPerson::key(cases[i].leave);
    });
  }
  Main();

  EXPECT_TRUE(person.all_done());
  std::vector<std::string> want_shown;
  std::vector<long long> want_held;
  for (const Case& c : cases) {
    want_shown.push_back(std::to_string(c.taken));
    want_held.push_back(c.taken);
  }
  EXPECT_EQ(shown, want_shown);
  EXPECT_EQ(held, want_held);
  EXPECT_TRUE(person.messages.empty());
}

}  // namespace

}  // namespace qvn::automation::testing

#endif  // QVN_TEST_WITH_QT
