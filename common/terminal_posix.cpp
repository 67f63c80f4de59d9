/*
 * Asks isatty() whether standard error is a terminal.
 */
#include "common/terminal.h"

#include <unistd.h>

namespace vestra {

bool stderr_is_terminal()
{
    return isatty(STDERR_FILENO) == 1;
}

} // namespace vestra
