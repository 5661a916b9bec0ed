// The windows on the Qt rendering (Qt's offscreen platform) at the
// keyboard, with real key events: a button pressed by its key letter, or by
// Space or Return once it has the focus, right after typing into an entry
// stores what was typed, as a click does; Escape closes each window as its
// close box does, with the questions that close asks.

#ifdef QVN_TEST_WITH_QT

#include <gtest/gtest.h>
#include <QtWidgets/QLineEdit>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/settings_file.h"
#include "forms_fixture.h"
#include "keyboard_person.h"
#include "platform/core/std_datetime.h"
#include "platform/ui/qt/spin_box.h"
#include "support/file_text.h"
#include "windows/get_config.h"
#include "windows/select_app.h"
#include "windows/update_apps.h"
#include "windows/update_events.h"
#include "windows/update_projects.h"
#include "windows/view_events.h"

namespace qvn::windows::testing {

namespace {

using ui::qt::test::KeyboardPerson;

constexpr const char* kSettings = "QVN \"Menu\"";
constexpr const char* kRecord = "DDE Activity Record";
constexpr const char* kProject = "Project will be Updated";
constexpr const char* kPicker = "Select Application";

class KeyboardQtTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    data::anchor_settings_file(dir.string());
    qt = ui::qt::test::offscreen_backend();
    ASSERT_NE(qt, nullptr);
  }

  void settings_hold(const std::string& command) const {
    std::ofstream(dir / "QVN.INI", std::ios::binary)
        << "[Preserved]\nNewLog=N\nCL_Command=" << command << "\nFilePath=\nRetainTags=0\n";
  }
  std::string ini_text() const { return test_support::file_text(dir / "QVN.INI"); }

  void one_log_entry() {
    seed_log({{"ACCT.APP", standard_date(CivilDate{2024, 3, 1}), standard_time(TimeOfDay{14, 5, 9, 0}), "Begin Make"}});
  }
  // The log's first entry current in the buffer, as the browse leaves its
  // highlighted line.
  static void make_current_entry() {
    ASSERT_EQ(data::tempfile_file_manager->UseFile(framework::use::Returns), 0);
    data::TempFile.watch();
    data::TempFile.set_order(data::tmp_clockkey);
    ASSERT_EQ(data::TempFile.next(), 0);
  }

  std::vector<std::string> events_on_file() {
    std::vector<std::string> out;
    for (const LogOnFile& e : log_on_file()) out.push_back(e.event);
    return out;
  }

  void a_project_with_an_application() {
    make_file("dev/ledger/LEDGER.APP");
    seed_projects({{5, "Stock"}});
    seed_apps({{"LEDGER.APP", folder_of(dir / "dev/ledger"), 1, 5, "LEDGER.EXE", 0}});
  }

  std::unique_ptr<ui::qt::QtBackend> qt;
};

// Alt+O right after typing into the command line writes what was typed,
// over a stored command line and into an empty one (which Ok refuses while
// it is blank).
TEST_F(KeyboardQtTest, OkByItsKeyLetterWritesTheCommandLineJustTyped) {
  for (const char* stored : {"C:\\CLARION6\\BIN\\C60EE.EXE", ""}) {
    SCOPED_TRACE(stored);
    settings_hold(stored);
    KeyboardPerson person(*qt);
    person.on_window(kSettings, [](ui::Window& w) {
      KeyboardPerson::retype(w, get_config::GLO_RUNSTRING, "ide-sim --fast");
      KeyboardPerson::key(Qt::Key_O, Qt::AltModifier);
    });
    GetConfig();
    EXPECT_EQ(framework::GlobalResponse, Completed);
    EXPECT_EQ(ini_text(), "[Preserved]\nNewLog=N\nCL_Command=ide-sim --fast\nFilePath=\nRetainTags=0\n");
    EXPECT_TRUE(person.all_done());
    EXPECT_EQ(person.messages, std::vector<std::string>{});
  }
}

