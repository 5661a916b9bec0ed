// The paged lists of the record windows on the Qt rendering (Qt's offscreen
// platform), moved by real keys, wheel turns and scroll-bar actions over
// more records than a page: the activity-log browse, the application
// picker and the project form's applications. Every record is reached both
// ways, each page holds the rows that fit below the heading, the view never
// scrolls itself, the thumb stands where the list's step puts it, and the
// log's repeated names stay blank after every move.

#ifdef QVN_TEST_WITH_QT

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms_fixture.h"
#include "keyboard_person.h"
#include "list_moves.h"
#include "platform/core/std_datetime.h"
#include "windows/select_app.h"
#include "windows/update_projects.h"
#include "windows/view_events.h"

namespace qvn::windows::testing {

namespace {

using ui::qt::ListControl;
using ui::qt::test::ListMover;
using ui::qt::test::thumb_by_place;

using BrowseMovesQtTest = FormsTest;

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Sixty entries forty seconds apart on one day, the application changing
// every third entry: the thumb follows the time evenly.
TEST_F(BrowseMovesQtTest, TheLogBrowseReachesEveryEntryAndBlanksRepeatedNamesAfterEveryMove) {
  constexpr int kEntries = 60;
  std::vector<LogOnFile> log;
  std::vector<std::string> events;
  std::vector<std::string> apps;
  for (int i = 0; i < kEntries; ++i) {
    apps.push_back("APP" + two_digits(i / 3) + ".APP");
    events.push_back("Entry " + two_digits(i));
    log.push_back({apps.back(), standard_date(CivilDate{2024, 3, 1}),
                   standard_time(TimeOfDay{9, (i * 40) / 60, (i * 40) % 60, 0}), events.back()});
  }
  seed_log(log);

  std::unique_ptr<ui::qt::QtBackend> qt = ui::qt::test::offscreen_backend();
  ASSERT_NE(qt, nullptr);
  ListMover person(*qt, {dir}, view_events::LIST, 3);
  person.moves_for = [](int page) { return ui::qt::test::standard_moves(kEntries, page); };
  EXPECT_EQ(run(ViewEvents, framework::request::None), Cancelled);

  ui::qt::test::expect_moves(person, events, [](int place) { return thumb_by_place(place, kEntries); });
  // The first line of every page shows its name; below it, a name shows
  // where it differs from the line above.
  for (size_t i = 0; i < person.moves.size(); ++i) {
    SCOPED_TRACE(person.moves[i].what);
    const int first = person.moves[i].first;
    std::vector<std::string> names;
    for (const auto& row : person.sights[i + 1].cells) names.push_back(row[0]);
    std::vector<std::string> expected;
    for (int r = first; r < first + person.page; ++r) {
      expected.push_back(r == first || apps[r] != apps[r - 1] ? apps[r] : "");
    }
    EXPECT_EQ(names, expected);
  }
  EXPECT_EQ(person.messages, std::vector<std::string>{});
}

// Thirty applications whose names rise by their first letter, 0 to 9 and A
// to T, on file; their names in that order.
constexpr int kLettered = 30;
std::vector<std::string> seed_lettered_apps(const fs::path& folder) {
  std::vector<AppOnFile> apps;
  std::vector<std::string> names;
  for (int i = 0; i < kLettered; ++i) {
    names.push_back(std::string(1, "0123456789ABCDEFGHIJKLMNOPQRST"[i]) + "-DEMO.APP");
    apps.push_back({names.back(), folder.string() + "/", i % 7, 0, "", 0});
  }
  seed_apps(apps);
  return names;
}

// The picker over the lettered applications opens in name order with its
// alphabetic step. A letter typed after the moves still finds the first
// name that starts with it.
TEST_F(BrowseMovesQtTest, ThePickerReachesEveryApplicationAndItsLocatorStillFinds) {
  constexpr int kApps = kLettered;
  const std::vector<std::string> names = seed_lettered_apps(dir / "dev");

  std::unique_ptr<ui::qt::QtBackend> qt = ui::qt::test::offscreen_backend();
  ASSERT_NE(qt, nullptr);
  ListMover person(*qt, {dir}, select_app::BROWSE_1, 2);
  person.moves_for = [](int page) {
    std::vector<ui::qt::test::ListMove> moves = ui::qt::test::standard_moves(kApps, page);
    // "C" finds C-DEMO.APP, the thirteenth, and the page fills on below it.
    moves.push_back({"the locator after the moves", [](ListControl& l) { QTest::keyClick(&l, Qt::Key_C); }, 12, 12});
    moves.push_back({"End", [](ListControl& l) { QTest::keyClick(&l, Qt::Key_End); }, kApps - page, kApps - 1});
    // From the last row, "B" finds B-DEMO.APP, the twelfth; fewer rows stand
    // above it than the row it is shown on, and the page fills from below.
    moves.push_back({"the locator from the last row", [](ListControl& l) { QTest::keyClick(&l, Qt::Key_B); }, 0, 11});
    return moves;
  };
  data::Apps.clear_buffer();
  EXPECT_EQ(run(SelectApp, Select), Cancelled);

  ui::qt::test::expect_moves(person, names);
  EXPECT_EQ(person.messages, std::vector<std::string>{});
}

// Letters typed at the picker's list, small and capital (with Shift), each
// highlight the first name that starts with the letter or comes after it,
// in sight.
TEST_F(BrowseMovesQtTest, ThePickersLocatorTakesALetterTypedInEitherCase) {
  const std::vector<std::string> names = seed_lettered_apps(dir / "dev");
  struct Typed {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* found;
  };
  const std::vector<Typed> typed = {
      {"s", Qt::Key_S, Qt::NoModifier, "S-DEMO.APP"},    {"C", Qt::Key_C, Qt::ShiftModifier, "C-DEMO.APP"},
      {"o", Qt::Key_O, Qt::NoModifier, "O-DEMO.APP"},    {"S", Qt::Key_S, Qt::ShiftModifier, "S-DEMO.APP"},
      {"A", Qt::Key_A, Qt::ShiftModifier, "A-DEMO.APP"}, {"X", Qt::Key_X, Qt::ShiftModifier, "T-DEMO.APP"},
      {"O", Qt::Key_O, Qt::ShiftModifier, "O-DEMO.APP"}, {"5", Qt::Key_5, Qt::NoModifier, "5-DEMO.APP"},
  };
  std::unique_ptr<ui::qt::QtBackend> qt = ui::qt::test::offscreen_backend();
  ASSERT_NE(qt, nullptr);
  ListMover person(*qt, {dir}, select_app::BROWSE_1, 2);
  for (const Typed& t : typed) {
    person.moves.push_back({t.what, [t](ListControl& l) { QTest::keyClick(&l, t.key, t.modifiers); }, 0, 0});
  }
  data::Apps.clear_buffer();
  EXPECT_EQ(run(SelectApp, Select), Cancelled);

  ASSERT_EQ(person.sights.size(), typed.size() + 1);
  for (size_t i = 0; i < typed.size(); ++i) {
    SCOPED_TRACE(typed[i].what);
    const ui::qt::test::ListSight& s = person.sights[i + 1];
    ASSERT_GE(s.selected, 1);
    EXPECT_EQ(s.texts[static_cast<size_t>(s.selected) - 1], typed[i].found);
    ui::qt::test::expect_full_page(s);
  }
}

// Thirty applications of one project, in priority order, without a step:
// the thumb stands by the selected application's place among them.
TEST_F(BrowseMovesQtTest, TheProjectFormReachesEveryApplicationOfItsProject) {
  constexpr int kApps = 30;
  seed_projects({{5, "Stock"}, {6, "Other"}});
  std::vector<AppOnFile> apps;
  std::vector<std::string> names;
  for (int i = 0; i < kApps; ++i) {
    names.push_back("P" + two_digits(i) + ".APP");
    apps.push_back({names.back(), folder_of(dir / "dev"), i + 1, 5, "", 0});
    apps.push_back({"Q" + two_digits(i) + ".APP", folder_of(dir / "dev"), i + 1, 6, "", 0});
  }
  seed_apps(apps);
  make_current_project(5);

  std::unique_ptr<ui::qt::QtBackend> qt = ui::qt::test::offscreen_backend();
  ASSERT_NE(qt, nullptr);
  ListMover person(*qt, {dir}, update_projects::BROWSE_2, 2);
  person.moves_for = [](int page) { return ui::qt::test::standard_moves(kApps, page); };
  EXPECT_EQ(run(UpdateProjects, Change), Cancelled);

  ui::qt::test::expect_moves(person, names, [](int place) { return thumb_by_place(place, kApps); });
  EXPECT_EQ(person.messages, std::vector<std::string>{});
}

// Where a new member of a project stands by its priority.
struct NewMember {
  int priority;
  int place;  // among the project's applications, from 0
};

class AddAppQtTest : public FormsTest, public ::testing::WithParamInterface<NewMember> {};

// A project of thirty-six applications, priorities 2 to 72 by twos, and
// NEW.APP in no project. Add App, then "Add to Project" on NEW.APP, the
// picker's first name: back in the form the new member is the highlighted
// row, in sight among full rows, and the scroll bar stands by its place
// among the thirty-seven; at priority 0 that is the top, and the list
// shows it on its first row.
TEST_P(AddAppQtTest, TheNewMemberIsTheHighlightedRowInSight) {
  const NewMember added = GetParam();
  seed_projects({{5, "Stock"}});
  std::vector<AppOnFile> apps;
  for (int i = 0; i < 36; ++i) {
    apps.push_back({"P" + two_digits(i) + ".APP", folder_of(dir / "dev"), 2 * (i + 1), 5, "", 0});
  }
  apps.push_back({"NEW.APP", folder_of(dir / "dev"), added.priority, 0, "", 0});
  seed_apps(apps);
  make_current_project(5);

  std::unique_ptr<ui::qt::QtBackend> qt = ui::qt::test::offscreen_backend();
  ASSERT_NE(qt, nullptr);
  using ui::qt::test::KeyboardPerson;
  KeyboardPerson person(*qt);
  auto look = [](ui::Window& w) {
    return ui::qt::test::look_at(*static_cast<ListControl*>(KeyboardPerson::widget(w, update_projects::BROWSE_2)), 2);
  };
  ui::qt::test::ListSight before;
  ui::qt::test::ListSight after;
  person.on_window("Project will be Updated", [&](ui::Window& w) {
    before = look(w);
    KeyboardPerson::click(w, update_projects::ADDAPPBUTTON);
  });
  person.on_window("Select Application", [](ui::Window&) { KeyboardPerson::key(Qt::Key_A, Qt::AltModifier); });
  person.on_window("Project will be Updated", [&](ui::Window& w) {
    after = look(w);
    KeyboardPerson::key(Qt::Key_Escape);
  });
  run(UpdateProjects, Change);
  EXPECT_TRUE(person.all_done());

  EXPECT_EQ(before.selected, 1);
  ASSERT_GE(after.selected, 1);
  EXPECT_EQ(after.texts[static_cast<size_t>(after.selected) - 1], "NEW.APP");
  ui::qt::test::expect_full_page(after);
  EXPECT_EQ(after.thumb, thumb_by_place(added.place, 37));
  if (added.place == 0) {
    EXPECT_EQ(after.texts.front(), "NEW.APP");
  }
}

INSTANTIATE_TEST_SUITE_P(Priorities, AddAppQtTest, ::testing::Values(NewMember{0, 0}, NewMember{41, 20}));

}  // namespace

}  // namespace qvn::windows::testing

#endif  // QVN_TEST_WITH_QT
