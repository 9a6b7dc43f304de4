// command_line.h — what the program is asked on its command line: a folder to start in, or
// one of the options that answer and end (help, version).
//
// The options are one table (command_line.cpp); the help text is made from it, so a new
// option is one row there.
#pragma once

#include <optional>
#include <span>
#include <string>

enum class CommandRequest {
  run,      // start the launcher, in folder when one is given
  help,     // print the help text, status 0
  version,  // print the version line, status 0
  mistake,  // print the mistake line, status 2
};

struct CommandLine {
  CommandRequest request = CommandRequest::run;
  std::optional<std::string> folder;  // as given, relative to where the command runs
  std::string mistake;                // one line, without its newline, when request is mistake
  bool noCache = false;               // thumbnail cells kept in memory only, not on disk
};

// Reads the arguments that follow the program's name, left to right. The first option that
// answers (help, version) ends the reading; "--" makes every later argument a folder; a lone
// "-" is a folder name.
CommandLine ReadCommandLine(std::span<const std::string> arguments);

// Texts printed as they are, each line ending with a newline.
std::string HelpText();
std::string VersionText();

// Exit statuses besides 0 (done) and 1 (could not start at all).
inline constexpr int kUsageStatus = 2;
