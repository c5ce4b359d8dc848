/*
 * Gives the readers of Scala files their common ground: the file's content under a size limit, its
 * lines without comments, and the first word of a line. Line numbers are kept from the split
 * onward so that errors can name the place.
 */
#include "tuning/ScalaText.h"

#include "base/RegularFile.h"

namespace aerolyre {

std::string ScalaText::At(int line, const std::string& reason) const {
    return file + ":" + std::to_string(line) + ": " + reason;
}

ScalaText SplitScalaText(std::string_view text, const std::string& file) {
    ScalaText split;
    split.file = file;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) {
            stop = text.size();
        }
        std::string_view line = text.substr(start, stop - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Counted before comments are dropped, so numbers match what an editor shows.
        ++number;
        if (line.empty() || line.front() != '!') {
            split.lines.push_back({number, std::string(line)});
        }
        start = stop + 1;
    }
    split.end = number + 1;
    return split;
}

std::string ReadScalaFile(const std::string& file, std::string& text) {
    if (std::string why = ReadRegularFile(file, MaxScalaFileBytes, text); !why.empty()) {
        return file + ": " + why;
    }
    return {};
}

std::string_view FirstWord(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    line.remove_prefix(first);
    // With no space or tab left, the search gives npos and substr takes the rest.
    return line.substr(0, line.find_first_of(" \t"));
}

} // namespace aerolyre
