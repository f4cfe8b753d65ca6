/*
 * Fuzzes the autosave reader by writing the input bytes as the only autosave file in an emptied
 * folder. Whatever reads must hold an object with "VRK_Version", be the single offer the folder
 * scan returns with the same set file, and read back equal after being written again. A file that
 * does not read must leave no offer and remain only as "7-1.autosave.bad" after the scan.
 */
#include <cstdlib>
#include <fstream>

#include "AutosaveFolder.h"
#include "FuzzEntries.h"

namespace fs = std::filesystem;

void fuzzAutosave(const fs::path& folder, const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    // Emptied first so files left by earlier inputs add no offers: the offer count check assumes
    // this file is the folder's only autosave.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const fs::path file = folder / "7-1.autosave";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    AutosaveContent content;
    std::string error;
    const bool read = readAutosave(file, content, error);
    if (read && (!content.set.is_object() || !content.set.contains("VRK_Version")))
        __builtin_trap();
    // The scan offers exactly what reads, and sets aside what does not.
    const std::vector<AutosaveOffer> offers = AutosaveFolder(folder, "8-2").scan();
    if (offers.size() != (read ? 1u : 0u)) __builtin_trap();
    if (!read) {
        if (!fs::exists(folder / "7-1.autosave.bad") || fs::exists(file)) __builtin_trap();
        return;
    }
    if (offers[0].setFile != content.file) __builtin_trap();
    // What reads writes again to the same.
    if (!ofSavePrettyJson(file, autosaveDocument(content.set, content.file))) return;
    AutosaveContent again;
    if (!readAutosave(file, again, error) || again.set != content.set || again.file != content.file)
        __builtin_trap();
}
