// The host's own command-line options: every argument that begins with "--".
// They are read once, before the machine starts; the game's switch parsing
// still sees them and ignores them, as it ignores every other argument.
//
// An option is written "--name", "--name=value" or "--name value" (the last
// only for options that take a value). "--help" and "--version" print and
// end the program with status 0; an unknown option, a missing value or a
// value given to a flag is reported in one line on standard error, status 2.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

struct OptionSpec {
  std::string_view name;   // without the leading "--"
  std::string_view value;  // the value's placeholder in the usage ("FILE"), empty for a flag
  std::string_view help;   // one line for the usage
};

// Every option the host knows, in the order the usage lists them.
std::span<const OptionSpec> optionSpecs();

// What the parse found: the options given, or the one-line reason it failed.
struct ParsedOptions {
  bool ok = true;
  std::string error;
  // name -> value ("" for a flag), last one given wins.
  std::vector<std::pair<std::string, std::string>> given;
  // The arguments that are no host option nor an option's value, in order.
  std::vector<std::string> rest;
  std::optional<std::string> find(std::string_view name) const;
};

ParsedOptions parseOptions(int argc, char** argv);

// Parses argv into the options of this run, handles --help and --version,
// and stops with status 2 on a bad option. Called by hostStart().
void readHostOptions(int argc, char** argv);

// The value given for an option in this run ("" for a flag), or nothing.
std::optional<std::string> hostOption(std::string_view name);

// The arguments of this run that are not the host's (the game's switches).
const std::vector<std::string>& gameArguments();

// The usage that --help prints (and the man page is made from).
std::string usageText();
// Its end: the keys, the files, the environment and the exit statuses.
std::string usageDetails();

}  // namespace host