// The record form's Ok by its key letter, and by Space and by Return once
// Tab has taken the focus to it, stores the event just typed.
TEST_F(KeyboardQtTest, TheRecordFormStoresTheEventJustTypedHoweverOkIsPressed) {
  struct Press {
    const char* how;
    std::function<void()> press;
  };
  const std::vector<Press> presses = {
      {"by its key letter", [] { KeyboardPerson::key(Qt::Key_O, Qt::AltModifier); }},
      {"by Space",
       [] {
         KeyboardPerson::key(Qt::Key_Tab);
         KeyboardPerson::key(Qt::Key_Space);
       }},
      {"by Return",
       [] {
         KeyboardPerson::key(Qt::Key_Tab);
         KeyboardPerson::key(Qt::Key_Return);
       }},
  };
  one_log_entry();
  for (const Press& p : presses) {
    SCOPED_TRACE(p.how);
    const std::string typed = std::string("Made ") + p.how;
    KeyboardPerson person(*qt);
    person.on_window(kRecord, [&](ui::Window& w) {
      KeyboardPerson::retype(w, update_events::TMP_EVENT, QString::fromStdString(typed));
      p.press();
    });
    make_current_entry();
    EXPECT_EQ(run(UpdateEvents, Change), Completed);
    EXPECT_EQ(events_on_file(), std::vector<std::string>{typed});
    EXPECT_TRUE(person.all_done());
  }
}

// Add App by its key letter right after a new name was typed: the name is
// what the form holds through the picker (closed by Escape), and Ok by its
// key letter stores it.
TEST_F(KeyboardQtTest, AddAppByItsKeyLetterKeepsTheNameJustTyped) {
  a_project_with_an_application();
  KeyboardPerson person(*qt);
  person.on_window(kProject, [](ui::Window& w) {
    KeyboardPerson::retype(w, update_projects::PRO_PROJECTNAME, "Inventory");
    KeyboardPerson::key(Qt::Key_A, Qt::AltModifier);
  });
  person.on_window(kPicker, [](ui::Window&) { KeyboardPerson::key(Qt::Key_Escape); });
  person.on_window(kProject, [](ui::Window& w) {
    auto* name = qobject_cast<QLineEdit*>(KeyboardPerson::widget(w, update_projects::PRO_PROJECTNAME));
    EXPECT_EQ(name != nullptr ? name->text() : QString(), QString("Inventory"));
    KeyboardPerson::key(Qt::Key_O, Qt::AltModifier);
  });
  make_current_project(5);
  EXPECT_EQ(run(UpdateProjects, Change), Completed);
  EXPECT_EQ(projects_on_file(), (std::vector<std::pair<int, std::string>>{{5, "Inventory"}}));
  EXPECT_TRUE(person.all_done());
  EXPECT_EQ(person.messages, std::vector<std::string>{});
}

