// Reading a picture's QR codes in a process of its own: the program's own executable, started
// afresh with a hidden argument, takes the encoded picture on its standard input, decodes it and
// writes the texts it finds. The window never decodes a picture itself: a hostile or merely huge
// picture can then cost at most that process, for at most the time allowed, and what happened to
// it (the time ran out, memory ran out, it was killed) is told apart from "no code in it".
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qr/pictures/picture_decode.h"

namespace qr {

// The argument that makes the program the reader, followed by the picture's kind (kind_key).
// Only the program gives it to itself.
inline constexpr std::string_view PICTURE_READER_ARG = "--read-picture-codes";

// The reader's side: reads at most MAX_ENCODED_PICTURE_BYTES from standard input, decodes the
// picture as `kind_key` says, and writes what it finds to standard output as it goes. Returns
// the process's exit status.
int run_picture_reader(std::string_view kind_key);

// How reading a picture in the reader process went.
struct PictureCodes {
    enum class End {
        Complete,     // every code was read: `texts` is all there is
        Undecodable,  // the picture did not decode: `detail` is the decoder's words
        TimeLimit,    // stopped when the time ran out
        OutOfMemory,  // the reader ran out of memory
        Failed,       // anything else: `detail` is ready to show
    };
    End end = End::Failed;
    std::vector<std::string> texts;  // decoded texts in the reader's order (those read before an early end)
    std::string detail;
};

// Starts the program that `command` starts (its first words: the program and its first
// arguments) as the reader of `picture`, and waits at most `budget` for it, reading back a
// bounded amount. An empty command cannot start.
PictureCodes read_picture_codes(std::span<const std::string> command, const EncodedPicture& picture,
                                std::chrono::milliseconds budget);

// The command that starts the program with the reader mode (sys::running_program), set once by
// the program's entry point. Until then none is started: a test program that links the window
// has no reader mode and must not start itself.
void set_own_program(std::vector<std::string> command);
// read_picture_codes with that program.
PictureCodes read_with_own_program(const EncodedPicture& picture, std::chrono::milliseconds budget);

}  // namespace qr
