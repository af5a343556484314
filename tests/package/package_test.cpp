// The release packages as a user gets them: the Debian package's fields and
// files, the zip's files and its program's version resource, and each program
// unpacked from its package (no system-wide install) drawing the report in a
// terminal.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/expected_report.h"
#include "tests/support/files.h"
#include "tests/support/probe.h"
#include "tests/support/shell.h"
#include "tests/support/text.h"
#include "tests/support/wine_pane.h"

namespace {

using testing_support::CommandOutput;
using testing_support::ReadFile;
using testing_support::ShellQuoted;

// Both programs show the label in Windows-1251: the Linux one always, the
// Windows one under the panes' Russian locale.
const std::string& kLine1 = expected::kLine1;
const std::string& kLine2 = expected::kLine2;

// Standard output of a command, which must succeed.
std::string Succeeded(const std::string& command) {
  int status = 0;
  std::string output = CommandOutput(command, &status);
  if (status != 0) ADD_FAILURE() << command << " failed with wait status " << status;
  return output;
}

// The regular files of an archive listing, one path a line, without the
// directories (their lines end in '/') and without a leading "./".
std::set<std::string> Files(const std::string& listing) {
  std::set<std::string> files;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.back() == '/') continue;
    files.insert(line.starts_with("./") ? line.substr(2) : line);
  }
  return files;
}

// A package unpacked into a fresh directory once for its whole suite.
class UnpackedPackage : public testing_support::TemporaryDirectory {
 public:
  explicit UnpackedPackage(const std::string& unpack_command) : TemporaryDirectory("calc-package") {
    Succeeded("cd " + ShellQuoted(path().string()) + " && " + unpack_command);
  }
};

// What a user sees of the program run from the unpacked package: its exit
// status and the pane's top rows.
void ExpectTheReport(wine_testing::WinePane& pane) {
  ASSERT_EQ(pane.WaitForExit(), 0);
  const std::vector<std::string> rows = pane.Rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], kLine1);
  EXPECT_EQ(rows[1], kLine2);
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(pane.Cursor(), (std::pair<int, int>{0, 2}));
}

// --- The Debian package -------------------------------------------------------

class DebianPackage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    unpacked_ =
        new UnpackedPackage(ShellQuoted(CALC_DPKG_DEB) + " -x " + ShellQuoted(CALC_DEB) + " .");
  }
  static void TearDownTestSuite() {
    delete unpacked_;
    unpacked_ = nullptr;
  }

  static std::string Field(const std::string& name) {
    std::string value =
        Succeeded(ShellQuoted(CALC_DPKG_DEB) + " -f " + ShellQuoted(CALC_DEB) + " " + name);
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  static UnpackedPackage* unpacked_;
};

UnpackedPackage* DebianPackage::unpacked_ = nullptr;

TEST_F(DebianPackage, NamesTheProgramItsVersionAndItsMaintainer) {
  const std::map<std::string, std::string> expected = {
      {"Package", "calc-report"}, {"Version", CALC_VERSION}, {"Architecture", "amd64"},
      {"Section", "math"},        {"Priority", "optional"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(Field(name), value) << name;
  EXPECT_NE(Field("Maintainer").find(" <maintainers@"), std::string::npos) << Field("Maintainer");
}

// A short description on the field's line, then a long one on the lines below.
TEST_F(DebianPackage, DescribesTheProgramShortAndLong) {
  const std::vector<std::string> lines = testing_support::SplitLines(Field("Description"), "\n");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "console program that writes a two-line calculation report");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with(" ")) << lines[i];
    EXPECT_LE(lines[i].size(), 80u) << lines[i];
  }
}

// The program is static: it depends on no other package.
TEST_F(DebianPackage, DependsOnNothing) {
  for (const char* relation : {"Depends", "Pre-Depends", "Recommends"}) {
    EXPECT_EQ(Field(relation), "") << relation;
  }
}

TEST_F(DebianPackage, HoldsTheProgramAndTheDocsDebianExpects) {
  const std::set<std::string> files = Files(Succeeded(
      ShellQuoted(CALC_DPKG_DEB) + " --fsys-tarfile " + ShellQuoted(CALC_DEB) + " | tar -t"));
  EXPECT_EQ(files, (std::set<std::string>{
                       "usr/bin/calc-report",
                       "usr/share/doc/calc-report/README.md.gz",
                       "usr/share/doc/calc-report/changelog.gz",
                       "usr/share/doc/calc-report/copyright",
                       "usr/share/lintian/overrides/calc-report",
                       "usr/share/man/man1/calc-report.1.gz",
                   }));
}

// Its program carries no section that only names the compiler and libraries
// it was made with (the build information does).
TEST_F(DebianPackage, ProgramHasNoCommentSection) {
  const std::string sections =
      Succeeded("readelf -S -W " + ShellQuoted((*unpacked_ / "usr/bin/calc-report").string()));
  EXPECT_NE(sections.find(".text"), std::string::npos) << sections;
  EXPECT_EQ(sections.find(".comment"), std::string::npos) << sections;
}

// The changelog's latest entry is the packaged version.
TEST_F(DebianPackage, ChangelogOpensWithThisVersion) {
  const std::string changelog = Succeeded(
      "gzip -dc " + ShellQuoted((*unpacked_ / "usr/share/doc/calc-report/changelog.gz").string()));
  EXPECT_TRUE(changelog.starts_with("calc-report (" CALC_VERSION ") ")) << changelog;
}

// --- The Linux programs, each from its own Debian package ---------------------

struct LinuxPackage {
  const char* architecture;
  const char* deb;
  const char* runner;  // the emulator the program runs under, or ""
};

