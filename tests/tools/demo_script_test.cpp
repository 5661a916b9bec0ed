// The README's demo started from a checkout at a long path: scripts/demo.sh
// and scripts/run.sh copied into such a checkout, whose build folder is this
// build, run without a display, so that the demo is laid out and the script
// stops where it would open the window. The demo lies in a short folder of
// its own, and the program's own start-up finds its settings, its data files
// and its applications there, and its command starts the environment. A demo
// folder whose names would not fit is refused before anything is installed,
// built or laid out, saying what to do; a folder in the way that is not a
// demo is left alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/files.h"
#include "data/globals.h"
#include "data/settings_file.h"
#include "demo_catalog.h"
#include "platform/process/command_line.h"
#include "support/data_files.h"
#include "support/environment.h"
#include "support/program_state.h"
#include "support/wait.h"

namespace qvn::demo_script::testing {
namespace {

namespace fs = std::filesystem;

// What a script printed, standard output and error together, and its exit status.
struct Ran {
  std::string output;
  int status = -1;
};

// Runs the shell command line.
Ran run(const std::string& command) {
  Ran ran;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return ran;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) ran.output.append(buf, n);
  const int status = ::pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A folder of the test's own with a short name, straight under /tmp whatever
// TMPDIR says, for the demo's default place; removed with everything in it.
class ShortFolder {
 public:
  ShortFolder() {
    char name[] = "/tmp/qvn-XXXXXX";
    if (::mkdtemp(name) != nullptr) path_ = name;
  }
  ~ShortFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ShortFolder(const ShortFolder&) = delete;
  ShortFolder& operator=(const ShortFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class DemoScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(base.path().empty());
    ASSERT_FALSE(runtime.path().empty());
    fs::create_directories(checkout / "scripts");
    for (const char* script : {"run.sh", "demo.sh", "demo-folder.sh"}) {
      fs::copy_file(fs::path(QVN_SOURCE_DIR) / "scripts" / script, checkout / "scripts" / script);
    }
    fs::copy(fs::path(QVN_SOURCE_DIR) / "demo", checkout / "demo", fs::copy_options::recursive);
    fs::create_directory_symlink(QVN_BINARY_DIR, checkout / "build");
  }

  // Runs a script of the checkout in it, without a display, with the
  // variables given in front.
  Ran script(const std::string& name, const std::string& variables) const {
    return run("cd " + quoted(checkout) +
               " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QVN_DEMO_DIR -u QVN_BUILD_DIR " +
               variables + " bash scripts/" + name);
  }

  // The checkout lies at a path longer than the 64 characters a data file's
  // name has, folder and all.
  ShortFolder base;
  fs::path checkout = base.path() / "a-long-folder-name-for-checkouts/of-developers/projects/lorvane-qvn";
  ShortFolder runtime;
};

TEST_F(DemoScriptTest, FromACheckoutAtALongPathTheDemoIsLaidOutWhereTheProgramCanUseIt) {
  const Ran ran = script("demo.sh", "XDG_RUNTIME_DIR=" + quoted(runtime.path()) + " QVN_DEMO_LOG=5");
  EXPECT_EQ(ran.status, 1) << ran.output;
  EXPECT_NE(ran.output.find("no display to open the window on"), std::string::npos) << ran.output;
  const fs::path demo = runtime.path() / "qvn-demo";
  ASSERT_TRUE(fs::exists(demo / "QVN.INI")) << ran.output;

  // The program's start-up, in the demo's folder as the script starts it there.
  test_support::ProgramState state;
  data::anchor_settings_file(demo.string());
  EXPECT_EQ(data::read_settings_file(), std::vector<std::string>{});
  EXPECT_FALSE(data::settings_missing());
  EXPECT_EQ(data::data_folder_problem(), "");
  data::prefix_data_file_names();
  EXPECT_EQ(data::TempFileName.clipped(), (demo / "data" / "TEMPFILE.TPS").string());
  EXPECT_EQ(test_support::log_on_file().size(), 5u);
  demoseed::DemoCatalog catalog;
  std::string error;
  ASSERT_TRUE(demoseed::read_catalog((checkout / "demo" / "catalog.txt").string(), catalog, error)) << error;
  const std::vector<test_support::AppOnFile> apps = test_support::apps_on_file(data::APP_PriorityKey);
  EXPECT_EQ(apps.size(), catalog.apps.size());
  for (const test_support::AppOnFile& app : apps) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(app.folder) / app.application)) << app.folder << app.application;
  }

  // The command line starts the environment, which serves in the demo's
  // folder of conversations.
  test_support::EnvironmentVariable sockets("QVN_DDE_DIR", (demo / "dde").string());
  const pid_t environment = process::start_program(data::GLO_RunString.clipped());
  ASSERT_GT(environment, 0) << data::GLO_RunString.clipped();
  const bool serving = test_support::eventually([&] {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(demo / "dde", ec)) {
      if (entry.path().filename().string().rfind("ClarionWin.", 0) == 0) return true;
    }
    return false;
  });
  ::kill(environment, SIGTERM);
  EXPECT_TRUE(serving) << "the environment did not serve in " << (demo / "dde");
}

// Both scripts refuse such a folder at once: run.sh before it installs or
// builds anything (the copy of the checkout has no install script, so going
// on would fail otherwise), demo.sh before it lays anything out.
TEST_F(DemoScriptTest, ADemoFolderWhoseNamesWouldNotFitIsRefusedSayingWhatToDo) {
  const fs::path too_long = checkout / "demo-folder";
  for (const char* name : {"run.sh", "demo.sh"}) {
    SCOPED_TRACE(name);
    const Ran ran = script(name, "QVN_DEMO_DIR=" + quoted(too_long));
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_NE(ran.output.find(too_long.string()), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("at most 46"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("QVN_DEMO_DIR="), std::string::npos) << ran.output;
    EXPECT_EQ(ran.output.find("install-deps"), std::string::npos) << ran.output;
    EXPECT_FALSE(fs::exists(too_long));
  }
}

// A folder named for the demo that holds something else is not emptied; an
// earlier demo is.
TEST_F(DemoScriptTest, OnlyAnEarlierDemoIsRemovedToMakeRoomForANewOne) {
  const fs::path mine = runtime.path() / "mine";
  fs::create_directory(mine);
  std::ofstream(mine / "keep.txt") << "mine";
  Ran ran = script("demo.sh", "QVN_DEMO_DIR=" + quoted(mine));
  EXPECT_EQ(ran.status, 1) << ran.output;
  EXPECT_NE(ran.output.find("is in the way"), std::string::npos) << ran.output;
  EXPECT_TRUE(fs::exists(mine / "keep.txt"));
  EXPECT_FALSE(fs::exists(mine / "QVN.INI"));

  const fs::path demo = runtime.path() / "demo";
  ran = script("demo.sh", "QVN_DEMO_DIR=" + quoted(demo) + " QVN_DEMO_LOG=0");
  ASSERT_TRUE(fs::exists(demo / "QVN.INI")) << ran.output;
  std::ofstream(demo / "left-over.txt") << "from the run before";
  ran = script("demo.sh", "QVN_DEMO_DIR=" + quoted(demo) + " QVN_DEMO_LOG=0");
  EXPECT_TRUE(fs::exists(demo / "QVN.INI")) << ran.output;
  EXPECT_FALSE(fs::exists(demo / "left-over.txt"));
}

}  // namespace
}  // namespace qvn::demo_script::testing
