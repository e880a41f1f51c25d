// A throw-away Windows machine for one test: a temp folder as
// CORVANE_ROOT with the product's registry values, its installation folder
// holding the stand-in modules, its data folder and "C:\QK".
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace corvane::test {

inline constexpr const char* kConfigKey = "SOFTWARE\\Mirelund\\Halvorn\\Config";
inline constexpr const char* kInstallDir = "C:\\Program Files\\Halvorn\\";
inline constexpr const char* kDataDir = "C:\\ProgramData\\Halvorn";
inline constexpr const char* kQkDir = "C:\\QK";

enum class MessagingModule {
  Installed,  // the built TQMSG.DLL
  Missing,    // no TQMSG.DLL in the installation folder
  NoExport,   // a TQMSG.DLL that loads but lacks SetMessageBoxA
};

struct MachineOptions {
  bool installPath = true;  // HKLM Config "QKPATH" = kInstallDir
  MessagingModule messaging = MessagingModule::Installed;
  bool webModule = true;  // ZPX.DLL
  std::string companyName;  // "CompanyName", written when not empty
  std::string corporateId;  // "CorporateID", written when not empty
  std::string moduleDir = CORVANE_MODULE_DIR;  // where the built modules are
};

// Lays out the machine in the current machine root (CORVANE_ROOT). Shared
// by the test fixture and the demo root. Throws on failure.
void PopulateMachine(const MachineOptions& options);

// Local time (TZ of the test run) as a time stamp, for file times.
time_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Sets, or for a null value removes, a string value of the product's
// configuration key in the current machine root. Throws on failure.
void SetConfigString(const char* name, const char* value);

class MachineRoot {
 public:
  explicit MachineRoot(const MachineOptions& options = {});
  ~MachineRoot();
  MachineRoot(const MachineRoot&) = delete;
  MachineRoot& operator=(const MachineRoot&) = delete;

  const std::string& root() const { return root_; }
  // Host path of a Windows path in this machine.
  std::string hostPath(const std::string& winPath) const;
  // Writes text as is (no line-end conversion), creating folders; a
  // non-zero mtime sets the modification time.
  void writeFile(const std::string& winPath, const std::string& text, time_t mtime = 0) const;
  // Whole file as bytes; throws when it does not exist.
  std::string readFile(const std::string& winPath) const;
  bool exists(const std::string& winPath) const;
  // The file's lines without their line ends ("\n" or "\r\n"); none when
  // it does not exist.
  std::vector<std::string> readLines(const std::string& winPath) const;

 private:
  std::string root_;
  std::string oldRoot_;
  bool hadRoot_ = false;
};

}  // namespace corvane::test