// A number typed over the priority outside 1 to 255 is brought within that
// range as the person leaves the box: by Return, which saves at once, or by
// Tab, after which the box shows the value Ok then saves. A number within
// the range is saved as typed.
TEST_F(KeyboardQtTest, APriorityTypedOutsideItsRangeIsSavedWithinIt) {
  struct Case {
    const char* typed;
    Qt::Key leave;
    int saved;
  };
  const std::vector<Case> cases = {{"999", Qt::Key_Return, 255},  {"256", Qt::Key_Return, 255},
                                   {"1000", Qt::Key_Return, 255}, {"0", Qt::Key_Return, 1},
                                   {"-7", Qt::Key_Return, 1},     {"200", Qt::Key_Return, 200},
                                   {"999", Qt::Key_Tab, 255},     {"0", Qt::Key_Tab, 1}};
  // One application for each case, each of priority 0.
  const std::string folder = folder_of(dir / "dev/acct");
  const std::string target = make_file("dev/acct/ACCT.EXE").string();
  std::vector<AppOnFile> apps;
  for (size_t i = 0; i < cases.size(); ++i) {
    apps.push_back({"A" + std::to_string(i) + ".APP", folder, 0, 0, target, 0});
    make_file("dev/acct/" + apps.back().application);
  }
  seed_apps(apps);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.typed) + (c.leave == Qt::Key_Tab ? " and Tab" : " and Return"));
    KeyboardPerson person(*qt);
    person.on_window("Record will be Changed", [&c](ui::Window& w) {
      KeyboardPerson::retype(w, update_apps::APP_PRIORITY, c.typed);
      KeyboardPerson::key(c.leave);
    });
    if (c.leave == Qt::Key_Tab) {
      person.on_window("Record will be Changed", [&c](ui::Window& w) {
        auto* spin = dynamic_cast<ui::qt::SpinBox*>(KeyboardPerson::widget(w, update_apps::APP_PRIORITY));
        EXPECT_EQ(spin != nullptr ? spin->text_shown().toStdString() : std::string(), std::to_string(c.saved));
        KeyboardPerson::key(Qt::Key_O, Qt::AltModifier);
      });
    }
    make_current(apps[i]);
    EXPECT_EQ(run(UpdateApps, Change), Completed);
    const std::vector<AppOnFile> saved = apps_on_file();
    ASSERT_EQ(saved.size(), cases.size());
    EXPECT_EQ(saved[i].priority, c.saved);
    EXPECT_TRUE(person.all_done());
    EXPECT_EQ(person.messages, std::vector<std::string>{});
  }
}

