// Scratch files of the fuzz targets: one file per process in the temporary folder,
// rewritten with each input, and one beside it for what a target needs besides its input.
#ifndef QX_FUZZ_FUZZ_FILES_H
#define QX_FUZZ_FUZZ_FILES_H

#include <cstddef>
#include <cstdint>

// Writes bytes to this process's scratch file, made on first use, and returns its path.
// Aborts when the file cannot be written: the target cannot run without it.
const char* WriteScratchFile(const std::uint8_t* bytes, std::size_t size);

// Writes a text to this process's second scratch file (a configuration file, say), made
// on first use, and returns its path. Aborts when it cannot be written.
const char* WriteSideFile(const char* text);

#endif  // QX_FUZZ_FUZZ_FILES_H
