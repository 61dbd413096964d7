#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "cmdline/CommandLine.h"

namespace {

using Action = CommandLine::Action;
constexpr unsigned kNoPort = std::numeric_limits<unsigned>::max();

struct ScanCase {
  const char* text;
  const char* host;
  unsigned port;
  const char* error = nullptr;  // set: refused, with these words in the one-line error
};
void PrintTo(const ScanCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ScanHostAndPortTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanHostAndPortTest, ReadsHostAndPortLikePercentSPercentU) {
  const ScanCase& c = GetParam();
  const CommandLine line = ScanHostAndPort(c.text);
  EXPECT_EQ(line.action, c.error ? Action::Error : Action::Run) << c.text;
  EXPECT_EQ(line.host, c.host) << c.text;
  EXPECT_EQ(line.port, c.port) << c.text;
  if (c.error) {
    EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    EXPECT_EQ(line.error.find_first_of("\n\x1b"), std::string::npos) << line.error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ScanHostAndPortTest,
    testing::Values(ScanCase{"", "", 23}, ScanCase{" \t  ", "", 23},
                    ScanCase{"example.org", "example.org", 23},
                    ScanCase{"  example.org  ", "example.org", 23},
                    ScanCase{"host 2323", "host", 2323},
                    ScanCase{"host 2323 third words ignored", "host", 2323},
                    ScanCase{"host\t\t2323", "host", 2323},
                    ScanCase{"host telnet", "host", 23},  // not a number: default
                    ScanCase{"host 80x", "host", 80},     // digits up to the first other
                    ScanCase{"host +99", "host", 99}, ScanCase{"host 0", "host", 0},
                    ScanCase{"host 65536", "host", 65536},  // kept: the connect refuses it
                    ScanCase{"host 99999999999999999999", "host", kNoPort},
                    ScanCase{"host -1", "host", kNoPort}, ScanCase{"host -", "host", 23},
                    // telnet:// links: HOST[:PORT][/], user ignored, IPv6 in brackets.
                    ScanCase{"telnet://example.org", "example.org", 23},
                    ScanCase{"telnet://example.org:2323/", "example.org", 2323},
                    ScanCase{"TELNET://Host:24", "Host", 24},
                    ScanCase{"telnet://user:secret@127.0.0.1:2323", "127.0.0.1", 2323},
                    ScanCase{"telnet://[::1]:2424/", "::1", 2424},
                    ScanCase{"telnet://[::ffff:127.0.0.1]", "::ffff:127.0.0.1", 23},
                    ScanCase{"telnet://host:/", "host", 23},  // empty port: the default
                    ScanCase{"telnet://my%2Dhost", "my-host", 23},
                    ScanCase{"fe80::1 2323", "fe80::1", 2323},  // not a link: a host word
                    // Malformed links are refused, never taken for host names.
                    ScanCase{"telnet://", "", 23, "no host name"},
                    ScanCase{"telnet://user@:23", "", 23, "no host name"},
                    ScanCase{"telnet:host", "", 23, "telnet://HOST"},
                    ScanCase{"ssh://host", "", 23, "only telnet://"},
                    ScanCase{"telnet://host:0", "", 23, "1 to 65535"},
                    ScanCase{"telnet://host:65536", "", 23, "1 to 65535"},
                    ScanCase{"telnet://host:23x", "", 23, "1 to 65535"},
                    ScanCase{"telnet://host:-1", "", 23, "1 to 65535"},
                    ScanCase{"telnet://host/path", "", 23, "nothing may follow"},
                    ScanCase{"telnet://host?x", "", 23, "nothing may follow"},
                    ScanCase{"telnet://[::1", "", 23, "missing ']'"},
                    ScanCase{"telnet://[example.org]", "", 23, "IPv6"},
                    ScanCase{"telnet://[::1]x", "", 23, "':' after ']'"},
                    ScanCase{"telnet://ho\x1bst", "", 23, "malformed link 'telnet://ho?st'"},
                    ScanCase{"telnet://a%2", "", 23, "character no host name has"},
                    ScanCase{"telnet://a%0Ab", "", 23, "character no host name has"},
                    ScanCase{"telnet://host 2323", "", 23, "nothing may follow"}));

TEST(ScanHostAndPort, HostWordOfExactly999CharactersIsAccepted) {
  const std::string host(999, 'h');
  const CommandLine line = ScanHostAndPort(host + " 24");
  EXPECT_EQ(line.action, Action::Run);
  EXPECT_EQ(line.host, host);
  EXPECT_EQ(line.port, 24u);
}

TEST(ScanHostAndPort, LongerHostWordIsRefusedNotCut) {
  const CommandLine line = ScanHostAndPort(std::string(1000, 'h'));
  EXPECT_EQ(line.action, Action::Error);
  EXPECT_TRUE(line.host.empty());
  EXPECT_NE(line.error.find("999"), std::string::npos);
  EXPECT_EQ(line.error.find('\n'), std::string::npos);
}

TEST(ParseCommandLine, JoinsWordsAndScansThem) {
  const CommandLine line = ParseCommandLine({"127.0.0.1", "2323", "extra"});
  EXPECT_EQ(line.action, Action::Run);
  EXPECT_EQ(line.host, "127.0.0.1");
  EXPECT_EQ(line.port, 2323u);
  // One argument holding blanks is scanned as the raw text would be.
  const CommandLine quoted = ParseCommandLine({"host 2424"});
  EXPECT_EQ(quoted.host, "host");
  EXPECT_EQ(quoted.port, 2424u);
  EXPECT_TRUE(ParseCommandLine({}).host.empty());
}

TEST(ParseCommandLine, OptionsAreNeverHosts) {
  EXPECT_EQ(ParseCommandLine({"--help"}).action, Action::Help);
  EXPECT_EQ(ParseCommandLine({"--version"}).action, Action::Version);
  EXPECT_EQ(ParseCommandLine({"host", "23", "--version"}).action, Action::Version);
  struct Refused {
    std::vector<std::string> words;
    const char* shown;  // how the message names the option
  };
  for (const Refused& c : {Refused{{"--bogus"}, "--bogus"}, Refused{{"--bogus", "--"}, "--bogus"},
                           Refused{{"host", "--HELP"}, "--HELP"},
                           // Control characters cannot split the message or reach the terminal.
                           Refused{{"--\n"}, "--?"}, Refused{{"--x\r\x1b[2J\x7f"}, "--x??[2J?"}}) {
    const CommandLine line = ParseCommandLine(c.words);
    EXPECT_EQ(line.action, Action::Error) << c.shown;
    EXPECT_NE(line.error.find(c.shown), std::string::npos) << line.error;
    EXPECT_EQ(line.error.find_first_of("\r\n\x1b\x7f"), std::string::npos) << c.shown;
    EXPECT_TRUE(line.host.empty());
  }
  // A single dash is not an option marker.
  EXPECT_EQ(ParseCommandLine({"-x"}).host, "-x");
}

TEST(ParseCommandLine, DoubleDashEndsTheOptions) {
  struct Row {
    std::vector<std::string> words;
    Action action;
    const char* host;
    unsigned port;
  };
  for (const Row& r : {Row{{"--"}, Action::Run, "", 23},
                       Row{{"--", "127.0.0.1", "2323"}, Action::Run, "127.0.0.1", 2323},
                       Row{{"127.0.0.1", "--", "2323"}, Action::Run, "127.0.0.1", 2323},
                       // After it, words that look like options are HOST and PORT.
                       Row{{"--", "--help"}, Action::Run, "--help", 23},
                       Row{{"--", "--", "2424"}, Action::Run, "--", 2424},
                       Row{{"--version", "--", "host"}, Action::Version, "", 23}}) {
    const CommandLine line = ParseCommandLine(r.words);
    EXPECT_EQ(line.action, r.action) << r.words.size();
    EXPECT_EQ(line.host, r.host);
    EXPECT_EQ(line.port, r.port) << r.host;
  }
}

TEST(ScanHostAndPort, LinkHostLongerThan999CharactersIsRefused) {
  EXPECT_EQ(ScanHostAndPort("telnet://" + std::string(999, 'h')).host.size(), 999u);
  const CommandLine line = ScanHostAndPort("telnet://" + std::string(1000, 'h') + ":23");
  EXPECT_EQ(line.action, Action::Error);
  EXPECT_NE(line.error.find("999"), std::string::npos);
  EXPECT_LT(line.error.size(), 300u);  // the link is cut in the message
}

TEST(CommandLineTexts, VersionAndUsage) {
  EXPECT_EQ(VersionText(), "Corvane Version 2.0");
  const std::string usage = UsageText();
  EXPECT_EQ(usage.rfind("Usage: corvane [HOST [PORT]]", 0), 0u);
  EXPECT_NE(usage.find("--version"), std::string::npos);
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
