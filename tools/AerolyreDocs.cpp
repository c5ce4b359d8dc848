// Writes what is documented from the option table at build time: the manual page or the bash
// completion, into a file. Opens no window and no device.
// Usage: aerolyre_docs manual|bash-completion OUTPUT_FILE
#include "BashCompletion.h"
#include "ManualPage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

int main(int argc, char* argv[]) {
    using namespace aerolyre;
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "manual" && kind != "bash-completion") {
        std::fprintf(stderr, "usage: aerolyre_docs manual|bash-completion OUTPUT_FILE\n");
        return 2;
    }
    try {
        const std::vector<DocumentedOption> options = DocumentedOptions(OptionTable());
        const std::string text = kind == "manual"
                                     ? ManualPage(options, EnglishManualText(), AEROLYRE_VERSION)
                                     : BashCompletion(options);
        std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
        if (!(file << text) || !file.flush()) {
            std::fprintf(stderr, "aerolyre_docs: cannot write %s: %s\n", argv[2],
                         std::strerror(errno));
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "aerolyre_docs: %s\n", error.what());
        return 1;
    }
    return 0;
}
