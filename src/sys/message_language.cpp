#include "sys/message_language.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace sys {

void use_message_language() {
    std::setlocale(LC_MESSAGES, "");
    // In "C" the translations would arrive as question marks. The window toolkit takes this
    // category from the environment too, for typed input; a UTF-8 one set here is kept as is.
    if (!std::setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace sys