// Escape closes every window but the main window as its close box does:
// nothing is stored and the caller hears cancelled.
TEST_F(KeyboardQtTest, EscapeClosesEachWindowAsItsCloseBoxDoes) {
  struct Case {
    const char* caption;
    std::function<int()> run;
  };
  a_project_with_an_application();
  settings_hold("ide-sim");
  one_log_entry();
  const std::vector<Case> cases = {
      {kSettings,
       [] {
         GetConfig();
         return framework::GlobalResponse;
       }},
      {"Activity Log", [] { return run(ViewEvents, framework::request::None); }},
      {kRecord,
       [] {
         make_current_entry();
         return run(UpdateEvents, Change);
       }},
      {kPicker, [] { return run(SelectApp, Select); }},
      {"Record will be Changed",
       [this] {
         make_current({"LEDGER.APP", folder_of(dir / "dev/ledger")});
         return run(UpdateApps, Change);
       }},
      {kProject,
       [] {
         make_current_project(5);
         return run(UpdateProjects, Change);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    KeyboardPerson person(*qt);
    person.on_window(c.caption, [](ui::Window&) { KeyboardPerson::key(Qt::Key_Escape); });
    EXPECT_EQ(c.run(), Cancelled);
    EXPECT_TRUE(person.all_done());
    EXPECT_EQ(person.messages, std::vector<std::string>{});
  }
  EXPECT_EQ(ini_text(), "[Preserved]\nNewLog=N\nCL_Command=ide-sim\nFilePath=\nRetainTags=0\n");
  EXPECT_EQ(events_on_file(), std::vector<std::string>{"Begin Make"});
  EXPECT_EQ(projects_on_file(), (std::vector<std::pair<int, std::string>>{{5, "Stock"}}));
}

// Escape after a change goes the way the form's close goes: the project
// form asks "Save Record", and Yes stores the name just typed; the settings
// window puts the settings back and writes nothing.
TEST_F(KeyboardQtTest, EscapeAfterAChangeAsksWhatTheCloseAsks) {
  a_project_with_an_application();
  KeyboardPerson person(*qt);
  person.on_window(kProject, [](ui::Window& w) {
    KeyboardPerson::retype(w, update_projects::PRO_PROJECTNAME, "Inventory");
    KeyboardPerson::key(Qt::Key_Escape);
  });
  person.answer(ui::button::Yes);
  make_current_project(5);
  EXPECT_EQ(run(UpdateProjects, Change), Completed);
  EXPECT_EQ(person.message_captions, std::vector<std::string>{"Save Record"});
  EXPECT_EQ(projects_on_file(), (std::vector<std::pair<int, std::string>>{{5, "Inventory"}}));
  EXPECT_TRUE(person.all_done());

  settings_hold("ide-sim");
  KeyboardPerson again(*qt);
  again.on_window(kSettings, [](ui::Window& w) {
    KeyboardPerson::retype(w, get_config::GLO_RUNSTRING, "other");
    KeyboardPerson::key(Qt::Key_Escape);
  });
  GetConfig();
  EXPECT_EQ(framework::GlobalResponse, Cancelled);
  EXPECT_EQ(ini_text(), "[Preserved]\nNewLog=N\nCL_Command=ide-sim\nFilePath=\nRetainTags=0\n");
  EXPECT_TRUE(again.all_done());
}

// The project name's entry takes no more than the 50 bytes the field
// stores: a letter of two bytes with one left is not taken, so what the
// entry shows is what Ok stores.
TEST_F(KeyboardQtTest, TheProjectNameTakesWholeCharactersThatFitItsField) {
  struct Case {
    const char* what;
    QString typed;
    std::string stored;
  };
  const QString umlauts = QString(QChar(0xFC)).repeated(5);
  const std::vector<Case> cases = {
      {"a last letter of two bytes", QString(49, 'b') + QChar(0xFC), std::string(49, 'b')},
      {"letters of two bytes first", umlauts + QString(45, 'a'), "üüüüü" + std::string(40, 'a')},
  };
  a_project_with_an_application();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyboardPerson person(*qt);
    person.on_window(kProject, [&c](ui::Window& w) {
      KeyboardPerson::retype(w, update_projects::PRO_PROJECTNAME, c.typed);
      auto* name = qobject_cast<QLineEdit*>(KeyboardPerson::widget(w, update_projects::PRO_PROJECTNAME));
      EXPECT_EQ(name != nullptr ? name->text().toStdString() : std::string(), c.stored);
      KeyboardPerson::key(Qt::Key_O, Qt::AltModifier);
    });
    make_current_project(5);
    EXPECT_EQ(run(UpdateProjects, Change), Completed);
    EXPECT_EQ(projects_on_file(), (std::vector<std::pair<int, std::string>>{{5, c.stored}}));
    EXPECT_TRUE(person.all_done());
    EXPECT_EQ(person.messages, std::vector<std::string>{});
  }
}

// A source name typed with letters beyond A to Z, as it is on disk, shows
// in capitals, is found, and is stored as spelled on disk.
TEST_F(KeyboardQtTest, ASourceNameTypedWithLettersBeyondAToZIsFound) {
  make_file("odd/Ünïcødé.APP");
  const fs::path target = make_file("out/ODD.EXE");
  KeyboardPerson person(*qt);
  person.on_window("Record will be Added", [&](ui::Window& w) {
    KeyboardPerson::retype(w, update_apps::FULLNAME, QString::fromStdString((dir / "odd/Ünïcødé.APP").string()));
    auto* name = qobject_cast<QLineEdit*>(KeyboardPerson::widget(w, update_apps::FULLNAME));
    EXPECT_EQ(name != nullptr ? name->text().toStdString() : std::string(),
              QString::fromStdString(dir.string()).toUpper().toStdString() + "/ODD/ÜNÏCØDÉ.APP");
    KeyboardPerson::retype(w, update_apps::APP_TARGET, QString::fromStdString(target.string()));
    KeyboardPerson::key(Qt::Key_O, Qt::AltModifier);
  });
  ASSERT_EQ(data::apps_file_manager->PrimeRecord(), 0);
  EXPECT_EQ(run(UpdateApps, Insert), Completed);
  EXPECT_EQ(person.messages, std::vector<std::string>{});
  EXPECT_EQ(apps_lines(),
            std::vector<std::string>{line({"Ünïcødé.APP", folder_of(dir / "odd"), 0, 0, target.string(), 0})});
  EXPECT_TRUE(person.all_done());
}

}  // namespace

}  // namespace qvn::windows::testing

#endif  // QVN_TEST_WITH_QT
