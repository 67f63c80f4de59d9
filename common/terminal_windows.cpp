/*
 * Asks the C runtime whether descriptor 2, standard error, is a character device.
 */
#include "common/terminal.h"

#include <io.h>

namespace vestra {

bool stderr_is_terminal()
{
    return _isatty(2) != 0;
}

} // namespace vestra