void PrintTo(const LinuxPackage& package, std::ostream* os) {
  *os << std::filesystem::path(package.deb).filename().string();
}

// The cross builds' packages, those of the processors without an x87 only
// where their qemu is at hand (tests/package/CMakeLists.txt).
std::vector<LinuxPackage> LinuxPackages() { return {{"amd64", CALC_DEB, ""}, CALC_CROSS_PACKAGES}; }

class LinuxPackageProgram : public testing::TestWithParam<LinuxPackage> {};

TEST_P(LinuxPackageProgram, DrawsTheReportInATerminal) {
  const LinuxPackage& package = GetParam();
  const UnpackedPackage unpacked(ShellQuoted(CALC_DPKG_DEB) + " -x " + ShellQuoted(package.deb) +
                                 " .");
  const std::vector<std::string> command =
      testing_support::CommandUnder(package.runner, (unpacked / "usr/bin/calc-report").string());
  wine_testing::WinePane pane({.wine_arguments = command, .native = true});
  ExpectTheReport(pane);
}

INSTANTIATE_TEST_SUITE_P(Architectures, LinuxPackageProgram, testing::ValuesIn(LinuxPackages()),
                         [](const testing::TestParamInfo<LinuxPackage>& param_info) {
                           return std::string(param_info.param.architecture);
                         });

// --- The Windows zip ----------------------------------------------------------

const std::string kZipFolder = "calc-report-" CALC_VERSION "-win32/";
const std::string kExe = kZipFolder + "bin/calc-report.exe";

class WindowsZip : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    unpacked_ =
        new UnpackedPackage(ShellQuoted(CALC_CMAKE) + " -E tar xf " + ShellQuoted(CALC_ZIP));
  }
  static void TearDownTestSuite() {
    delete unpacked_;
    unpacked_ = nullptr;
  }

  static UnpackedPackage* unpacked_;
};

UnpackedPackage* WindowsZip::unpacked_ = nullptr;

TEST_F(WindowsZip, HoldsTheProgramAndTheReadmeInOneFolder) {
  EXPECT_EQ(Files(Succeeded(ShellQuoted(CALC_CMAKE) + " -E tar tf " + ShellQuoted(CALC_ZIP))),
            (std::set<std::string>{kExe, kZipFolder + "share/doc/calc-report/LICENSE",
                                   kZipFolder + "share/doc/calc-report/README.md"}));
}

TEST_F(WindowsZip, ProgramIsStripped) {
  int status = 0;
  const std::string symbols = CommandOutput(
      ShellQuoted(CALC_MINGW_NM) + " " + ShellQuoted((*unpacked_ / kExe).string()) + " 2>&1",
      &status);
  EXPECT_NE(symbols.find("no symbols"), std::string::npos) << symbols;
}

// The little-endian UTF-16 form of ASCII text.
std::string Utf16(const std::string& ascii) {
  std::string wide;
  for (const char c : ascii) wide += std::string{c, '\0'};
  return wide;
}

// The value of a string of the version resource: after the key and its
// terminating NUL, padding to a 32-bit boundary, then the value up to its NUL.
std::string VersionString(const std::string& image, const std::string& key) {
  const std::string wide_key = Utf16(key) + std::string(2, '\0');
  std::size_t at = image.find(wide_key);
  if (at == std::string::npos) return "(no " + key + ")";
  at += wide_key.size();
  while (at + 1 < image.size() && image[at] == '\0' && image[at + 1] == '\0') at += 2;
  std::string value;
  for (; at + 1 < image.size() && (image[at] != '\0' || image[at + 1] != '\0'); at += 2) {
    value += image[at + 1] == '\0' ? image[at] : '?';
  }
  return value;
}

// What Explorer's Properties show: the fixed file and product versions
// (major.minor in the high word pair, patch.0 in the low) and the strings.
TEST_F(WindowsZip, ProgramCarriesItsVersion) {
  const std::string image = ReadFile(*unpacked_ / kExe);
  const std::string signature = "\xBD\x04\xEF\xFE";  // VS_FIXEDFILEINFO, little-endian
  const std::size_t at = image.find(signature);
  ASSERT_NE(at, std::string::npos) << "no version resource";
  ASSERT_LE(at + 24, image.size());
  auto word = [&](std::size_t index) {
    std::uint32_t value = 0;
    std::memcpy(&value, image.data() + at + 4 * index, sizeof value);
    return value;
  };
  constexpr std::uint32_t kMost = (CALC_VERSION_MAJOR << 16) | CALC_VERSION_MINOR;
  constexpr std::uint32_t kLeast = CALC_VERSION_PATCH << 16;
  EXPECT_EQ(word(2), kMost) << "file version, major and minor";
  EXPECT_EQ(word(3), kLeast) << "file version, patch";
  EXPECT_EQ(word(4), kMost) << "product version, major and minor";
  EXPECT_EQ(word(5), kLeast) << "product version, patch";

  const std::map<std::string, std::string> strings = {
      {"FileVersion", CALC_VERSION},
      {"ProductVersion", CALC_VERSION},
      {"ProductName", "calc-report"},
      {"OriginalFilename", "calc-report.exe"},
      {"FileDescription", "Console calculation program that writes a two-line report"},
  };
  for (const auto& [key, value] : strings) EXPECT_EQ(VersionString(image, key), value) << key;
}

TEST_F(WindowsZip, ProgramDrawsTheReportUnderWine) {
  wine_testing::WinePane pane({.wine_arguments = {(*unpacked_ / kExe).string()}});
  ExpectTheReport(pane);
}

}  // namespace
