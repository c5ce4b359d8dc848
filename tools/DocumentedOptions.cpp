/*
 * Turns the option table into the flat list that the manual page and the completion are written
 * from. The two fixed options come first, then one entry for each row in table order. For a row
 * that takes no file, the values are found by running the row's own choices and read functions on
 * trial StartOptions, so a menu value that the row refuses ends in an exception.
 */
#include "DocumentedOptions.h"

#include <algorithm>
#include <stdexcept>

namespace aerolyre {

namespace {

DocumentedOption Fixed(const FixedOption& fixed) {
    DocumentedOption option;
    option.shortName = fixed.shortName;
    option.name = fixed.name;
    option.help = fixed.help;
    return option;
}

// The menu offers values for the options as they are (a scale's roots with the mode in use), so
// each value is taken in turn to reach the values offered with it.
std::vector<std::string> OfferedValues(const OptionRow& row) {
    std::vector<std::string> values;
    if (!row.choices || !row.read) {
        return values;
    }
    // A worklist that grows while it is walked, hence the index: push_back can move the elements.
    // It ends when no new value turns up, since a state is added only together with a value not
    // seen before.
    std::vector<StartOptions> reached{StartOptions{}};
    for (std::size_t i = 0; i < reached.size(); ++i) {
        for (const OptionChoice& choice : row.choices(reached[i])) {
            if (choice.value.empty() ||
                std::find(values.begin(), values.end(), choice.value) != values.end()) {
                continue;
            }
            StartOptions next = reached[i];
            // The text that read returns is empty on success; otherwise it is the reason, appended
            // to the message as it is.
            if (const std::string why = row.read(next, choice.value); !why.empty()) {
                throw std::runtime_error("--" + row.name + " refuses the value its menu offers" +
                                         why);
            }
            values.push_back(choice.value);
            reached.push_back(std::move(next));
        }
    }
    return values;
}

} // namespace

std::vector<DocumentedOption> DocumentedOptions(const OptionTable& table) {
    std::vector<DocumentedOption> options{Fixed(HelpOption), Fixed(VersionOption)};
    for (const OptionRow& row : table.Rows()) {
        DocumentedOption option;
        option.name = row.name;
        option.valueName = row.valueName;
        option.help = FilledHelp(row);
        option.takesFile = row.valueName == "FILE";
        if (!option.takesFile) {
            option.values = OfferedValues(row);
        }
        options.push_back(std::move(option));
    }
    return options;
}

} // namespace aerolyre
