// The manual page aerolyre(1) in roff (man macros): its prose from a ManualText, its synopsis
// and OPTIONS from the documented options. A page in another language takes that language's
// ManualText and options whose help lines are translated.
#pragma once

#include "DocumentedOptions.h"

#include <string>
#include <vector>

namespace aerolyre {

/// A paragraph of plain text (no roff), with a tag in bold before it (a file, a variable, an
/// exit status) or none.
struct ManualParagraph {
    std::string tag;
    std::string text;
};

struct ManualSection {
    std::string heading; ///< "FILES"
    std::vector<ManualParagraph> paragraphs;
};

/// The page's own words, in UTF-8.
struct ManualText {
    std::string summary; ///< after "aerolyre \-" in NAME: what whatis and apropos show
    std::string manual;  ///< the manual's name in the header ("User Commands")
    std::string name, synopsis, options; ///< those sections' headings
    ManualSection description;
    std::vector<ManualSection> after; ///< the sections after OPTIONS
};

/// The English text.
ManualText EnglishManualText();

/// The page of options with text, for version ("0.1.0").
std::string ManualPage(const std::vector<DocumentedOption>& options, const ManualText& text,
                       const std::string& version);

/// Plain UTF-8 text as a roff text line shows it: backslashes, a leading dot or quote, the
/// dashes of words that start with one (options, typed as minus signs) and characters beyond
/// ASCII escaped.
std::string Roff(const std::string& text);

} // namespace aerolyre
