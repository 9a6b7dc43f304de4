/*
 * Parses the argument list against one table of options and builds the help text from that same
 * table. ReadCommandLine walks the arguments in order: until "--" is seen, an argument starting
 * with '-' and longer than one character must match a row, whose apply function sets fields, and
 * the first row that moves the request away from run returns at once. Any other argument is the
 * folder, and a second one is a mistake. HelpText pads every option's names to one shared column.
 */
#include "launcher/command_line.h"

#include <algorithm>
#include <string_view>

namespace {

// One option: its names, its line in the help text, and what it sets. An option that sets a
// request other than run answers at once and ends the reading.
struct OptionRow {
  std::string_view longName;
  std::string_view shortName;  // empty: none
  std::string_view help;
  void (*apply)(CommandLine& command);
};

constexpr OptionRow kOptions[] = {
    {"--help", "-h", "show this help and end",
     [](CommandLine& command) { command.request = CommandRequest::help; }},
    {"--version", "-v", "show the version and end",
     [](CommandLine& command) { command.request = CommandRequest::version; }},
    {"--no-cache", "", "keep thumbnails in memory only, not in the cache on disk",
     [](CommandLine& command) { command.noCache = true; }},
};

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kUsage = "usage: tundralux [OPTION]... [FOLDER]";

const OptionRow* FindOption(std::string_view argument) {
  for (const OptionRow& row : kOptions) {
    if (argument == row.longName || (!row.shortName.empty() && argument == row.shortName)) {
      return &row;
    }
  }
  return nullptr;
}

bool LooksLikeOption(std::string_view argument) {
  // A lone "-" has size one, so it falls through as a folder name.
  return argument.size() > 1 && argument.front() == '-';
}

CommandLine Mistake(std::string line) {
  CommandLine command;
  command.request = CommandRequest::mistake;
  command.mistake = std::move(line);
  return command;
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string> arguments) {
  CommandLine command;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == kEndOfOptions) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && LooksLikeOption(argument)) {
      const OptionRow* option = FindOption(argument);
      if (option == nullptr) {
        return Mistake("tundralux: unknown option '" + argument + "'; try 'tundralux --help'");
      }
      option->apply(command);
      // Help and version return here, so later arguments, even unknown options, are never read.
      if (command.request != CommandRequest::run) return command;
      continue;
    }
    // A folder given twice is a mistake even when both are the same text.
    if (command.folder) {
      return Mistake("tundralux: more than one folder given ('" + *command.folder + "' and '" +
                     argument + "'); " + std::string(kUsage));
    }
    command.folder = argument;
  }
  return command;
}

std::string HelpText() {
  // Names in the form "-h, --help", padded to one column.
  const auto names = [](const OptionRow& row) {
    std::string text = row.shortName.empty() ? "    " : std::string(row.shortName) + ", ";
    return text + std::string(row.longName);
  };
  // The column starts wide enough for the "--" row, whose name is four spaces plus "--": six.
  std::size_t column = kEndOfOptions.size() + 4;
  for (const OptionRow& row : kOptions) column = std::max(column, names(row).size());
  const auto line = [&](const std::string& name, std::string_view help) {
    // With the column at 14 from "    --no-cache", "-h, --help" (10 characters) gets 6 spaces
    // before its help.
    return "  " + name + std::string(column - name.size() + 2, ' ') + std::string(help) + "\n";
  };

  std::string text = std::string(kUsage) + "\n";
  text += "Browse folders and their pictures, hand files to a player.\n";
  text += "Starts in FOLDER, or in the current folder when none is given.\n\n";
  for (const OptionRow& row : kOptions) text += line(names(row), row.help);
  text += line("    " + std::string(kEndOfOptions), "end the options: what follows is the folder");
  text += "\nSee man tundralux for the keys and clicks.\n";
  return text;
}

std::string VersionText() {
  return "tundralux " TUNDRALUX_VERSION "\n";
}
