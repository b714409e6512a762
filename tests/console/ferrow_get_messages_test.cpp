// What ferrow-get says when something goes wrong: which server, proxy, file or folder, what to
// do, in the words of the language file, with the error number kept for a search.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/console/program_run.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_data.h"

namespace ferrow {
namespace {

namespace fs = std::filesystem;
using test::FerrowGetTest;
using test::RunSetup;

bool NoTemporaryFileUnder(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".fr") return false;
  return true;
}

TEST_F(FerrowGetTest, FailuresNameTheServerOrTheProxyInTheLanguageOfTheUser) {
  // Port 1 on the loopback: nothing listens there, the connection is refused at once.
  EXPECT_EQ(Run({"--retries", "1", "http://127.0.0.1:1/f.bin"}), 1);
  EXPECT_NE(m_output.find("f.bin: failed: "), std::string::npos) << m_output;
  EXPECT_NE(m_output.find("(server 127.0.0.1:1) (error 1/10061)"), std::string::npos) << m_output;
  EXPECT_EQ(Run({"--retries", "1", "http://127.0.0.1:2/f.bin"},
                RunSetup::Environment({{"http_proxy", "http://127.0.0.1:1"}})),
            1);
  EXPECT_NE(m_output.find("(proxy 127.0.0.1:1) (error 1/10061)"), std::string::npos) << m_output;
  EXPECT_EQ(Run({"--retries", "1", "http://127.0.0.1:1/f.bin"},
                RunSetup::Environment({{"LANG", "de_DE.UTF-8"}})),
            1);
  EXPECT_NE(m_output.find("f.bin: fehlgeschlagen: "), std::string::npos) << m_output;
  EXPECT_NE(m_output.find("(Server 127.0.0.1:1) (error 1/10061)"), std::string::npos) << m_output;
}

TEST_F(FerrowGetTest, TheLoginHintFitsTheSchemeAndARefusedLoginIsSaidSo) {
  test::ScriptedServer http("fault_http", {"--size", "1000", "--auth", "ann:right"});
  FERROW_START_OR_SKIP(http);
  EXPECT_EQ(Run({http.Url("/a.bin")}), 1);
  EXPECT_NE(m_output.find("(http://USER:PASSWORD@127.0.0.1/...)"), std::string::npos) << m_output;
  const std::string wrong = "http://ann:wrong@" + http.Url("/b.bin").substr(7);
  EXPECT_EQ(Run({wrong}), 1);
  EXPECT_NE(m_output.find("refused the login"), std::string::npos) << m_output;
  EXPECT_EQ(m_output.find("USER:PASSWORD"), std::string::npos) << m_output;
  EXPECT_EQ(m_output.find("wrong"), std::string::npos) << m_output;
}

TEST_F(FerrowGetTest, FolderMistakesAreNamedAndLeaveNothingBehind) {
  test::ScriptedServer http("fault_http", {"--size", "1000"});
  FERROW_START_OR_SKIP(http);
  fs::create_directories(m_folder / "sub");
  test::WriteFileBytes(m_folder / "plain", "x");
  EXPECT_EQ(Run({"-o", "sub", http.Url("/a.bin")}), 2);
  EXPECT_NE(m_output.find("sub is a folder"), std::string::npos) << m_output;
  EXPECT_EQ(Run({"-d", "plain", http.Url("/a.bin")}), 2);
  EXPECT_NE(m_output.find("plain is not a folder"), std::string::npos) << m_output;
  EXPECT_EQ(Run({"-o", "plain/x.bin", http.Url("/a.bin")}), 2);
  EXPECT_NE(m_output.find("plain is not a folder"), std::string::npos) << m_output;
  EXPECT_TRUE(NoTemporaryFileUnder(m_folder));

  // A Settings.xml that cannot be used: said why, and the run goes on with the defaults.
  fs::create_directories(DataHome() / "Brennick" / "Ferrow");
  test::WriteFileBytes(DataHome() / "Brennick" / "Ferrow" / "Settings.xml", "<Settings><Max");
  EXPECT_EQ(Run({http.Url("/a.bin")}), 0) << m_output;
  EXPECT_NE(m_output.find("Settings.xml cannot be used (it is not a complete settings file)"),
            std::string::npos)
      << m_output;
}

}  // namespace
}  // namespace ferrow
