/*
 * Gives the program name back as it is, with no suffix.
 */
#include "common/program_starter.h"

namespace vestra {

QString executable_file_name(const QString &program)
{
    return program;
}

} // namespace vestra
