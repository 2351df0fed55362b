/*
 * Prepares a run folder with a small game config, writes a bash script made of shell helpers
 * followed by the caller's body, and runs it to its end under a virtual X display. Results travel
 * through files in that folder: the helpers leave the game's process id and output there, the
 * script's output goes to a log, and the exit status is parsed back out of that log. A body has to
 * call start_game before finish_game, which uses the game and wrapper variables set there.
 */
#include "x_session.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <cstdio>

bool haveCommand(const std::string& name) {
  // The shell does the lookup, so a builtin counts as well as a program on the path; name goes in
  // unquoted and has to be one plain word.
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

XRun underX(const std::string& body, const fs::path& dir) {
  XRun run;
  // Without a given folder the name joins the pid, which differs between parallel processes, and a
  // random number, which differs between calls in one process.
  run.dir = !dir.empty() ? dir
                         : fs::temp_directory_path() / ("quorblex-window-" + std::to_string(getpid()) + "-" +
                                                        std::to_string(std::rand()));
  fs::create_directories(run.dir / "drive_c" / "zentrova" / "quorblex");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the script starts. A config already in a reused folder is overwritten.
  std::ofstream(run.dir / "drive_c" / "zentrova" / "quorblex" / "quorblex.cfg", std::ios::binary)
      << "sound=\r\noff\r\n";
  const fs::path script = run.dir / "run.sh";
  // Perl forks so that it can split the wait result: a game ended by signal 9 prints status=0
  // signal=9, and a failed exec gives status 127. The pid is written under another name and then
  // renamed, so the waiting loop cannot read half of it. That loop gives up after 200 times 0.05
  // s, 10 seconds, and takes the wrapper's id instead. finish_game removes the pid file, or the
  // next start_game would pick up the old process.
  std::ofstream(script) << "set -u\n"
                        << "export DIR='" << run.dir.string() << "'\n"
                        << "cd '" << QUORBLEX_DATA_DIR << "'\n"
                        << "start_game() {\n"
                        << "  perl -e '$p = fork; if ($p == 0) { exec @ARGV; exit 127 }\n"
                        << "    open F, \">$ENV{DIR}/pid.tmp\"; print F $p; close F;\n"
                        << "    rename \"$ENV{DIR}/pid.tmp\", \"$ENV{DIR}/pid\";\n"
                        << "    waitpid($p, 0); printf \"status=%d signal=%d\\n\", $? >> 8, $? & 127'"
                        << " -- env -u QUORBLEX_MACHINE QUORBLEX_DRIVE_C=\"$DIR/drive_c\""
                        << " XDG_STATE_HOME=\"$DIR/state\""
                        << " SDL_AUDIODRIVER=dummy '" << QUORBLEX_BINARY << "' \"$@\""
                        << " > \"$DIR/out.txt\" 2> \"$DIR/err.txt\" &\n"
                        << "  wrapper=$!\n"
                        << "  for i in $(seq 200); do [ -e \"$DIR/pid\" ] && break; sleep 0.05; done\n"
                        << "  game=$(cat \"$DIR/pid\" 2>/dev/null || echo $wrapper)\n"
                        << "}\n"
                        << "find_window() {\n"
                        << "  for i in 1 2 3 4 5 6; do\n"
                        << "    window=$(timeout 30 xdotool search --sync --name '^Quorblexia$' 2>/dev/null | head -n 1)\n"
                        << "    sleep 0.3\n"
                        << "    [ -n \"$window\" ] && xdotool getwindowgeometry \"$window\" >/dev/null 2>&1 && return\n"
                        << "  done\n"
                        << "}\n"
                        << "finish_game() {\n"
                        << "  timeout \"$1\" tail --pid=$game -f /dev/null || kill -KILL $game\n"
                        << "  wait $wrapper\n"
                        << "  rm -f \"$DIR/pid\"\n"
                        << "  grep -a -o 'status=[0-9]* signal=[0-9]*' \"$DIR/out.txt\"\n"
                        << "}\n"
                        << body;
  const fs::path log = run.dir / "log.txt";
  // xvfb-run -a takes the first free display from its start number on; test
  // processes that start at once from the same number can take the same
  // one, so each starts its search somewhere else.
  const int start = 100 + static_cast<int>((getpid() * 7919u + std::rand()) % 5000);
  const std::string command = "timeout 300 xvfb-run -a -n " + std::to_string(start) +
                              " -s '-screen 0 1024x768x24' bash '" +
                              script.string() + "' > '" + log.string() + "' 2>&1";
  std::system(command.c_str());
  run.log = readFile(log);
  // The last "status=N signal=M" line finish_game printed.
  if (const std::size_t at = run.log.rfind("status="); at != std::string::npos) {
    int status = -1, signal = -1;
    // Both numbers must parse before either is stored; otherwise the fields keep their -1.
    if (std::sscanf(run.log.c_str() + at, "status=%d signal=%d", &status, &signal) == 2) {
      run.status = status;
      run.signal = signal;
    }
  }
  return run;
}
