// The host's "--" options: one table, one parser, the usage and the version.
#include "host/port/host_options.h"

#include <cstdio>
#include <cstdlib>

#include "host/files/data_folder.h"

namespace host {

namespace {

// Add an option here, and read it with hostOption() where it is used.
constexpr OptionSpec SPECS[] = {
    {"help", "", "print this help and exit"},
    {"version", "", "print the version and exit"},
    {"full-screen", "", "start in full screen"},
    {"window", "", "start in a window"},
    {"window-size", "SIZE", "auto, a scale N of 320x240, or WIDTHxHEIGHT"},
    {"scaling", "MODE", "sharp, integer or nearest"},
    {"aspect", "ASPECT", "4:3 or square (pixels)"},
    {"display", "N", "open on display N (0 the first)"},
    {"vsync", "", "present in step with the monitor"},
    {"no-vsync", "", "present at once (the default)"},
    {"pause", "", "stop the game while its window is left (the default)"},
    {"no-pause", "", "go on while the window is left"},
    {"music-volume", "N", "music volume 0..100"},
    {"effects-volume", "N", "sound effects volume 0..100"},
    {"data", "DIR", "read the data files from DIR (after the current folder, before QUORBLEX_DATA)"},
    {"record", "FILE", "record this run into FILE (the window records every run by default)"},
    {"no-record", "", "do not record this run"},
    {"replay", "FILE", "play the run recorded in FILE again, on a copy of its drive C"},
};

// The one store behind hostOption() and gameArguments(). It is built on the first call and stays
// empty until readHostOptions() fills it.
ParsedOptions& runOptions() {
  static ParsedOptions options;
  return options;
}

// The pointer goes into the static table, so it stays valid for the whole run; null means no such
// option.
const OptionSpec* findSpec(std::string_view name) {
  for (const OptionSpec& option : SPECS)
    if (option.name == name) return &option;
  return nullptr;
}

}  // namespace

std::span<const OptionSpec> optionSpecs() { return SPECS; }

// Searches from the back so that the last of a repeated option wins: after "--display=0
// --display=1" it gives "1". An option without a value gives an empty string, so callers test
// whether there is a result, not what it holds.
std::optional<std::string> ParsedOptions::find(std::string_view name) const {
  for (auto it = given.rbegin(); it != given.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

// Sorts the arguments into options with their values (given) and everything else (rest), both in
// command-line order. It stops at the first error and neither prints nor exits; that is left to
// readHostOptions().
ParsedOptions parseOptions(int argc, char** argv) {
  ParsedOptions parsed;
  auto fail = [&](std::string message) {
    parsed.ok = false;
    parsed.error = std::move(message);
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A bare "--" is only two characters long, so it lands here too, as do "-f" and "-df".
    if (arg.size() < 3 || arg.substr(0, 2) != "--") {  // the game's, or nobody's
      parsed.rest.emplace_back(arg);
      continue;
    }
    std::string_view body = arg.substr(2);
    // Without "=" equals is npos, and substr(0, npos) then takes the whole body as the name.
    std::size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    const OptionSpec* option = findSpec(name);
    if (!option) return fail("unknown option --" + std::string(name) + " (see --help)");
    std::string value;
    // An empty value name in the table marks a plain switch, so even "--window=" is refused.
    if (option->value.empty()) {
      if (equals != std::string_view::npos) return fail("--" + std::string(name) + " takes no value");
    } else if (equals != std::string_view::npos) {
      value = std::string(body.substr(equals + 1));
    } else if (i + 1 < argc) {
      // Uses up the next argument whatever it looks like: "--scaling sharp" stores "sharp", and
      // the loop goes on after it.
      value = argv[++i];
    } else {
      return fail("--" + std::string(name) + " needs a value (" + std::string(option->value) + ")");
    }
    parsed.given.emplace_back(std::string(name), std::move(value));
  }
  return parsed;
}

std::string usageText() {
  std::string text =
      "Usage: quorblex [-f | -df] [-s] [--OPTION...]\n"
      "\n"
      "A single-player arcade word game: steer Hubert through the drifting letters,\n"
      "collect them into words of three to five letters and bank each word with a star.\n"
      "\n"
      "The game's switches (a later one wins; anything else is ignored):\n"
      "  -f        fast speed\n"
      "  -df       turbo speed\n"
      "  -s        no sound effects\n"
      "\n"
      "Options of the port:\n";
  for (const OptionSpec& option : SPECS) {
    std::string left = "  --" + std::string(option.name);
    if (!option.value.empty()) left += "=" + std::string(option.value);
    // Help texts line up at column 24: "  --window-size=SIZE" is 20 characters and gets 4 spaces.
    // A longer left side gets two spaces, so the texts never touch.
    if (left.size() < 24)
      left.resize(24, ' ');
    else
      left += "  ";
    text += left + std::string(option.help) + "\n";
  }
  return text + usageDetails();
}

// Must run before the first hostOption() or gameArguments() call that is to see the command line.
// It may not return: errors exit with 2, help and version with 0. Errors are checked first, so
// "--help --bogus" reports the unknown option.
void readHostOptions(int argc, char** argv) {
  ParsedOptions parsed = parseOptions(argc, argv);
  if (!parsed.ok) {
    std::fprintf(stderr, "quorblex: %s\n", parsed.error.c_str());
    std::exit(2);
  }
  if (parsed.find("help")) {
    std::fputs(usageText().c_str(), stdout);
    std::exit(0);
  }
  if (parsed.find("version")) {
    std::printf("quorblex %s\n", QUORBLEX_VERSION);
    std::exit(0);
  }
  if (auto data = parsed.find("data")) {
    // The parser accepts "--data=" as an empty value, so the empty folder name is turned away
    // here.
    if (data->empty()) {
      std::fprintf(stderr, "quorblex: --data needs a folder\n");
      std::exit(2);
    }
    setDataFolder(*data);
  }
  // Comes last because the move empties parsed, which the checks above still read.
  runOptions() = std::move(parsed);
}

std::optional<std::string> hostOption(std::string_view name) { return runOptions().find(name); }

// The reference is to the shared store, so another readHostOptions() call would change what it
// shows.
const std::vector<std::string>& gameArguments() { return runOptions().rest; }

}  // namespace host
