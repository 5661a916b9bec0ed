// The real main window on the Qt rendering (Qt's offscreen platform) at
// the keyboard and the desktop: a stray Escape leaves it open, brought
// back from another program it rebuilds its project tree from the files,
// and after a delete from the tree its highlighted line stays in sight.

#ifdef QVN_TEST_WITH_QT

#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "keyboard_person.h"
#include "layout_faults.h"
#include "main_window_fixture.h"
#include "other_program.h"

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

// Twelve projects of three applications each, every one expanded: more
// lines than the tree shows. The person highlights the last application
// but one by the arrow keys and deletes it with "&Delete"; its form (a
// stand-in) deletes the record and answers completed. The rebuilt tree
// stays down where it stood, its highlighted line in sight.
TEST_F(MainWindowTest, ADeleteFromTheTreeKeepsTheHighlightedLineInSight) {
  std::vector<AppOnFile> apps;
  std::vector<test_support::ProjectOnFile> projects;
  for (int p = 1; p <= 12; ++p) {
    const std::string name = "P" + std::to_string(10 + p);
    projects.push_back({p, "Project " + name});
    for (const char* app : {"_A.APP", "_B.APP", "_C.APP"}) {
      apps.push_back({.application = name + app, .priority = 1, .project = p});
    }
  }
  seed(apps, projects);
  main_calls().UpdateApps = [] {
    const bool deleting = framework::GlobalRequest == framework::request::Delete;
    framework::GlobalRequest = framework::request::None;
    framework::GlobalResponse =
        deleting && data::Apps.erase() == 0 ? framework::response::Completed : framework::response::Cancelled;
  };
  std::unique_ptr<ui::qt::QtBackend> qt = ui::qt::test::offscreen_backend();
  ASSERT_NE(qt, nullptr);
  auto tree = [](ui::Window& w) { return dynamic_cast<ui::qt::ListControl*>(KeyboardPerson::widget(w, RELTREE)); };
  int scrolled = 0;
  std::string highlighted;
  std::vector<std::string> faults;
  KeyboardPerson person(*qt);
  person.on_window(kCaption, [](ui::Window& w) {
    QTabBar* bar = dynamic_cast<QTabWidget*>(KeyboardPerson::widget(w, SHEET1))->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  });
  person.on_window(kCaption, [](ui::Window& w) { KeyboardPerson::click(w, EXPAND); });
  person.on_window(kCaption, [&](ui::Window& w) { QTest::keyClick(tree(w), Qt::Key_End); });
  person.on_window(kCaption, [&](ui::Window& w) { QTest::keyClick(tree(w), Qt::Key_Up); });
  person.on_window(kCaption, [&](ui::Window& w) {
    scrolled = tree(w)->verticalScrollBar()->value();
    EXPECT_EQ(tree(w)->currentItem()->text(0), QString("P22_B.APP"));
    KeyboardPerson::click(w, DELETE_2);
  });
  person.on_window(kCaption, [&](ui::Window& w) {
    ui::qt::ListControl* shown = tree(w);
    highlighted = shown->currentItem() != nullptr ? shown->currentItem()->text(0).toStdString() : "";
    faults = ui::qt::test::list_faults(KeyboardPerson::view(w), KeyboardPerson::view(w)->grab().toImage(), shown);
    EXPECT_GE(shown->verticalScrollBar()->value(), scrolled - 1) << "the view stayed where it stood";
    KeyboardPerson::view(w)->close();
  });
  Main();

  EXPECT_TRUE(person.all_done());
  EXPECT_GT(scrolled, 0);
  EXPECT_EQ(highlighted, "P22_C.APP");
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(apps_on_file().size(), apps.size() - 1);
  EXPECT_TRUE(person.messages.empty());
}

}  // namespace

}  // namespace qvn::automation::testing

#endif  // QVN_TEST_WITH_QT
