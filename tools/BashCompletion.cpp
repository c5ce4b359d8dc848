/*
 * Builds the script as one string. A single pass over the options collects the words to offer and
 * sorts the options that take a value into files, listed values and free text; each group then
 * becomes branches of a bash case on the word before the cursor. A branch returns once it has
 * matched, so the option names at the end are offered only where no value is due.
 */
#include "BashCompletion.h"

#include <stdexcept>

namespace aerolyre {

namespace {

// Words for compgen -W, in single quotes.
std::string WordList(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words) {
        // compgen -W splits and expands its list again after the shell has removed the single
        // quotes, so such a word would come out changed or in pieces. It is refused, which stops
        // the build of the script, and not escaped.
        if (word.find_first_of(" \t\n'\"\\$`*?[") != std::string::npos) {
            throw std::runtime_error("the completion cannot offer \"" + word + "\"");
        }
        list += (list.empty() ? "" : " ") + word;
    }
    return "'" + list + "'";
}

// "--a|--b" for a case pattern; empty for none.
std::string Pattern(const std::vector<std::string>& names) {
    std::string pattern;
    for (const std::string& name : names) {
        pattern += (pattern.empty() ? "--" : "|--") + name;
    }
    return pattern;
}

} // namespace

std::string BashCompletion(const std::vector<DocumentedOption>& options) {
    std::vector<std::string> words, files, free;
    std::string valueCases;
    for (const DocumentedOption& option : options) {
        if (option.shortName) {
            words.push_back(std::string("-") + option.shortName);
        }
        words.push_back("--" + option.name);
        // The order decides: a file option gets file names even if it has values. A switch matches
        // none of the three and gets no branch, so the option names are offered after it.
        if (option.takesFile) {
            files.push_back(option.name);
        } else if (!option.values.empty()) {
            valueCases += "    --" + option.name +
                          ")\n        mapfile -t COMPREPLY < <(compgen -W " +
                          WordList(option.values) + " -- \"$cur\")\n        return ;;\n";
        } else if (!option.valueName.empty()) {
            free.push_back(option.name);
        }
    }
    // For --name=ab bash gives cur "ab" and prev "=", so the option is two words back. For --name=
    // with nothing typed yet, cur is "=" and prev is already the option, so only cur is emptied.
    std::string script =
        "# bash completion for aerolyre                         -*- shell-script -*-\n"
        "# Written from the program's option table when the program is built.\n"
        "\n"
        "_aerolyre() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
        "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    # bash splits --name=VALUE at the =.\n"
        "    if [[ $cur == = ]] && ((COMP_CWORD > 1)); then\n"
        "        cur=\n"
        "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
        "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
        "    fi\n"
        "    COMPREPLY=()\n"
        "    case $prev in\n";
    // Without names the pattern would be empty, and a lone ")" is a syntax error in a bash case.
    if (!files.empty()) {
        script += "    " + Pattern(files) +
                  ")\n        compopt -o filenames 2>/dev/null\n"
                  "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n        return ;;\n";
    }
    script += valueCases;
    // This branch returns with COMPREPLY empty, which keeps option names from being offered as the
    // value.
    if (!free.empty()) {
        script += "    " + Pattern(free) + ")\n        return ;;\n";
    }
    script += "    esac\n"
              "    mapfile -t COMPREPLY < <(compgen -W " +
              WordList(words) +
              " -- \"$cur\")\n"
              "}\n"
              "complete -F _aerolyre aerolyre\n";
    return script;
}

} // namespace aerolyre
