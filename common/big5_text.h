#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vestra {

// The suite's text files are Big5 as Windows writes it (code page 950, ICU's
// "windows-950") with CR LF line ends.

// False when this build's ICU lacks the Windows Big5 table; nothing then can
// be read or written faithfully, and the text file writers refuse to save.
bool big5_available();
// Said to the user when big5_available() is false.
extern const QString kBig5Missing;

// Invalid or truncated byte sequences become U+FFFD; decoding never fails.
QString decode_cp950(const QByteArray &bytes);
// Characters Big5 cannot hold become '?'.
QByteArray encode_cp950(QStringView text);
// The characters of text that Big5 cannot hold, each once, in order of first
// appearance; empty when encode_cp950 keeps every character.
QString characters_outside_cp950(QStringView text);
// What a refused save says, before those characters.
inline constexpr char16_t kNotInBig5[] = u"含有無法以 Big5 儲存的字元：";

// Splits on CR LF, LF or CR. A final line end does not start another line.
QStringList split_lines(QStringView text);
// Joins with CR LF after every line, the last one included.
QString join_lines_crlf(const QStringList &lines);

} // namespace vestra
