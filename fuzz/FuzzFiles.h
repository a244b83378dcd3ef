// Scratch files of the fuzz targets: one file per process in the temporary folder,
// rewritten with each input.
#ifndef QX_FUZZ_FUZZ_FILES_H
#define QX_FUZZ_FUZZ_FILES_H

#include <cstddef>
#include <cstdint>

// Writes bytes to this process's scratch file, made on first use, and returns its path.
// Aborts when the file cannot be written: the target cannot run without it.
const char* WriteScratchFile(const std::uint8_t* bytes, std::size_t size);

#endif  // QX_FUZZ_FUZZ_FILES_H
