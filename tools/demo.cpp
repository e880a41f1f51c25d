// corvane-demo ROOT MODULEDIR: lays out a demo machine at ROOT for trying
// the console by hand: the product's registry values, the installation
// folder with the modules from MODULEDIR, the companion stand-in under the
// name of every companion program, the data folder and its sub-folders, and
// (when the generator is built in) a fleet of clients.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/path.h"
#include "tests/support/companion.h"
#include "tests/support/machine_root.h"

#if __has_include("tests/support/fleet.h")
#include "tests/support/fleet.h"
#define CORVANE_DEMO_FLEET 1
#endif

namespace {

constexpr int kDemoClients = 200;

const char* const kFolders[] = {
    "C:\\Program Files\\Halvorn\\QKUPDATE\\CMSET",
    "C:\\ProgramData\\Halvorn\\ClientUPDH",
    "C:\\ProgramData\\Halvorn\\CLIENTUPD",
    "C:\\ProgramData\\Halvorn\\TQSTATUS",
    // Same folder as "CLIENTUPD" on Windows; mapping resolves it to that one.
    "C:\\ProgramData\\Halvorn\\ClientUPD",
    "C:\\ProgramData\\Halvorn\\TQLastSettings",
    "C:\\ProgramData\\Halvorn\\Group",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: corvane-demo ROOT MODULEDIR\n");
    return 2;
  }
  try {
    std::string root = std::filesystem::absolute(argv[1]).string();
    std::filesystem::create_directories(root);
    setenv("CORVANE_ROOT", root.c_str(), 1);

    corvane::test::MachineOptions options;
    options.moduleDir = std::filesystem::absolute(argv[2]).string();
    options.companyName = "Demo Company Ltd";
    options.corporateId = "DEMO-CORP-0001";
    corvane::test::PopulateMachine(options);
    for (const char* folder : kFolders) std::filesystem::create_directories(corvane::MapPath(folder));
    corvane::test::InstallCompanions();

#ifdef CORVANE_DEMO_FLEET
    corvane::test::WriteDemoFleet(root, kDemoClients);
#else
    (void)kDemoClients;
#endif
    // Marks the root as a demo: the run command starts the fake agent for it.
    std::ofstream(root + "/.corvane-demo") << "demo machine root written by corvane-demo\n";
    std::printf("demo machine root written to %s\n", root.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-demo: %s\n", e.what());
    return 1;
  }
}
