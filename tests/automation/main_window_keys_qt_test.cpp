// The real main window on the Qt rendering (Qt's offscreen platform) at
// the keyboard and the desktop: a stray Escape leaves it open, brought back
// from another program it rebuilds its project tree from the files, presses
// made faster than it answers each reach it in order, a time-out typed
// outside its range is taken within it, and after a delete from the tree its
// highlighted line stays in sight.

#ifdef QVN_TEST_WITH_QT

#include <gtest/gtest.h>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "keyboard_person.h"
#include "layout_faults.h"
#include "main_window_fixture.h"
#include "other_program.h"
#include "picture_backend.h"
#include "platform/ui/qt/list_control.h"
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

// One press the person makes: a key on the widget with the focus (Alt+T is
// "&Tag" by its key letter; HeldAltT is its repeat while it is held down
// after an AltT), or a click on the "&Tag" button.
enum class Press { AltT, HeldAltT, Down, ClickTag };

// Posts the presses as the desktop queues them, each press with its
// release (a held key repeats its press and is released once, after the
// last), all before the window can answer the first.
void post_presses(ui::Window& w, const std::vector<Press>& presses) {
  QWidget* tag = KeyboardPerson::widget(w, BUTTON13);
  const QPoint middle = tag->rect().center();
  auto key = [](QEvent::Type type, Qt::Key k, Qt::KeyboardModifiers mods, bool repeat) {
    QCoreApplication::postEvent(KeyboardPerson::focus(), new QKeyEvent(type, k, mods, QString(), repeat));
  };
  for (size_t i = 0; i < presses.size(); ++i) {
    switch (presses[i]) {
      case Press::AltT:
      case Press::HeldAltT: {
        key(QEvent::KeyPress, Qt::Key_T, Qt::AltModifier, presses[i] == Press::HeldAltT);
        const bool held_on = i + 1 < presses.size() && presses[i + 1] == Press::HeldAltT;
        if (!held_on) key(QEvent::KeyRelease, Qt::Key_T, Qt::AltModifier, false);
        break;
      }
      case Press::Down:
        key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, false);
        key(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, false);
        break;
      case Press::ClickTag:
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
          const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
          QCoreApplication::postEvent(tag, new QMouseEvent(type, QPointF(middle), QPointF(tag->mapToGlobal(middle)),
                                                           Qt::LeftButton, held, Qt::NoModifier));
        }
        break;
    }
  }
}

// The rows of the application list that show the tick.
std::vector<int> ticks_shown(ui::Window& w) {
  auto* list = dynamic_cast<ui::qt::ListControl*>(KeyboardPerson::widget(w, LIST));
  std::vector<int> ticks;
  for (int row = 1; list != nullptr && row <= list->rows_shown(); ++row) {
    ticks.push_back(list->item_of(row)->icon(0).isNull() ? 0 : 1);
  }
  return ticks;
}

// A person who selects the first application with a click once the window
// shows, then makes the presses all at once, before the window can answer
// the first; the window then waits as it does for a person until its list
// shows the ticks looked for, or for twenty seconds.
class QuickPresser final : public ui::qt::test::PictureBackend {
 public:
  QuickPresser(ui::qt::QtBackend& qt, std::vector<Press> presses, std::vector<int> ticks)
      : PictureBackend(qt, {}), presses_(std::move(presses)), ticks_(std::move(ticks)) {}

  void wait_for_event(ui::Window& w) override {
    ui::qt::WindowWidget* v = ui::qt::test::view_of(w);
    switch (stage_) {
      case 0: {
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v, 5000));
        auto* list = dynamic_cast<ui::qt::ListControl*>(v->control_widget(LIST));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item_of(1)).center());
        stage_ = 1;
        return;
      }
      case 1:
        post_presses(w, presses_);
        started_ = std::chrono::steady_clock::now();
        stage_ = 2;
        break;
      default:
        shown = ticks_shown(w);
        if (shown == ticks_ || std::chrono::steady_clock::now() - started_ > std::chrono::seconds(20)) {
          v->close();
          return;
        }
        break;
    }
    qt().wait_for_event(w);
  }

  std::vector<int> shown;

 private:
  std::vector<Press> presses_;
  std::vector<int> ticks_;
  int stage_ = 0;
  std::chrono::steady_clock::time_point started_;
};

// Presses made faster than the window answers each reach it, in the order
// they were made: "&Tag" by its key letter or a click tags the selected
// application and moves on to the next, Down moves on without tagging, and
// a key letter held down tags once for each of its repeats.
TEST_F(MainWindowTest, PressesFasterThanTheWindowAnswersEachReachIt) {
  struct Case {
    const char* what;
    std::vector<Press> presses;
    std::vector<int> tags;
  };
  const std::vector<Case> cases = {
      {"the key letter three times", {Press::AltT, Press::AltT, Press::AltT}, {1, 1, 1, 0, 0, 0}},
      {"the key letter held for two repeats", {Press::AltT, Press::HeldAltT, Press::HeldAltT}, {1, 1, 1, 0, 0, 0}},
      {"clicks", {Press::ClickTag, Press::ClickTag}, {1, 1, 0, 0, 0, 0}},
      {"the key letter, Down and a click",
       {Press::AltT, Press::Down, Press::AltT, Press::ClickTag, Press::Down, Press::AltT},
       {1, 0, 1, 1, 0, 1}},
  };
  std::vector<AppOnFile> apps;
  for (int i = 0; i < 6; ++i)
    apps.push_back({.application = "APP" + std::to_string(i + 1) + ".APP", .priority = i + 1});
  std::unique_ptr<ui::qt::QtBackend> qt = ui::qt::test::offscreen_backend();
  ASSERT_NE(qt, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seed(apps);
    QuickPresser person(*qt, c.presses, c.tags);
    Main();
    EXPECT_EQ(person.shown, c.tags);
    EXPECT_EQ(tags_on_file(), c.tags);
    EXPECT_TRUE(person.messages.empty());
  }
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
