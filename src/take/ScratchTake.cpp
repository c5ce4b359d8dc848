#include "take/ScratchTake.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace aerolyre {

std::string ScratchTakeFile() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        folder = "/tmp"; // a TMPDIR that names no folder; the recorder says if this fails too
    }
    return (folder / ("aerolyre-take-" + std::to_string(::getpid()) + ".mid")).string();
}

} // namespace aerolyre
