// The language of the system's own texts (the error texts of the C library, shown after
// "存檔失敗：" and the like), taken from the user's environment.
#pragma once

namespace sys {

// Takes LC_MESSAGES from the environment, so a user whose system speaks Chinese reads the
// system's error texts in Chinese. Nothing else follows the environment: numbers, times and
// the records' formats stay those of "C". The character-type category is the environment's
// when it is UTF-8 and "C.UTF-8" otherwise: translated texts are converted to its character
// set, and the program speaks only UTF-8. Called once at start, before any thread.
void use_message_language();

}  // namespace sys
